#include "core/sidereal.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "core/timevalue.h"

namespace core {

namespace {

constexpr double unixEpochJd = 2440587.5;
constexpr std::int64_t msPerDayI = 86'400'000;

// TT as a two-part Julian date for a UTC date and time of day. ERFA forms UTC's
// quasi Julian date, which stretches a day with a leap second, then adds the leap
// seconds in force. Outside the table's years ERFA warns and still answers; should it
// refuse, TT lies some seconds off UTC, which moves sidereal time by far less than a
// millisecond.
void terrestrialTime(int year, int month, int day, int hour, int minute, double second, double &tt1, double &tt2)
{
    double utc1 = 0, utc2 = 0, tai1 = 0, tai2 = 0;
    if (eraDtf2d("UTC", year, month, day, hour, minute, second, &utc1, &utc2) >= 0
        && eraUtctai(utc1, utc2, &tai1, &tai2) >= 0 && eraTaitt(tai1, tai2, &tt1, &tt2) == 0)
        return;
    double d1 = 0, d2 = 0;
    eraCal2jd(year, month, day, &d1, &d2);
    tt1 = d1 + d2;
    tt2 = (hour * 3600.0 + minute * 60.0 + second + 69.184) / 86400.0;
}

double gastDays(double ut1a, double ut1b, double tt1, double tt2)
{
    return eraGst06a(ut1a, ut1b, tt1, tt2) / ERFA_D2PI;
}

} // namespace

double apparentSiderealTime(std::int64_t utcMs)
{
    std::int64_t days = utcMs / msPerDayI;
    std::int64_t ms = utcMs % msPerDayI;
    if (ms < 0) {
        ms += msPerDayI;
        --days;
    }
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const int hour = static_cast<int>(ms / 3'600'000);
    const int minute = static_cast<int>(ms / 60'000 % 60);
    const double second = static_cast<double>(ms % 60'000) / 1000.0;
    double tt1 = 0, tt2 = 0;
    terrestrialTime(year, month, day, hour, minute, second, tt1, tt2);
    return gastDays(unixEpochJd + static_cast<double>(days), static_cast<double>(ms) / msPerDayI, tt1, tt2);
}

double apparentSiderealTimeAt0hUT(int year, int month, int day)
{
    double tt1 = 0, tt2 = 0;
    terrestrialTime(year, month, day, 0, 0, 0.0, tt1, tt2);
    return gastDays(unixEpochJd + static_cast<double>(daysFromCivil(year, month, day)), 0.0, tt1, tt2);
}

Lst0Fields lst0FieldsOf(double siderealDays)
{
    constexpr std::int64_t hundredthsPerDay = 24 * 60 * 100;
    std::int64_t n = std::llround(siderealDays * static_cast<double>(hundredthsPerDay)) % hundredthsPerDay;
    if (n < 0)
        n += hundredthsPerDay;
    return {twoDigits(static_cast<int>(n / 6000)), twoDigits(static_cast<int>(n / 100 % 60)),
            twoDigits(static_cast<int>(n % 100))};
}

Lst0Fields lst0FieldsForDay(std::int64_t day)
{
    // Every calculation shows the row, and it changes once a day: the last day's
    // fields are kept rather than the nutation series summed again each second.
    static std::int64_t lastDay = 0;
    static Lst0Fields last;
    static bool known = false;
    if (!known || day != lastDay) {
        int y = 0, m = 0, d = 0;
        civilFromDays(day, y, m, d);
        last = lst0FieldsOf(apparentSiderealTimeAt0hUT(y, m, d));
        lastDay = day;
        known = true;
    }
    return last;
}

} // namespace core
