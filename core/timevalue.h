#pragma once
// Time values: doubles counting days (1.0 = 24 hours), and their display.
#include <cstdint>
#include <string>

namespace core {

constexpr std::int64_t msPerSecond = 1000;
constexpr std::int64_t msPerMinute = 60'000;
constexpr std::int64_t msPerHour = 3'600'000;
constexpr std::int64_t msPerDay = 86'400'000;

// a / b rounded down (b > 0): the day, hour or second an instant falls in, before
// 1970 too.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// h:m:s.ms as a day fraction, formed in extended precision and rounded to double.
double timeValue(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms);

// A value's time of day in whole milliseconds, 0 .. 86 399 999: rounded to the
// millisecond, then reduced into one day (a negative value wraps upward).
std::int64_t timeOfDayMs(double value);

struct TimeOfDay {
    int hour;
    int minute;
    int second; // cut, not rounded
};
TimeOfDay splitTimeOfDay(double value);

std::string twoDigits(int n);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int &year, int &month, int &day);

// Milliseconds from a clock reading (its milliseconds into the second) to just after
// the next whole second: when the next tick is due.
int msToNextTick(int msec);

// "hh'h' nn'm' ss's'": the result labels.
std::string formatHms(double value);
// "hh'：'nn'：'ss": the clock.
std::string formatClock(double value);
// "hh'：'nn": hours and minutes with the full-width colon.
std::string formatHourMinute(double value);

// A span of whole minutes, minutes >= 0, as hours and minutes: "1h23m", "0h09m".
std::string hoursMinutesText(std::int64_t minutes);

} // namespace core
