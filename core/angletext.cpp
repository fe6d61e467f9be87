#include "core/angletext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/angles.h"
#include "core/timevalue.h"

namespace core {

namespace {

// A right ascension as a count of its unit in a day (86 400 seconds, 864 000
// tenths...), rounded and taken into one day.
std::int64_t unitsOfDay(double raRad, std::int64_t perDay)
{
    const std::int64_t n = std::llround(wrap(raRad / twoPi, 0.0, 1.0) * static_cast<double>(perDay));
    return n % perDay;
}

} // namespace

std::string raText(double raRad)
{
    const std::int64_t tenths = unitsOfDay(raRad, 864'000);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02dh %02dm %02d.%01ds", int(tenths / 36'000), int(tenths / 600 % 60),
                  int(tenths / 10 % 60), int(tenths % 10));
    return buf;
}

std::string decText(double decRad)
{
    const double deg = decRad * 180.0 / (twoPi / 2);
    const std::int64_t seconds = std::llround(std::fabs(deg) * 3600.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%02d°%02d′%02d″", deg < 0 && seconds > 0 ? "−" : "+", int(seconds / 3600),
                  int(seconds / 60 % 60), int(seconds % 60));
    return buf;
}

ObjectRows rowTextsOf(double raRad, double decRad, bool raInSeconds)
{
    ObjectRows r;
    r.raInSeconds = raInSeconds;
    if (raInSeconds) {
        const std::int64_t s = unitsOfDay(raRad, 86'400);
        r.ra = {twoDigits(int(s / 3600)), twoDigits(int(s / 60 % 60)), twoDigits(int(s % 60))};
    } else {
        const std::int64_t h = unitsOfDay(raRad, 144'000); // hundredths of a minute
        r.ra = {twoDigits(int(h / 6000)), twoDigits(int(h / 100 % 60)), twoDigits(int(h % 100))};
    }
    const double deg = decRad * 180.0 / (twoPi / 2);
    std::int64_t minutes = std::llround(std::fabs(deg) * 60.0);
    // The row holds at most 89° 59′: a place closer to a pole than half a minute of arc
    // stays just off it.
    if (minutes > 89 * 60 + 59)
        minutes = 89 * 60 + 59;
    r.decMinus = deg < 0 && minutes > 0;
    r.decDegrees = twoDigits(int(minutes / 60));
    r.decMinutes = twoDigits(int(minutes % 60));
    return r;
}

} // namespace core
