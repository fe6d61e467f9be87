#pragma once
// The hour-angle calculation and the daily LST(0) advance.
#include <cstdint>
#include <optional>
#include <string>

#include "core/entry.h"

namespace core {

class SkyCache;

struct HourAngleInput {
    TimeRowReading lst0;   // LST(0) row, already in range
    TimeRowReading ra;     // right-ascension row, already in range
    std::int32_t zoneOffset = 0; // seconds west of UTC
    double clock = 0.0;    // local (standard) time of day, days
    // The right ascension in days, when it comes from a place of the date rather than
    // the row.
    std::optional<double> raDays;
    // Whole days from 0h UT of the LST(0) row's day to 0h UT of the clock's date: UT
    // counts from the row's day. 0 unless the clock went back over midnight after the
    // row stepped on.
    std::int32_t utDayShift = 0;
    double longitude = 0.0; // degrees, east positive
    // The same instant as the clock reading, milliseconds since 1970 UTC.
    std::int64_t utcMs = 0;
    // Sidereal time from the date: the local sidereal time is the apparent sidereal
    // time of utcMs plus the longitude; the LST(0) row, the clock and the zone play
    // no part.
    bool lst0FromDate = false;
    // Where the apparent sidereal time is looked up for utcMs, for a run of nearby
    // instants; computed afresh without.
    SkyCache *sky = nullptr;
};

struct HourAngleResult {
    double lstValue = 0.0;       // local sidereal time, not reduced into one day
    double hourAngleValue = 0.0; // hour angle plus one whole day
    std::string lstText;
    std::string haText;
    std::string ha2Text; // lower culmination: twelve hours on
};

HourAngleResult calculateHourAngle(const HourAngleInput &in);

// The sidereal rate of the local sidereal time in force: sidereal days per day.
double siderealRate(bool lst0FromDate);

struct Lst0Fields {
    std::string hour;
    std::string minute;
    std::string hundredths;
};

// The LST(0) row moved on by 3 min 57 s (one day's worth of sidereal time).
Lst0Fields advanceLst0(const TimeRowReading &lst0);
// The same step back, for a day before the row's.
Lst0Fields retreatLst0(const TimeRowReading &lst0);

} // namespace core
