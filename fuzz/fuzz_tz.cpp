// Any TZ value: the clock is read in the zone the C library makes of it, and the
// calculation's standard time of day and offset must give UT from that very reading,
// whatever the value's fields hold (out of range, missing, followed by rules the
// library cannot read); and a value said to be unreadable is read as UTC.
#include "core/timevalue.h"
#include "fuzzkit.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

using fuzzkit::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string tz(reinterpret_cast<const char *>(data), size);
    // Values that name files (a path, ":file") make the library read zone files;
    // they are the system's business, not the rule reader's.
    if (tz.size() > 80 || tz.find('\0') != std::string::npos || tz.find('/') != std::string::npos
        || (!tz.empty() && tz[0] == ':') || tz.find("..") != std::string::npos)
        return 0;
    ::setenv("TZ", tz.c_str(), 1);
    // A value the command line calls unreadable is one the library takes as UTC.
    const bool unreadable = platform::unreadableZone().has_value();
    for (const std::int64_t utcMs : {std::int64_t{1767268800000}, std::int64_t{1782864000000} - 1,
                                     std::int64_t{-86400000} * 365 * 30 + 12345}) {
        const platform::LocalReading r = platform::readingAt(utcMs);
        const std::int64_t midnight = core::daysFromCivil(r.year, r.month, r.day) * core::msPerDay;
        const double ut = platform::standardTimeValue(r) + r.zoneOffset / 86400.0;
        if (std::fabs(static_cast<double>(midnight) + ut * core::msPerDay - static_cast<double>(utcMs)) >= 1.0)
            fail("standard time and offset do not give UT");
        if (r.utcOffsetEast != -r.zoneOffset + r.dstShift)
            fail("the wall clock's offset is not the standard one plus summer time");
        if (unreadable && (r.utcOffsetEast != 0 || r.zoneOffset != 0))
            fail("a TZ said to be unreadable, and read with an offset");
    }
    return 0;
}
