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

Lst0Fields lst0FieldsOf(double siderealDays)
{
    constexpr std::int64_t hundredthsPerDay = 24 * 60 * 100;
    std::int64_t n = std::llround(siderealDays * static_cast<double>(hundredthsPerDay)) % hundredthsPerDay;
    if (n < 0)
        n += hundredthsPerDay;
    return {twoDigits(static_cast<int>(n / 6000)), twoDigits(static_cast<int>(n / 100 % 60)),
            twoDigits(static_cast<int>(n % 100))};
}

std::int64_t standardDayNumber(std::int64_t utcMs, int zoneOffset)
{
    const std::int64_t standardMs = utcMs - std::int64_t{zoneOffset} * 1000;
    return standardMs / msPerDay - (standardMs % msPerDay < 0 ? 1 : 0);
}

Lst0Fields lst0FieldsForDate(std::int64_t utcMs, int zoneOffset)
{
    int year = 0, month = 0, day = 0;
    civilFromDays(standardDayNumber(utcMs, zoneOffset), year, month, day);
    return lst0FieldsOf(apparentSiderealTimeAt0hUT(year, month, day));
}

} // namespace core
