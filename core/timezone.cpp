#include "core/timezone.h"

#include <algorithm>
#include <cstdio>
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
    // Hours, then ":minutes" and ":seconds", read as the C library reads them: the
    // clock is read with its offset, so UT must be formed with the very same one.
    // Fields out of range are not refused but held to 24 hours, 59 minutes and 59
    // seconds ("JST-9:75" is nine hours and 59 minutes).
    unsigned short hours = 0, minutes = 0, seconds = 0;
    if (std::sscanf(p, "%hu:%hu:%hu", &hours, &minutes, &seconds) < 1)
        return std::nullopt;
    const int total = std::min<int>(hours, 24) * 3600 + std::min<int>(minutes, 59) * 60 + std::min<int>(seconds, 59);
    return negative ? -total : total;
}

} // namespace core
