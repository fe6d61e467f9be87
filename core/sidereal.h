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
TimeRowText lst0FieldsOf(double siderealDays);

// The same at 0h UT of a day (days since 1970-01-01). For the calculation's thread
// alone: it keeps the last day's value.
double apparentSiderealTimeOfDay(std::int64_t day);

// The LST(0) row from the date: the apparent sidereal time at 0h UT of a day (days
// since 1970-01-01), the day the almanac formula counts UT from.
TimeRowText lst0FieldsForDay(std::int64_t day);

} // namespace core
