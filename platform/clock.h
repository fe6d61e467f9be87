#pragma once
// The local clock and the time zone, read in one place so that tests can set the
// time and the zone.
#include <cstdint>
#include <optional>

#include <QString>

namespace platform {

// One reading of the clock: the instant, and everything the program derives from it
// in the zone in force at that instant. A tick reads the clock once and takes the
// date, the time of day and the offset to UT all from the same reading.
struct LocalReading {
    std::int64_t utcMs = 0; // milliseconds since 1970-01-01 00:00 UTC
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int weekday = 0; // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    // Daylight-saving shift in effect, in seconds (0 in zones without one).
    int dstShift = 0;
    // Standard-time offset in seconds west of UTC (local standard time + offset = UT),
    // as timeZoneOffset() gives it.
    int zoneOffset = 0;
    // The wall clock's offset from UTC, seconds east, summer time included: what a
    // time stamp with an offset carries.
    int utcOffsetEast = 0;
};

// The current local date and time with milliseconds.
LocalReading localNow();
// The same reading for any instant.
LocalReading readingAt(std::int64_t utcMs);

// The instant of a local civil (wall-clock) date and time in the zone in force;
// nothing when the fields name no valid date and time. In the hour that summer time
// skips, the time is read as standard time; in the hour it repeats, it is its first
// occurrence, in every zone.
std::optional<std::int64_t> instantOfLocal(int year, int month, int day, int hour, int minute, int second);

// Whether a calendar date exists in the zone in force: a zone that moved across the
// date line skipped one (Pacific/Apia, 2011-12-30).
bool dateExists(int year, int month, int day);

// The night an instant belongs to: from local noon to the next local noon, the one
// ahead from noon on, the one in progress before noon. Either noon may lie 23 or 25
// hours from the other when summer time begins or ends that night, and 48 when the
// zone skipped the date between.
struct NightSpan {
    std::int64_t startUtcMs = 0;
    std::int64_t endUtcMs = 0;
};
NightSpan nightAround(std::int64_t utcMs);

// The night as a window's title names it, by the date of its first noon:
// "2027/01/03（日）の夜".
QString nightDateText(const NightSpan &span);

// An event of a night on the local clock, "hh:mm" to the nearest minute. A bare time
// always lies within the night, so that it is never read a day off: an instant before
// the night's start is "16:35（前日）", one after its end "16:35（翌日）".
QString nightClockText(std::int64_t utcMs, const NightSpan &span);

// Tests pin the clock to an instant (milliseconds since the epoch, UTC); an empty
// value gives the real clock back.
void setFakeClock(std::optional<std::int64_t> utcMs);
void advanceFakeClock(std::int64_t ms);

// Time-zone offset in seconds west of UTC (local time + offset = UT), re-read at
// every call: the standard offset of the zone in force (TZ, else the system's) as
// the C library reads it. Daylight saving is never part of it.
int timeZoneOffset();

// The TZ variable when it is set and the C library cannot read it (a name that is
// neither a zone file nor a rule, or nothing at all), which then computes in UTC;
// nothing when TZ is unset or readable.
std::optional<QString> unreadableZone();

// The date of a reading as days since 1970-01-01: tells one date from the next, and
// which is later.
std::int64_t dayNumber(const LocalReading &r);

// "yyyy/mm/dd(ddd)" with the weekday as one Japanese character.
QString dateText(const LocalReading &r);

// The reading's time of day as a day fraction (wall clock).
double wallTimeValue(const LocalReading &r);
// The same in local standard time: the wall clock less the daylight-saving shift. The
// calculation forms it from the instant itself; the clock's tests check the two agree.
double standardTimeValue(const LocalReading &r);

} // namespace platform
