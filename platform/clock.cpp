#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

#include <QDateTime>

#include "core/timevalue.h"
#include "core/timezone.h"

namespace platform {

namespace {
std::optional<std::int64_t> fakeNow;

std::int64_t nowUtcMs()
{
    return fakeNow ? *fakeNow : QDateTime::currentMSecsSinceEpoch();
}

// The zone's standard offset east of UTC at the given moment, with the TZ
// variable read afresh.
struct ZoneAt {
    std::tm tm{};
    long standardEast = 0;
};

ZoneAt zoneAt(std::int64_t utcMs)
{
    tzset();
    ZoneAt z;
    std::int64_t secs = utcMs / 1000;
    if (utcMs % 1000 < 0)
        --secs;
    const auto t = static_cast<std::time_t>(secs);
    localtime_r(&t, &z.tm);
    // After localtime_r, `timezone` holds the standard offset of the rule in force.
    z.standardEast = z.tm.tm_isdst > 0 ? -timezone : z.tm.tm_gmtoff;
    return z;
}
} // namespace

void setFakeClock(std::optional<std::int64_t> utcMs)
{
    fakeNow = utcMs;
}

void advanceFakeClock(std::int64_t ms)
{
    if (fakeNow)
        *fakeNow += ms;
}

LocalReading localNow()
{
    const std::int64_t ms = nowUtcMs();
    const ZoneAt z = zoneAt(ms);
    LocalReading r;
    r.year = z.tm.tm_year + 1900;
    r.month = z.tm.tm_mon + 1;
    r.day = z.tm.tm_mday;
    r.weekday = z.tm.tm_wday;
    r.hour = z.tm.tm_hour;
    r.minute = z.tm.tm_min;
    r.second = z.tm.tm_sec;
    r.msec = static_cast<int>(((ms % 1000) + 1000) % 1000);
    r.dstShift = static_cast<int>(z.tm.tm_gmtoff - z.standardEast);
    return r;
}

int timeZoneOffset()
{
    if (const auto rule = core::tzRuleOffset(std::getenv("TZ")))
        return *rule;
    return static_cast<int>(-zoneAt(nowUtcMs()).standardEast);
}

QString dateText(const LocalReading &r)
{
    static const char16_t *const weekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    return QStringLiteral("%1/%2/%3(%4)")
        .arg(r.year, 4, 10, QLatin1Char('0'))
        .arg(r.month, 2, 10, QLatin1Char('0'))
        .arg(r.day, 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf16(weekdays[r.weekday % 7]));
}

double wallTimeValue(const LocalReading &r)
{
    return core::timeValue(r.hour, r.minute, r.second, r.msec);
}

double standardTimeValue(const LocalReading &r)
{
    return core::timeValue(r.hour, r.minute, r.second, r.msec - std::int64_t{r.dstShift} * 1000);
}

} // namespace platform
