#include "core/timevalue.h"

#include <cmath>

namespace core {

double timeValue(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms)
{
    const std::int64_t total = h * 3'600'000 + m * 60'000 + s * 1000 + ms;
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
    return {static_cast<int>(n / 3'600'000), static_cast<int>((n / 60'000) % 60),
            static_cast<int>((n / 1000) % 60)};
}

std::string twoDigits(int n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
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

} // namespace core
