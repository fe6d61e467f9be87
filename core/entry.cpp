#include "core/entry.h"

#include "core/numtext.h"

namespace core {

namespace {

// The arithmetic is that of 32-bit integers: a product that leaves 32 bits wraps
// around (as two's complement), and division truncates toward zero.
std::int32_t scale(std::int32_t n, std::int32_t mul, std::int32_t div)
{
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(mul));
    return product / div;
}

bool outside(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    return v < lo || v > hi;
}

} // namespace

bool isEntryKeyAccepted(char32_t ch)
{
    return (ch >= U'0' && ch <= U'9') || ch < 32 || ch == 127;
}

TimeRowReading readTimeRow(const TimeRowText &row, bool thirdInSeconds)
{
    TimeRowReading r;
    r.hour = toIntDef(row.hour, -1);
    if (outside(r.hour, 0, 23)) {
        r.hour = 0;
        r.clearHour = true;
    }
    r.minute = toIntDef(row.minute, -1);
    if (outside(r.minute, 0, 59)) {
        r.minute = 0;
        r.clearMinute = true;
    }
    // The defaults make an unconvertible text always end below zero after scaling.
    if (thirdInSeconds)
        r.second = toIntDef(row.third, -1);
    else if (charCount(row.third) == 1)
        r.second = scale(toIntDef(row.third, -1), 600, 100);
    else
        r.second = scale(toIntDef(row.third, -10), 60, 100);
    if (outside(r.second, 0, 59)) {
        r.second = 0;
        r.clearThird = true;
    }
    return r;
}

Lst0Row readLst0Row(const TimeRowText &typed)
{
    Lst0Row row;
    row.read = readTimeRow(typed, false);
    row.shown = {row.read.clearHour ? std::string() : typed.hour, row.read.clearMinute ? std::string() : typed.minute,
                 row.read.clearThird ? std::string() : typed.third};
    return row;
}

DecReading readDecRow(const std::string &degrees, const std::string &minutes)
{
    DecReading r;
    r.degrees = toIntDef(degrees, -1);
    if (outside(r.degrees, 0, 89)) {
        r.degrees = 0;
        r.clearDegrees = true;
    }
    r.minutes = toIntDef(minutes, -1);
    if (outside(r.minutes, 0, 59)) {
        r.minutes = 0;
        r.clearMinutes = true;
    }
    return r;
}

double declinationDegrees(std::int32_t degrees, std::int32_t minutes, bool minus)
{
    const long double oneSixtieth = 1.0L / 60.0L;
    double value = static_cast<double>(static_cast<long double>(minutes) * oneSixtieth + degrees);
    if (minus)
        value *= -1.0;
    return value;
}

std::string hundredthsToSeconds(const std::string &text)
{
    const std::int32_t n = toIntDef(text, 0);
    std::int32_t s = charCount(text) == 1 ? scale(n, 600, 100) : scale(n, 60, 100);
    if (outside(s, 0, 59))
        s = 0;
    return std::to_string(s);
}

std::string secondsToHundredths(const std::string &text)
{
    std::int32_t h = scale(toIntDef(text, 0), 100, 60);
    if (outside(h, 0, 99))
        h = 0;
    return hundredthsText(h);
}

std::string hundredthsText(std::int32_t n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

} // namespace core
