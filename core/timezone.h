#pragma once
// The TZ variable in its short form: three letters, then a signed whole number of
// hours west of Greenwich ("JST-9", "EST5").
#include <optional>

namespace core {

// Seconds west of UTC when tz follows that form, else nothing (the local zone's
// standard offset applies).
std::optional<int> tzRuleOffset(const char *tz);

} // namespace core
