#pragma once
// The observer's own horizon: the trees, roofs and hills around the site as a profile
// of the lowest altitude that can be seen at each azimuth, measured once and kept in
// a file; and the spans of a night when an object stands above it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace core {

struct AltAzResult;

// Azimuths of the horizon are the field's, as every horizon file and mount gives
// them: degrees from north through east, 0 <= a < 360. The program's own azimuth (the
// altitude and azimuth window, the rise and set) counts from south through west: it
// is the field's less 180°. These two are the one place where one becomes the other.
double northAzimuth(double southAzimuthDeg);
double southAzimuth(double northAzimuthDeg);

// What a profile may hold.
inline constexpr double horizonLowestDeg = -10.0;
inline constexpr double horizonHighestDeg = 90.0;
inline constexpr std::size_t horizonFewestPoints = 2;
inline constexpr std::size_t horizonMostPoints = 10'000;

struct HorizonPoint {
    double azimuthDeg = 0.0;  // from north through east, 0..360 (360 is north again)
    double altitudeDeg = 0.0; // horizonLowestDeg..horizonHighestDeg
};

// A closed profile round the sky: straight lines between its points, from the last
// back round north to the first. Two points at one azimuth make a vertical edge, a
// wall, between the altitudes the profile has on either side of it.
class HorizonProfile {
public:
    // At least horizonFewestPoints points, each in range (the file's reader checks
    // both, since it can say which line is wrong). They are sorted by azimuth, keeping
    // their order among equal azimuths. A point at 360° stands at north, before the
    // points written at 0°: it ends the circle there, as a file going round from 0 to
    // 360 means it.
    explicit HorizonProfile(std::vector<HorizonPoint> points);

    // The points in their order round the sky, azimuths 0 <= a < 360.
    const std::vector<HorizonPoint> &points() const { return m_points; }
    double lowestDeg() const { return m_lowest; }
    double highestDeg() const { return m_highest; }

    // The profile's altitude at an azimuth (from north, any number of turns). At a
    // wall's own azimuth, its top: a place there is behind the horizon unless it is
    // above every part of the wall.
    double altitudeAt(double azimuthDeg) const;
    // Behind the local horizon: below the profile at that azimuth.
    bool behind(double altitudeDeg, double azimuthDeg) const { return altitudeDeg < altitudeAt(azimuthDeg); }

    // The profile from an azimuth to its next point going one way round (towards
    // increasing azimuth, or decreasing): a straight line. At a wall it starts on the
    // side the way leads to.
    struct Stretch {
        double startAltitudeDeg = 0.0; // at the azimuth it starts from
        double slope = 0.0;            // degrees of altitude a degree travelled
        double lengthDeg = 0.0;        // to the next point, 0 < l <= 360
        double endAzimuthDeg = 0.0;    // that point's azimuth, 0 <= a < 360
        double at(double travelledDeg) const { return startAltitudeDeg + slope * travelledDeg; }
    };
    Stretch stretchFrom(double azimuthDeg, bool increasing) const;

private:
    std::vector<HorizonPoint> m_points;
    double m_lowest = 0.0, m_highest = 0.0;
};

// The profile at a place as the calculation gives it: its altitude at the place's
// azimuth, and whether the place is behind it, for the geometric altitude there. What
// a goto to that place asks, and what the list and --print show.
double horizonAltitudeAt(const HorizonProfile &profile, const AltAzResult &place);
bool behindHorizon(const HorizonProfile &profile, const AltAzResult &place);

// Where an object is at an instant: its geometric altitude and its azimuth from north.
struct SkyPoint {
    std::int64_t utcMs = 0;
    double altitudeDeg = 0.0;
    double azimuthDeg = 0.0;
};

// The same from an hour angle (radians, west positive), a declination (radians) and
// the observer's latitude (degrees), by the formulas of the altitude and azimuth
// window: for a path filled in between two calculations.
SkyPoint skyPointOf(std::int64_t utcMs, double latitudeDeg, double hourAngleRad, double declinationRad);

// A time when the object stands above the profile.
struct VisibleSpan {
    std::int64_t fromUtcMs = 0;
    std::int64_t toUtcMs = 0;
    friend bool operator==(const VisibleSpan &, const VisibleSpan &) = default;
};

// The spans within a path's first and last instants when the object's altitude is
// above the profile at its azimuth. `path` is the object's path at close steps (a
// couple of minutes): between two of its points the object is taken to move in a
// straight line of altitude and azimuth, and it is cut at every point of the profile
// it passes, so that no corner, wall or narrow tree between two steps is missed.
// Each crossing so found is then found again on `placeAt`, the object's true place at
// any instant, to within a second; where the object crosses a wall, that is the
// moment it passes the wall's azimuth. A span open at the path's start or end begins
// or ends there.
std::vector<VisibleSpan> visibleSpans(const HorizonProfile &profile, const std::vector<SkyPoint> &path,
                                      const std::function<SkyPoint(std::int64_t)> &placeAt);

} // namespace core
