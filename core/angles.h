#pragma once
// The circle's constants and the turns of angles, in one place for every angle the
// program turns.
#include <cmath>

namespace core {

inline constexpr double pi = 3.141592653589793238462643;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr double degreesPerRadian = 180.0 / pi;

// A value brought into [low, low + period): an angle into its turn, an hour angle
// into -12..12 hours.
inline double wrap(double value, double low, double period)
{
    double v = std::fmod(value - low, period);
    if (v < 0)
        v += period;
    // fmod of a value a hair below a whole period can round up to the period itself.
    if (v >= period)
        v = 0;
    return v + low;
}

// Hours of right ascension or hour angle from radians, and back.
inline double hoursFromRadians(double radians)
{
    return radians * 12.0 / pi;
}
inline double radiansFromHours(double hours)
{
    return hours * pi / 12.0;
}
// Hours of the day, 0 <= h < 24, of a time value in days.
inline double hoursOfDay(double days)
{
    const double h = (days - std::floor(days)) * 24.0;
    return h < 24.0 ? h : 0.0;
}

} // namespace core
