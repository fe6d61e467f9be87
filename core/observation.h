#pragma once
// One calculation from everything it depends on: the rows as typed, the observation
// point, one reading of the clock and the options, to every text the main window and
// the altitude and azimuth window show. The windows and the command line all call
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
#include "core/place.h"

namespace core {

class SkyCache;
class HorizonProfile;

// An object linked from the catalogue: a star or deep-sky object with its full
// catalogue place, or a body of the solar system, which moves and has no typed place.
struct LinkedObject {
    std::string name;      // as the catalogue and the settings name it
    CatalogPlace place;    // a fixed object's J2000 place with its motion
    std::optional<Body> body;
};

struct ObservationInput {
    TimeRowText lst0{"00", "00", "00"};
    TimeRowText ra{"00", "00", "00"};
    bool raInSeconds = false; // the right ascension's third field holds seconds
    std::string decDegrees = "00";
    std::string decMinutes = "00";
    bool decMinus = false;
    double longitude = 135.15;
    double latitude = 34.26;
    // The instant of the calculation (milliseconds since 1970-01-01 00:00 UTC) and the
    // zone it is read in: the standard offset (seconds west of UTC) and the wall
    // clock's summer-time shift (seconds) then. The local clock and the date it shows
    // follow from them (clockValue, clockDay); the sky is looked up at utcMs.
    std::int64_t utcMs = 0;
    std::int32_t zoneOffset = 0;
    std::int32_t summerShift = 0;
    bool lst0FromDate = false;
    // The typed LST(0) row steps on by itself at each new date (the automatic step).
    // The row then belongs to lst0Day (days since 1970-01-01; unset: the date the clock
    // shows): on a later date it has stepped on once a date and the almanac formula
    // counts UT from that date's 0h; on an earlier one (a clock set back over
    // midnight) it stays its own day's, UT counted from that day. Without the step the
    // row is used as typed, with UT from the 0h of the date the clock shows.
    bool lst0AutoStep = false;
    std::optional<std::int64_t> lst0Day;
    // The rows hold catalogue (ICRS, J2000.0) coordinates, taken to the apparent place
    // of the date at the calculation's instant.
    bool j2000 = false;
    // The altitude shown is the observed one: refraction of standard air added.
    bool refraction = false;
    // An object linked from the catalogue: a fixed one stands for the rows while J2000
    // is in force, at the catalogue's full precision; a moving one always, its rows
    // showing its place of the date.
    std::optional<LinkedObject> linked;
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
    // The rows as the window reads them, with the fields a reading clears.
    TimeRowReading lst0;
    TimeRowReading ra;
    DecReading dec;
    // The day the almanac formula counted UT from (the typed LST(0) row's day).
    std::int64_t lst0UtDay = 0;
    // The rows as shown after the calculation: the texts typed less the fields a
    // reading cleared; the LST(0) row from the date when that option is on, or as the
    // automatic step has moved it on by the input's date.
    Lst0Fields lst0Fields;
    TimeRowText raFields;
    std::string decDegreesField;
    std::string decMinutesField;
    double declination = 0.0;
    HourAngleResult hourAngle;
    AltAzResult altAz;
    // The place the hour angle and the altitude were formed with: the apparent place
    // of the date (radians) when the rows are J2000 or an object moves, else the rows.
    ApparentPlace place;
    std::string raPlaceText;  // "05h 36m 38.8s"
    std::string decPlaceText; // "−05°22′23″"
    // A moving object's place as the rows show it.
    std::optional<RowTexts> movingRows;
    // The altitude shown (the observed one with refraction, else the geometric one),
    // degrees and as text; the azimuth and the cross-check are the geometric ones.
    double altitude = 0.0;
    std::string altitudeText;
};

ObservationResult observe(const ObservationInput &in);

// A typed LST(0) row against the true value of its day: ERFA's apparent sidereal time
// at 0h UT of the day the almanac formula counts UT from. Unset with the LST from the
// date, where there is nothing typed to check.
struct Lst0Check {
    double errorSeconds = 0.0; // the row less the day's value, -43200 < e <= 43200
    Lst0Fields dayValue;       // the day's value as the row would show it
    // An almanac's mean or apparent sidereal time, typed right, is within 1.2 s of the
    // day's apparent value; anything past this is a slip, another day's row, or a row
    // stepped on for too long.
    bool off() const;
};
std::optional<Lst0Check> checkLst0(const ObservationInput &in);

// The row as a text: "05h39.26m".
std::string lst0Text(const Lst0Fields &f);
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
