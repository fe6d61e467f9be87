#include "core/erfatime.h"

#include <erfa.h>
#include <erfam.h>

#include "core/timevalue.h"

namespace core {

namespace {

constexpr double unixEpochJd = 2440587.5;
// TT - UTC with the leap seconds in force since 2017: the fallback when ERFA refuses
// a date. It moves sidereal time by far less than a millisecond.
constexpr double fallbackTtMinusUtc = 69.184;

} // namespace

ErfaTime erfaTime(std::int64_t utcMs)
{
    std::int64_t days = utcMs / msPerDay;
    std::int64_t ms = utcMs % msPerDay;
    if (ms < 0) {
        ms += msPerDay;
        --days;
    }
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const int hour = static_cast<int>(ms / 3'600'000);
    const int minute = static_cast<int>(ms / 60'000 % 60);
    const double second = static_cast<double>(ms % 60'000) / 1000.0;

    ErfaTime t;
    t.ut11 = unixEpochJd + static_cast<double>(days);
    t.ut12 = static_cast<double>(ms) / static_cast<double>(msPerDay);
    // ERFA forms UTC's quasi Julian date, which stretches a day with a leap second,
    // then adds the leap seconds in force. Outside the table's years ERFA warns and
    // still answers.
    if (eraDtf2d("UTC", year, month, day, hour, minute, second, &t.utc1, &t.utc2) >= 0
        && eraUtctai(t.utc1, t.utc2, &t.tai1, &t.tai2) >= 0 && eraTaitt(t.tai1, t.tai2, &t.tt1, &t.tt2) == 0)
        return t;
    // Only dates before -4799, which ERFA's calendar refuses, come here.
    const double secondOfDay = hour * 3600.0 + minute * 60.0 + second;
    t.utc1 = t.tai1 = t.tt1 = t.ut11;
    t.utc2 = secondOfDay / 86400.0;
    t.tt2 = (secondOfDay + fallbackTtMinusUtc) / 86400.0;
    t.tai2 = (secondOfDay + fallbackTtMinusUtc - ERFA_TTMTAI) / 86400.0;
    return t;
}

} // namespace core
