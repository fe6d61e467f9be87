#pragma once
// One calculation from everything it depends on: the rows as typed, the observation
// point, one reading of the clock and the options, to every text the main window and
// the altitude and azimuth window show. The windows and the command line all call
// observe(), so they cannot disagree; the object's next transit follows from its
// input and result.
#include <cstdint>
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
    // One reading of the clock: the instant, the local standard time of day and the
    // standard offset (seconds west of UTC) it was read with.
    std::int64_t utcMs = 0;
    double clock = 0.0;
    std::int32_t zoneOffset = 0;
    bool lst0FromDate = false;
    // The day the LST(0) row belongs to (days since 1970-01-01). The almanac formula
    // counts UT from its 0h, and from the date the row shows its LST(0). Unset: the
    // date the clock shows.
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
};

// True when the calculation takes a place of the date other than the rows as typed.
bool usesApparentPlace(const ObservationInput &in);

// The date the clock shows at the input's reading, as days since 1970-01-01.
std::int64_t clockDay(const ObservationInput &in);

// The same input at another instant: the clock read there (in the same standard
// offset), the LST(0) row and the day it belongs to as they were, so the almanac
// formula counts UT on from that day over midnight.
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
    // The rows as shown after the calculation: the texts typed less the fields a
    // reading cleared; the LST(0) row from the date when that option is on.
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

// The object's next upper culmination (hour angle 0) from the instant of the
// calculation, at the sidereal rate of the local sidereal time in force. An object
// whose hour angle shows 00h 00m 00s is on the meridian: its transit is that
// instant, at the altitude shown.
Transit nextTransit(const ObservationInput &in, const ObservationResult &now);

} // namespace core
