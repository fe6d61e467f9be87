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
// millisecond belongs to the day it falls in), read as UT1.
// Where ERFA's table of leap seconds holds (from 1960 to the end of the years its
// release vouches for), TT is UTC plus the leap seconds in force and 32.184 s, and UT1
// stays within 0.9 s of UTC. After the table's end nobody knows the leap seconds to
// come, and the clock goes on showing UTC: TT - UTC stays the table's last value until
// a newer ERFA brings a new leap second. Before 1960 there is no UTC: there TT is UT1
// plus delta T, from Espenak and Meeus' polynomials (deltaT).
ErfaTime erfaTime(std::int64_t utcMs);

// TT - UT1 in seconds at an instant, as erfaTime takes it. Before 1960, Espenak and
// Meeus' fit to the values observed (within a second of them from 1900); from then on
// the leap seconds in force and 32.184 s, and after the table the last of them.
double deltaT(std::int64_t utcMs);

} // namespace core
