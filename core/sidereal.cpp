#include "core/sidereal.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "core/erfatime.h"
#include "core/timevalue.h"

namespace core {

namespace {

double gastDays(const ErfaTime &t)
{
    return eraGst06a(t.ut11, t.ut12, t.tt1, t.tt2) / ERFA_D2PI;
}

} // namespace

double apparentSiderealTime(std::int64_t utcMs)
{
    return gastDays(erfaTime(utcMs));
}

double apparentSiderealTimeAt0hUT(int year, int month, int day)
{
    return gastDays(erfaTime(daysFromCivil(year, month, day) * msPerDay));
}

TimeRowText lst0FieldsOf(double siderealDays)
{
    constexpr std::int64_t hundredthsPerDay = 24 * 60 * 100;
    std::int64_t n = std::llround(siderealDays * static_cast<double>(hundredthsPerDay)) % hundredthsPerDay;
    if (n < 0)
        n += hundredthsPerDay;
    return {twoDigits(static_cast<int>(n / 6000)), twoDigits(static_cast<int>(n / 100 % 60)),
            twoDigits(static_cast<int>(n % 100))};
}

double apparentSiderealTimeOfDay(std::int64_t day)
{
    // Every calculation shows or checks the row, and it changes once a day: the last
    // day's value is kept rather than the nutation series summed again each second.
    static std::int64_t lastDay = 0;
    static double last = 0.0;
    static bool known = false;
    if (!known || day != lastDay) {
        int y = 0, m = 0, d = 0;
        civilFromDays(day, y, m, d);
        last = apparentSiderealTimeAt0hUT(y, m, d);
        lastDay = day;
        known = true;
    }
    return last;
}

TimeRowText lst0FieldsForDay(std::int64_t day)
{
    return lst0FieldsOf(apparentSiderealTimeOfDay(day));
}

} // namespace core
