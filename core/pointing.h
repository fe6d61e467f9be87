#pragma once
// Pointing a mount: where it stands against the object, how long until its hour
// angle reaches the limit past the meridian, which side of the pier it takes, and
// whether a goto may be sent at all. Pure arithmetic and text, shared by the
// telescope window and the command line.
#include <optional>
#include <string>

#include "core/observation.h"

namespace core {

// The side of the pier a German equatorial mount stands on, as the mount reports it:
// West, the mount west of the pier and the tube pointing east; East, the other way.
enum class PierSide { Unknown, West, East };

// The limit west of the meridian, in minutes of time, and its range.
inline constexpr int haLimitDefault = 0;
inline constexpr int haLimitMin = -60;
inline constexpr int haLimitMax = 240;
// A goto to an object that reaches the limit sooner than this warns first.
inline constexpr double limitWarningSeconds = 30 * 60;
// A mount this close to its limit has its countdown shown as a warning.
inline constexpr double limitAlarmSeconds = 15 * 60;
// Nothing closer to the Sun than this is sent to the mount.
inline constexpr double sunAvoidanceDeg = 15.0;

// The hour angle, -12 <= h < 12 hours, from a sidereal time and a right ascension
// (hours, any number of whole days).
double hourAngleHours(double lstHours, double raHours);

// The side a mount takes for an object at this hour angle: west of the pier (tube
// east) while the object is east of the meridian, east of the pier once it is past.
PierSide pierSideFor(double haHours);

// Seconds of time until a mount at this hour angle reaches the limit, limitMinutes
// past the meridian, at the rate of the sidereal time in force (sidereal days a
// day); negative when it is past. Only the mount west of the pier, its tube on the
// eastern side, runs into the limit: after the flip (East) there is none. An unknown
// side counts as west, so the warning is never missed.
std::optional<double> secondsToLimit(double haHours, PierSide side, int limitMinutes, double siderealRate);

// "限界まで 0h42m" (cut to the minute, so it never promises more), "限界を過ぎています",
// or empty when no limit applies.
std::string limitText(std::optional<double> seconds);
// True when the limit is reached within the warning time (or already passed).
bool limitSoon(std::optional<double> seconds);
// True when it is reached within limitAlarmSeconds (or already passed).
bool limitNear(std::optional<double> seconds);

// A goto within this of its target has arrived; a sync within it is shown.
inline constexpr double arrivedArcmin = 1.0;

// What the mount is sent for an observation: the place of the date at its instant,
// the local sidereal time in force then and its rate (sidereal days a day), and
// whether it is the Moon (tracked at the lunar rate where the mount offers it).
struct MountTarget {
    double raHours = 0.0; // 0 to 24
    double decDeg = 0.0;
    double lstHours = 0.0; // 0 <= lst < 24
    double siderealRate = 1.0;
    bool moon = false;
};
MountTarget mountTarget(const ObservationInput &input, const ObservationResult &observation);

// Where the object stands from where the mount points, the object less the mount:
// hour angle in seconds of time, declination in minutes of arc, and the angle between
// them in minutes of arc. Places of the date, right ascension in hours.
struct PointingOffset {
    double haSeconds = 0.0;
    double decArcmin = 0.0;
    double separationArcmin = 0.0;
};
PointingOffset pointingOffset(double targetRaHours, double targetDecDeg, double mountRaHours, double mountDecDeg);
// "時角 +12.3s  赤緯 −4.5′  離角 5.6′"; from a degree on the angles in degrees and
// whole minutes of arc, and the hour angle in minutes and seconds of time
// ("時角 +1h32m10s  赤緯 −23°02′  離角 92°46′").
std::string offsetText(const PointingOffset &offset);

// Where a mount points in the observer's sky, from its hour angle and declination as
// the altitude and azimuth window forms an object's: the altitude observed when
// refraction is on, the azimuth from south through west as RYX counts it.
struct MountSky {
    double altitudeDeg = 0.0;
    double azimuthDeg = 0.0;
};
MountSky mountSky(double latitudeDeg, double haHours, double decDeg, bool refraction);
// "高度 +35.2°  方位角 −12.3°"
std::string mountSkyText(const MountSky &sky);

// A place of the date the mount may be given: finite, right ascension 0 <= ra <= 24
// hours, declination within ±90°.
bool validMountPlace(double raHours, double decDeg);
// A valid right ascension as the mount is given it and as RYX reads its report: 24 h
// is 0 h.
inline double mountRaHours(double raHours)
{
    return raHours >= 24.0 ? 0.0 : raHours;
}

// The mount's site against the observation point: more than 0.01° apart in either
// coordinate. Longitudes east positive, in any turn (the mount counts 0..360).
bool siteDiffers(double mountLongitude, double mountLatitude, double longitude, double latitude);
// A longitude east positive as the mount takes it, 0 <= l < 360.
double mountLongitude(double longitudeEast);

// How a goto and a sync are judged: the object must stand above the horizon now and
// this many seconds later (a slew takes minutes, and an object just risen may have
// set again when the mount arrives); below lowAltitudeDeg it is low, asked about in
// the window and refused on the command line; a sync further than syncLimitDeg from
// where the mount points is more than any alignment error.
inline constexpr double gotoLookAheadSeconds = 5 * 60;
inline constexpr double lowAltitudeDeg = 1.0;
inline constexpr double syncLimitDeg = 5.0;

// The mount's site (its longitude as the mount counts it, 0..360) as a Site.
Site siteOfMount(double mountLongitudeDeg, double latitudeDeg);

// What a goto or a sync is judged on, from the true sidereal time of the instant
// whatever the typed LST(0) says: the object's altitude (as shown: observed when the
// refraction option is on) now and gotoLookAheadSeconds later, at the observation
// point and, where the mount keeps another site, there too; its distance from the
// Sun; its hour angle now at the observation point.
// The observer's own horizon where the object stands, at one instant and place.
struct HorizonAt {
    double azimuthDeg = 0.0;  // from north through east, as horizon files count it
    double horizonDeg = 0.0;  // the profile's altitude there
    double altitudeDeg = 0.0; // the object's geometric altitude
    bool behind = false;
};
struct Altitudes {
    double now = 0.0;
    double later = 0.0;
    // With the observer's own horizon in force (the input's), the object against it.
    std::optional<HorizonAt> horizonNow, horizonLater;
};
struct GotoFacts {
    Site point;
    Altitudes altitude;
    std::optional<Site> mountSite; // set only when it differs from the point
    Altitudes mountAltitude;
    double sunDistanceDeg = 0.0;
    double haHours = 0.0;
    double siderealRate = 1.00273781191135448;
};
// mountSite: the site the mount reports, if any; it counts only when it differs from
// the observation point (siteDiffers).
GotoFacts gotoFacts(const ObservationInput &in, const std::optional<Site> &mountSite);

// Whether an object may be sent to the mount, with the reason shown when not.
enum class GotoRefusal { None, BelowHorizon, SetsSoon, NearSun };
struct GotoCheck {
    GotoRefusal refusal = GotoRefusal::None;
    double altitudeDeg = 0.0;
    double sunDistanceDeg = 0.0;
    // Above the horizon, but below lowAltitudeDeg now or later somewhere it is judged.
    bool low = false;
    // Above the sky's horizon, but behind the observer's own (trees, roofs) now or
    // later somewhere a goto is judged: asked about in the window, refused on the
    // command line without --force.
    bool behindHorizon = false;
    // The limit where the mount will take the object, and whether to warn of it.
    std::optional<double> limitSeconds;
    bool limitWarning = false;
    std::string message;    // why it is refused, or the limit's warning; empty otherwise
    std::string lowMessage; // what makes it low; empty otherwise
    // Where it is behind the observer's horizon, naming the horizon's altitude there;
    // empty otherwise.
    std::string horizonMessage;
};
GotoCheck checkGoto(const GotoFacts &facts, int limitMinutes);
// The same for a sync, which moves nothing: the object above the horizon now, where
// it is judged, and away from the Sun.
GotoCheck checkSync(const GotoFacts &facts);
// One place alone, the altitude the same now and later: altitudeDeg the altitude
// shown; sunDistanceDeg from the same calculation; haHours the object's hour angle now.
GotoCheck checkGoto(double altitudeDeg, double sunDistanceDeg, double haHours, int limitMinutes,
                    double siderealRate);

// The Sun's distance from the object of a calculation, degrees: the Sun's apparent
// place at the calculation's instant against the place the calculation formed.
double sunDistanceDeg(const ObservationInput &in, const ObservationResult &r);

// Everything a goto decides from one input: gotoFacts, then checkGoto.
GotoCheck checkGoto(const ObservationInput &in, int limitMinutes, const std::optional<Site> &mountSite = {});

// A sync further than syncLimitDeg: "これはどの据え付けの誤差よりも大きい差です。"
bool syncTooFar(const PointingOffset &offset);
std::string syncTooFarText(const PointingOffset &offset);

// The text asking to sync, with the offset it will erase, its separation in degrees.
std::string syncQuestion(const PointingOffset &offset);

} // namespace core
