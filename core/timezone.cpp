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
    long hours = 0;
    while (isDigit(*p) && hours < 100000)
        hours = hours * 10 + (*p++ - '0');
    const long seconds = hours * 3600;
    return static_cast<int>(negative ? -seconds : seconds);
}

} // namespace core
