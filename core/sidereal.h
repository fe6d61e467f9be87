#pragma once
// Sidereal time from the date, for observers without an almanac: Greenwich apparent
// sidereal time (IAU 2006/2000A) through ERFA.
#include <cstdint>

#include "core/hourangle.h"

namespace core {

// Greenwich apparent sidereal time at an instant (milliseconds since 1970-01-01
// 00:00 UTC as the system clock counts them), in days, 0 <= t < 1. UT1 is taken as
// that UTC; TT comes from UTC through ERFA's table of leap seconds.
double apparentSiderealTime(std::int64_t utcMs);

// The same at 0h UT of a calendar date: the almanac's LST(0).
double apparentSiderealTimeAt0hUT(int year, int month, int day);

// A sidereal time as the LST(0) row shows it: hours, minutes and hundredths of a
// minute, rounded to the nearest hundredth (12h 38m 10.54s gives "12", "38", "18").
Lst0Fields lst0FieldsOf(double siderealDays);

// The LST(0) row from the date: the apparent sidereal time at 0h UT of the day that
// the calculation's UT counts from, which is the local standard-time date of the
// instant (offset in seconds west of UTC).
Lst0Fields lst0FieldsForDate(std::int64_t utcMs, int zoneOffset);

// That local standard-time date as a day number (days since 1970-01-01): it changes
// at local standard midnight, an hour after the wall clock's in summer.
std::int64_t standardDayNumber(std::int64_t utcMs, int zoneOffset);

} // namespace core
