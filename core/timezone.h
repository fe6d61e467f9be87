#pragma once
// The TZ variable in its short form: three letters, then a signed offset west of
// Greenwich in hours, optionally with minutes and seconds ("JST-9", "EST5",
// "IST-5:30", "NPT-5:45").
#include <optional>

namespace core {

// Seconds west of UTC when tz follows that form, else nothing (the local zone's
// standard offset applies). Anything after the offset (a summer-time zone's name and
// rules) plays no part: summer time is never applied.
std::optional<int> tzRuleOffset(const char *tz);

} // namespace core
