#pragma once
// One instant on the time scales ERFA takes, from the system clock's count of
// milliseconds. Every call into ERFA starts here, so that sidereal time, places of
// the date and the solar system all agree on what "now" is.
#include <cstdint>

namespace core {

// Each scale as a two-part Julian date (the date is the sum of the parts).
struct ErfaTime {
    double utc1 = 0.0, utc2 = 0.0; // UTC as ERFA's quasi Julian date
    double tai1 = 0.0, tai2 = 0.0; // International Atomic Time
    double tt1 = 0.0, tt2 = 0.0;   // Terrestrial Time; also taken as TDB
    double ut11 = 0.0, ut12 = 0.0; // UT1, taken as UTC: the plain Julian date of the instant
};

// An instant in milliseconds since 1970-01-01 00:00 UTC (negative before 1970; a
// millisecond belongs to the day it falls in). TAI and TT follow ERFA's table of
// leap seconds; for years ERFA does not accept, TT is UTC + 69.184 s.
ErfaTime erfaTime(std::int64_t utcMs);

} // namespace core
