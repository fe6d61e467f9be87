#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include "core/timevalue.h"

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
    const auto t = static_cast<std::time_t>(core::floorDiv(utcMs, 1000));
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

LocalReading readingAt(std::int64_t ms)
{
    const ZoneAt z = zoneAt(ms);
    LocalReading r;
    r.utcMs = ms;
    r.year = z.tm.tm_year + 1900;
    r.month = z.tm.tm_mon + 1;
    r.day = z.tm.tm_mday;
    r.weekday = z.tm.tm_wday;
    r.hour = z.tm.tm_hour;
    r.minute = z.tm.tm_min;
    r.second = z.tm.tm_sec;
    r.msec = static_cast<int>(ms - core::floorDiv(ms, 1000) * 1000);
    r.dstShift = static_cast<int>(z.tm.tm_gmtoff - z.standardEast);
    r.utcOffsetEast = static_cast<int>(z.tm.tm_gmtoff);
    // The standard offset the C library read this very clock reading with, from TZ
    // ("JST-9", "IST-5:30", "EST5EDT", "Europe/Berlin") or the system's zone: the
    // library's own reading of TZ, with its holding of out-of-range fields ("JST-9:75"
    // is 9:59) and its falling back to UTC for a rule it cannot read, so that local
    // standard time + offset is UT whatever TZ holds.
    r.zoneOffset = static_cast<int>(-z.standardEast);
    return r;
}

LocalReading localNow()
{
    return readingAt(nowUtcMs());
}

namespace {
// The instant of a local date and time, for any year the C library can hold; nothing
// when the date does not exist in the zone (a day the zone skipped, 31 February).
std::optional<std::int64_t> localInstant(int year, int month, int day, int hour, int minute, int second)
{
    tzset();
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    // mktime answers -1 both for an error and for the second before 1970 in UTC; it
    // fills in the weekday only when it succeeds.
    tm.tm_wday = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises what it is given (31 February becomes 3 March): such a date
    // is no date. The hour that summer time skips is left to mktime.
    if (tm.tm_wday < 0 || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday)
        return std::nullopt;
    return static_cast<std::int64_t>(t) * 1000;
}
} // namespace

std::optional<std::int64_t> instantOfLocal(int year, int month, int day, int hour, int minute, int second)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59 || year < 1 || year > 9999)
        return std::nullopt;
    const std::optional<std::int64_t> found = localInstant(year, month, day, hour, minute, second);
    if (!found)
        return std::nullopt;
    // In the hour that summer time repeats, the C library takes the first occurrence
    // in some zones and the second in others. The first is the one meant: the wall
    // clock read with each offset the zone has within a day of it, the earliest
    // instant that shows these very fields.
    const std::int64_t wallSeconds =
        core::daysFromCivil(year, month, day) * 86'400 + hour * 3'600 + minute * 60 + second;
    std::int64_t first = *found;
    for (const std::int64_t probe : {-86'400, -10'800, 0, 10'800, 86'400}) {
        const std::int64_t at = wallSeconds - readingAt(*found + probe * 1000).utcOffsetEast;
        const LocalReading r = readingAt(at * 1000);
        if (at * 1000 < first && r.year == year && r.month == month && r.day == day && r.hour == hour
            && r.minute == minute && r.second == second)
            first = at * 1000;
    }
    return first;
}

bool dateExists(int year, int month, int day)
{
    return localInstant(year, month, day, 12, 0, 0).has_value();
}

namespace {

// A zone file the C library can load: a path, or a name under the zone folder (TZDIR,
// else the system's), holding the zone file's magic.
bool isZoneFile(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    const QByteArray folder = qEnvironmentVariableIsSet("TZDIR") ? qgetenv("TZDIR") : QByteArray("/usr/share/zoneinfo");
    const QString path = QFile::decodeName(name.startsWith('/') ? name : folder + '/' + name);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
}

// A rule as POSIX writes one, as far as the C library needs to read the standard
// time from it: a name of three letters or more (or any in angle brackets), then an
// offset: a sign or a digit, and the hours as scanf reads a number (blanks and a
// second sign allowed before its digits).
bool isZoneRule(const QByteArray &rule)
{
    qsizetype i = 0;
    if (rule.startsWith('<')) {
        const qsizetype end = rule.indexOf('>');
        if (end < 4)
            return false;
        i = end + 1;
    } else {
        while (i < rule.size() && ((rule[i] >= 'A' && rule[i] <= 'Z') || (rule[i] >= 'a' && rule[i] <= 'z')))
            ++i;
        if (i < 3)
            return false;
    }
    if (i < rule.size() && (rule[i] == '+' || rule[i] == '-'))
        ++i;
    else if (!(i < rule.size() && rule[i] >= '0' && rule[i] <= '9'))
        return false;
    while (i < rule.size() && (rule[i] == ' ' || (rule[i] >= '\t' && rule[i] <= '\r')))
        ++i;
    if (i < rule.size() && (rule[i] == '+' || rule[i] == '-'))
        ++i;
    return i < rule.size() && rule[i] >= '0' && rule[i] <= '9';
}

} // namespace

std::optional<QString> unreadableZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        return std::nullopt;
    const QByteArray tz = qgetenv("TZ");
    // The C library reads a name as a zone file first, then as a rule; what is
    // neither it takes silently as UTC. An empty TZ is UTC as well, which nobody sets
    // meaning it.
    const QByteArray name = tz.startsWith(':') ? tz.mid(1) : tz;
    if (!tz.isEmpty() && (isZoneFile(name) || isZoneRule(name)))
        return std::nullopt;
    return QString::fromLocal8Bit(tz);
}

int timeZoneOffset()
{
    return localNow().zoneOffset;
}

std::int64_t dayNumber(const LocalReading &r)
{
    return core::daysFromCivil(r.year, r.month, r.day);
}

NightSpan nightAround(std::int64_t utcMs)
{
    const std::int64_t today = dayNumber(readingAt(utcMs));
    // The noon of a day, or of the nearest day that exists going the way asked: a zone
    // that skipped a date (crossing the date line) has no noon that day. Noon itself is
    // never skipped nor repeated by summer time. Years past 9999 and before 1 are
    // formed too, so that the nights at the ends of the range are whole.
    auto noonOf = [](std::int64_t day, int way) {
        for (int tries = 0; tries < 3; ++tries, day += way) {
            int y = 0, m = 0, d = 0;
            core::civilFromDays(day, y, m, d);
            if (const std::optional<std::int64_t> t = localInstant(y, m, d, 12, 0, 0))
                return *t;
        }
        return day * core::msPerDay;
    };
    const std::int64_t noon = noonOf(today, 1);
    if (utcMs < noon)
        return {noonOf(today - 1, -1), noon};
    return {noon, noonOf(today + 1, 1)};
}

namespace {

// "yyyy/mm/dd" and the weekday as one Japanese character between the brackets given.
QString datePart(const LocalReading &r, QChar open, QChar close)
{
    static const char16_t *const weekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    return QStringLiteral("%1/%2/%3%4%5%6")
        .arg(r.year, 4, 10, QLatin1Char('0'))
        .arg(r.month, 2, 10, QLatin1Char('0'))
        .arg(r.day, 2, 10, QLatin1Char('0'))
        .arg(open)
        .arg(QString::fromUtf16(weekdays[r.weekday % 7]))
        .arg(close);
}

} // namespace

QString dateText(const LocalReading &r)
{
    return datePart(r, QLatin1Char('('), QLatin1Char(')'));
}

QString nightDateText(const NightSpan &span)
{
    return datePart(readingAt(span.startUtcMs), QChar(u'（'), QChar(u'）')) + QStringLiteral("の夜");
}

QString nightClockText(std::int64_t utcMs, const NightSpan &span)
{
    const LocalReading r = readingAt(utcMs + 30'000);
    const QString clock = QString::asprintf("%02d:%02d", r.hour, r.minute);
    if (utcMs < span.startUtcMs)
        return clock + QStringLiteral("（前日）");
    if (utcMs > span.endUtcMs)
        return clock + QStringLiteral("（翌日）");
    return clock;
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
