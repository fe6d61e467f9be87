#pragma once
// One calculation from everything it depends on: the LST(0) row, what it points at,
// the observation point, one instant and the options, to every text the main window
// and the altitude and azimuth window show. The windows and the command line all call
// observe(), so they cannot disagree; the object's next transit follows from its
// input and result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/altaz.h"
#include "core/body.h"
#include "core/entry.h"
#include "core/angletext.h"
#include "core/hourangle.h"
#include "core/limitaction.h"
#include "core/place.h"
#include "core/point.h"

namespace core {

class SkyCache;
class HorizonProfile;

// The observation's options: the LST(0) row from the date, its automatic step at each
// new date, the rows taken as J2000 places, the observed altitude.
struct Options {
    bool lst0FromDate = false;
    bool lst0AutoStep = false;
    bool j2000 = false;
    bool refraction = false;
    friend bool operator==(const Options &, const Options &) = default;
};

// An object as an object file keeps it, and the settings with the window's rows: its
// rows as typed, its memo, and the catalogue object they were taken from (empty: none).
struct ObjectEntry {
    ObjectRows rows;
    std::string memo;
    std::string linkedName;
    friend bool operator==(const ObjectEntry &, const ObjectEntry &) = default;
};

// The observation as the window holds it and the settings keep it from one session to
// the next: the LST(0) row as typed, the object, the point, the options, real-time
// mode, the mount's hour-angle limit (minutes past the meridian) and what RYX does
// there, and the file of the observer's own horizon (empty: none).
struct Observation {
    TimeRowText lst0{"00", "00", "00"};
    ObjectEntry object;
    Site site;
    Options options;
    bool realTime = false;
    int haLimitMinutes = 0;
    std::string horizonFile;
    LimitAction atLimit = LimitAction::Warn;
    friend bool operator==(const Observation &, const Observation &) = default;
};

// An object linked from the catalogue: a star or deep-sky object with its full
// catalogue place, or a body of the solar system, which moves and has no typed place.
struct LinkedObject {
    std::string name;      // as the catalogue and the settings name it
    CatalogPlace place;    // a fixed object's J2000 place with its motion
    std::optional<Body> body;
};

// What a calculation points at: a place of the date as the rows give it, a J2000
// (ICRS) place with its motion, taken to the place of the date at the calculation's
// instant, or a body of the solar system, which moves.
struct Target {
    enum class Kind { OfDate, J2000, Body };
    Kind kind = Kind::OfDate;
    // OfDate: the right ascension in days, as the almanac arithmetic takes a row, and
    // the declination in degrees.
    double raDays = 0.0;
    double decDeg = 0.0;
    CatalogPlace place; // J2000
    Body body = Body::Sun;

    static Target ofDate(double raDays, double decDeg);
    static Target j2000(const CatalogPlace &place);
    static Target of(Body body);
    bool moving() const { return kind == Kind::Body; }
    bool is(Body b) const { return kind == Kind::Body && body == b; }
};

// What a linked object stands for: a body, or its catalogue place.
Target targetOf(const LinkedObject &object);

// The rows read once: the LST(0) row, the place the object's rows stand for (J2000
// when `j2000`, else of the date), and the object's rows as the fields show them once
// read (a field the reading clears is empty).
struct RowsRead {
    Lst0Row lst0;
    Target target;
    ObjectRows shown;
};
RowsRead readRows(const TimeRowText &lst0, const ObjectRows &object, bool j2000);

struct ObservationInput {
    Lst0Row lst0;
    Target target;
    Site site;
    // The instant of the calculation (milliseconds since 1970-01-01 00:00 UTC) and the
    // zone it is read in: the standard offset (seconds west of UTC) and the wall
    // clock's summer-time shift (seconds) then. The local clock and the date it shows
    // follow from them (clockValue, clockDay); the sky is looked up at utcMs.
    std::int64_t utcMs = 0;
    std::int32_t zoneOffset = 0;
    std::int32_t summerShift = 0;
    // lst0FromDate: the LST(0) row plays no part, the sidereal time is the date's.
    // lst0AutoStep: the typed LST(0) row steps on by itself at each new date. The row
    // then belongs to lst0Day (days since 1970-01-01; unset: the date the clock
    // shows): on a later date it has stepped on once a date and the almanac formula
    // counts UT from that date's 0h; on an earlier one (a clock set back over
    // midnight) it stays its own day's, UT counted from that day. Without the step the
    // row is used as typed, with UT from the 0h of the date the clock shows.
    // j2000: how the rows were read into the target; the calculation follows the
    // target. refraction: the altitude shown is the observed one, refraction of
    // standard air added.
    Options options;
    std::optional<std::int64_t> lst0Day;
    // For a run of calculations at nearby instants (the ticks, a night's samples):
    // the slow part of the places of the date kept between them.
    SkyCache *sky = nullptr;
    // The observer's own horizon, when one is in force: the night's spans above it,
    // the list's, and what a goto asks. The calculation itself never looks at it.
    std::shared_ptr<const HorizonProfile> horizon;
};

// True when the calculation takes a place of the date other than the rows as typed.
bool usesApparentPlace(const ObservationInput &in);

// The date the clock shows at the input's instant, as days since 1970-01-01.
std::int64_t clockDay(const ObservationInput &in);
// The clock at the input's instant: local standard time of day in days, counted from
// the midnight of the date the clock shows (below 0 in the first hour of a summer
// day), exactly as a reading of the clock gives it.
double clockValue(const ObservationInput &in);

// The same input at another instant, in the same zone, with the rows, the options
// and the day the LST(0) row belongs to as they were: what the window would show at
// that instant (a row with the automatic step stepped on past midnight).
ObservationInput inputAt(const ObservationInput &in, std::int64_t utcMs);

struct Transit {
    std::int64_t utcMs = 0; // to the second
    AltAzResult altAz;      // the object's altitude then (its azimuth is 0: south)
    // The altitude then as shown: observed with refraction, else geometric.
    double altitude = 0.0;
    std::string altitudeText;
};

struct ObservationResult {
    // The LST(0) row the calculation took (stepped on by the input's date with the
    // automatic step), and the day the almanac formula counted UT from.
    TimeRowReading lst0;
    std::int64_t lst0UtDay = 0;
    // The LST(0) row as shown after the calculation: the row as typed less the fields
    // its reading cleared, from the date when that option is on, or as the automatic
    // step has moved it on by the input's date.
    TimeRowText lst0Fields;
    HourAngleResult hourAngle;
    AltAzResult altAz;
    // The place the hour angle and the altitude were formed with: the apparent place
    // of the date (radians) when the target is J2000 or moves, else the rows'.
    ApparentPlace place;
    std::string raPlaceText;  // "05h 36m 38.8s"
    std::string decPlaceText; // "−05°22′23″"
    // The altitude shown (the observed one with refraction, else the geometric one),
    // degrees and as text; the azimuth and the cross-check are the geometric ones.
    double altitude = 0.0;
    std::string altitudeText;
};

ObservationResult observe(const ObservationInput &in);

// A body's geometric altitude (degrees) through the same calculation as the input's
// object: the body in its place, at the same instant and local sidereal time.
double geometricAltitude(const ObservationInput &in, Body body);

// A typed LST(0) row against the true value of its day: ERFA's apparent sidereal time
// at 0h UT of the day the almanac formula counts UT from. Unset with the LST from the
// date, where there is nothing typed to check.
struct Lst0Check {
    double errorSeconds = 0.0; // the row less the day's value, -43200 < e <= 43200
    TimeRowText dayValue;      // the day's value as the row would show it
    // An almanac's mean or apparent sidereal time, typed right, is within 1.2 s of the
    // day's apparent value; anything past this is a slip, another day's row, or a row
    // stepped on for too long.
    bool off() const;
};
std::optional<Lst0Check> checkLst0(const ObservationInput &in);

// The row as a text: "05h39.26m".
std::string lst0Text(const TimeRowText &f);
// A difference of sidereal time as the warning names it: "5h38m", "2m36s", "27s".
std::string lst0DifferenceText(double seconds);
// The warning for a row that is off: "LST(0) の入力値はこの日の値と 5h38m 違います（この日の値
// 05h39.26m）".
std::string lst0Warning(const Lst0Check &check);

// The object's next upper culmination (hour angle 0) from the instant of the
// calculation, at the sidereal rate of the local sidereal time in force. An object
// whose hour angle shows 00h 00m 00s is on the meridian: its transit is that
// instant, at the altitude shown.
Transit nextTransit(const ObservationInput &in, const ObservationResult &now);

} // namespace core
