#include "core/timezone.h"

#include <cstring>

namespace core {

namespace {
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::optional<int> tzRuleOffset(const char *tz)
{
    if (!tz || std::strlen(tz) < 4)
        return std::nullopt;
    if (!isLetter(tz[0]) || !isLetter(tz[1]) || !isLetter(tz[2]))
        return std::nullopt;
    const char *p = tz + 3;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!isDigit(*p))
        return std::nullopt;
    // Hours, then ":minutes" and ":seconds" as the C library reads them: the clock is
    // read with the full offset, so UT must be formed with it too.
    long seconds = 0;
    long scale = 3600;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (p[0] != ':' || !isDigit(p[1]))
                break;
            ++p;
        }
        long n = 0;
        while (isDigit(*p) && n < 100000)
            n = n * 10 + (*p++ - '0');
        seconds += n * scale;
        scale /= 60;
    }
    return static_cast<int>(negative ? -seconds : seconds);
}

} // namespace core
