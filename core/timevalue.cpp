#include "core/timevalue.h"

#include <cmath>
#include <cstdio>

namespace core {

double timeValue(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms)
{
    const std::int64_t total = h * msPerHour + m * msPerMinute + s * msPerSecond + ms;
    return static_cast<double>(static_cast<long double>(total) / static_cast<long double>(msPerDay));
}

std::int64_t timeOfDayMs(double value)
{
    const long double scaled = static_cast<long double>(value) * static_cast<long double>(msPerDay);
    std::int64_t n = std::llroundl(scaled);
    n %= msPerDay;
    if (n < 0)
        n += msPerDay;
    return n;
}

TimeOfDay splitTimeOfDay(double value)
{
    const std::int64_t n = timeOfDayMs(value);
    return {static_cast<int>(n / msPerHour), static_cast<int>((n / msPerMinute) % 60),
            static_cast<int>((n / msPerSecond) % 60)};
}

std::string twoDigits(int n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::int64_t daysFromCivil(int year, int month, int day)
{
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t days, int &year, int &month, int &day)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int msToNextTick(int msec)
{
    // A few milliseconds past the second: a timer that fires a little early still
    // finds the new second on the clock.
    constexpr int margin = 10;
    return 1000 - msec + margin;
}

std::string formatHms(double value)
{
    const auto t = splitTimeOfDay(value);
    return twoDigits(t.hour) + "h " + twoDigits(t.minute) + "m " + twoDigits(t.second) + "s";
}

std::string formatClock(double value)
{
    const auto t = splitTimeOfDay(value);
    return twoDigits(t.hour) + "：" + twoDigits(t.minute) + "：" + twoDigits(t.second);
}

std::string formatHourMinute(double value)
{
    const auto t = splitTimeOfDay(value);
    return twoDigits(t.hour) + "：" + twoDigits(t.minute);
}

std::string hoursMinutesText(std::int64_t minutes)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lldh%02lldm", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return buf;
}

} // namespace core
