#pragma once
// One calculation from everything it depends on: the rows as typed, the observation
// point, one reading of the clock and the options, to every text the main window and
// the altitude and azimuth window show, and the object's next transit. The command
// line prints what this gives; the windows are built from the very same steps
// (readTimeRow, calculateHourAngle, altAz), so the two cannot disagree.
#include <cstdint>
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
};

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
    Transit transit;
};

ObservationResult observe(const ObservationInput &in);

// The object's next upper culmination (hour angle 0) from the instant of the
// calculation, at the sidereal rate of the local sidereal time in force. An object
// whose hour angle shows 00h 00m 00s is on the meridian: its transit is that
// instant, at the altitude shown.
Transit nextTransit(const HourAngleInput &in, const HourAngleResult &now, double latitude, double declination,
                    const AltAzResult &altAzNow);

} // namespace core
