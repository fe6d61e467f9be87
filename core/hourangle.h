#pragma once
// The hour-angle calculation and the daily LST(0) advance.
#include <cstdint>
#include <string>

#include "core/entry.h"

namespace core {

class SkyCache;

struct HourAngleInput {
    TimeRowReading lst0;   // LST(0) row, already in range
    // The right ascension in days: a row's value as timeValue() forms it, or a place
    // of the date's.
    double raDays = 0.0;
    std::int32_t zoneOffset = 0; // seconds west of UTC
    double clock = 0.0;    // local (standard) time of day, days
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

    // The hour angle in hours, -12 <= h < 12: west of the meridian positive.
    double haHours() const;
};

HourAngleResult calculateHourAngle(const HourAngleInput &in);

// The sidereal rate of the local sidereal time in force: sidereal days per day.
double siderealRate(bool lst0FromDate);

// The LST(0) row's texts moved on by 3 min 57 s (one day's worth of sidereal time):
// hours, minutes and hundredths of a minute.
TimeRowText advanceLst0(const TimeRowReading &lst0);
// The same step back, for a day before the row's.
TimeRowText retreatLst0(const TimeRowReading &lst0);
// The row moved on by a step a day for `days` days (back for a negative count), its
// texts read again after each step: the one step of the window's automatic update,
// the calculation at another date and the command line's.
Lst0Row stepRow(Lst0Row row, std::int64_t days);

} // namespace core
