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
#include "core/entry.h"
#include "core/hourangle.h"

namespace core {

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
};

// The date the clock shows at the input's reading, as days since 1970-01-01.
std::int64_t clockDay(const ObservationInput &in);

struct Transit {
    std::int64_t utcMs = 0; // to the second
    AltAzResult altAz;      // the object's altitude then (its azimuth is 0: south)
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
};

ObservationResult observe(const ObservationInput &in);

// The object's next upper culmination (hour angle 0) from the instant of the
// calculation, at the sidereal rate of the local sidereal time in force. An object
// whose hour angle shows 00h 00m 00s is on the meridian: its transit is that
// instant, at the altitude shown.
Transit nextTransit(const ObservationInput &in, const ObservationResult &now);

} // namespace core
