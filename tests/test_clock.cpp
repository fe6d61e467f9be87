// The clock and the time zone as the calculation takes them: whatever TZ holds, the
// standard time of day and the offset it comes with give UT, as the C library read
// the clock; and local civil times name the instants they should.
#include <ctime>

#include <QtTest>

#include "core/timevalue.h"
#include "platform/clock.h"

namespace {

// Sets TZ for the life of the object.
class Zone {
public:
    explicit Zone(const QByteArray &tz) : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~Zone()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_wasSet;
    QByteArray m_saved;
};

// The library's own offset east of UTC for the instant.
long libraryOffset(std::int64_t utcMs)
{
    const std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void standardTimeGivesUt_data();
    void standardTimeGivesUt();
    void localInstants_data();
    void localInstants();
    void nightTexts_data();
    void nightTexts();
};

void TestClock::standardTimeGivesUt_data()
{
    QTest::addColumn<QByteArray>("tz");
    // Fields out of range are held by the library: 9:75 is 9:59, 25 hours are 24.
    for (const char *tz : {"JST-9", "JST-9:75", "JST-25", "JST-9:30:99", "JST-99999", "JST-9:-5", "JST-9: 30",
                           "JST-65561", "EST5", "IST-5:30", "NPT-5:45", "NST3:30NDT", "EST5EDT",
                           "CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns",
                           "ABC-9,", "ABC-9DEF,J400,J500", "Nowhere/Else", ""})
        QTest::newRow(tz) << QByteArray(tz);
}

void TestClock::standardTimeGivesUt()
{
    QFETCH(QByteArray, tz);
    Zone zone(tz);
    // Midwinter and midsummer, by day and by night.
    for (const std::int64_t utcMs : {std::int64_t{1767225600000} + 3 * 3600000, std::int64_t{1782864000000} + 22 * 3600000,
                                     std::int64_t{1782864000000} + 11 * 3600000}) {
        const platform::LocalReading r = platform::readingAt(utcMs);
        const std::int64_t midnight = core::daysFromCivil(r.year, r.month, r.day) * core::msPerDay;
        const double ut = platform::standardTimeValue(r) + r.zoneOffset / 86400.0;
        const double apart = std::fabs(static_cast<double>(midnight) + ut * core::msPerDay - static_cast<double>(utcMs));
        QVERIFY2(apart < 1.0, qPrintable(QStringLiteral("%1 ms UTC: UT off by %2 ms (offset %3)")
                                             .arg(utcMs)
                                             .arg(apart)
                                             .arg(r.zoneOffset)));
        // The wall clock's offset is the library's, summer time included.
        QCOMPARE(long(r.utcOffsetEast), libraryOffset(utcMs));
        QCOMPARE(long(-r.zoneOffset + r.dstShift), libraryOffset(utcMs));
    }
}

void TestClock::localInstants_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QList<int>>("local"); // year, month, day, hour, minute, second
    QTest::addColumn<qint64>("utcMs");     // -1: no such local time
    // mktime's -1 for an error is also the second before 1970 in UTC.
    QTest::newRow("last second of 1969, UTC") << QByteArray("UTC0") << QList<int>{1969, 12, 31, 23, 59, 59}
                                              << qint64(-1000);
    QTest::newRow("1969 in Japan") << QByteArray("JST-9") << QList<int>{1970, 1, 1, 8, 59, 59} << qint64(-1000);
    QTest::newRow("31 February") << QByteArray("UTC0") << QList<int>{2026, 2, 31, 12, 0, 0} << qint64(-1);
    // The hour that summer time repeats as it ends: its first occurrence, still in
    // summer time, in every zone (the C library takes the second in some).
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return qint64((core::daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000);
    };
    QTest::newRow("Berlin, 02:30 twice") << QByteArray("Europe/Berlin") << QList<int>{2026, 10, 25, 2, 30, 0}
                                         << utc(2026, 10, 25, 0, 30, 0);
    QTest::newRow("Berlin, the last second of summer time")
        << QByteArray("Europe/Berlin") << QList<int>{2026, 10, 25, 2, 59, 59} << utc(2026, 10, 25, 0, 59, 59);
    QTest::newRow("Berlin, 03:00 once") << QByteArray("Europe/Berlin") << QList<int>{2026, 10, 25, 3, 0, 0}
                                        << utc(2026, 10, 25, 2, 0, 0);
    QTest::newRow("London, 01:30 twice") << QByteArray("Europe/London") << QList<int>{2026, 10, 25, 1, 30, 0}
                                         << utc(2026, 10, 25, 0, 30, 0);
    QTest::newRow("New York, 01:30 twice") << QByteArray("America/New_York") << QList<int>{2026, 11, 1, 1, 30, 0}
                                           << utc(2026, 11, 1, 5, 30, 0);
    // Chatham's clocks go back from 03:45 to 02:45, Lord Howe's by half an hour.
    QTest::newRow("Chatham, 03:00 twice") << QByteArray("Pacific/Chatham") << QList<int>{2026, 4, 5, 3, 0, 0}
                                          << utc(2026, 4, 4, 13, 15, 0);
    QTest::newRow("Lord Howe, 01:45 twice") << QByteArray("Australia/Lord_Howe") << QList<int>{2026, 4, 5, 1, 45, 0}
                                            << utc(2026, 4, 4, 14, 45, 0);
    QTest::newRow("Lord Howe, 01:29 once") << QByteArray("Australia/Lord_Howe") << QList<int>{2026, 4, 5, 1, 29, 0}
                                           << utc(2026, 4, 4, 14, 29, 0);
    // Troll's clocks go back two hours, from 03:00 to 01:00.
    QTest::newRow("Troll, 01:30 twice") << QByteArray("Antarctica/Troll") << QList<int>{2026, 10, 25, 1, 30, 0}
                                        << utc(2026, 10, 24, 23, 30, 0);
    // A rule of the zone's own: the repeated hour of a POSIX TZ string.
    QTest::newRow("CET-1CEST, 02:30 twice") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3")
                                            << QList<int>{2026, 10, 25, 2, 30, 0} << utc(2026, 10, 25, 0, 30, 0);
}

void TestClock::localInstants()
{
    QFETCH(QByteArray, tz);
    QFETCH(QList<int>, local);
    QFETCH(qint64, utcMs);
    Zone zone(tz);
    const auto instant = platform::instantOfLocal(local[0], local[1], local[2], local[3], local[4], local[5]);
    QCOMPARE(instant.has_value(), utcMs != -1);
    if (instant)
        QCOMPARE(qint64(*instant), utcMs);
}

void TestClock::nightTexts_data()
{
    // A night's events on the local clock: bare within the night, marked with their
    // day outside it, so that a bare "16:35" is never a day off.
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QList<int>>("local"); // year, month, day, hour, minute, second of the event
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("night"); // the title's words for the night
    const QByteArray japan("JST-9");
    QTest::newRow("the evening") << japan << QList<int>{2027, 1, 3, 16, 35, 0} << "16:35" << "2027/01/03（日）の夜";
    QTest::newRow("after midnight") << japan << QList<int>{2027, 1, 4, 4, 10, 0} << "04:10" << "2027/01/03（日）の夜";
    QTest::newRow("to the nearest minute") << japan << QList<int>{2027, 1, 3, 16, 34, 30} << "16:35"
                                           << "2027/01/03（日）の夜";
    QTest::newRow("the night's start") << japan << QList<int>{2027, 1, 3, 12, 0, 0} << "12:00" << "2027/01/03（日）の夜";
    QTest::newRow("its end") << japan << QList<int>{2027, 1, 4, 12, 0, 0} << "12:00" << "2027/01/03（日）の夜";
    QTest::newRow("the evening before") << japan << QList<int>{2027, 1, 2, 16, 35, 0} << "16:35（前日）"
                                        << "2027/01/03（日）の夜";
    QTest::newRow("the morning before the night") << japan << QList<int>{2027, 1, 3, 11, 59, 0} << "11:59（前日）"
                                                  << "2027/01/03（日）の夜";
    QTest::newRow("the afternoon after") << japan << QList<int>{2027, 1, 4, 16, 35, 0} << "16:35（翌日）"
                                         << "2027/01/03（日）の夜";
    // Summer time ends in the night: 25 hours from noon to noon, 02:30 twice.
    QTest::newRow("the repeated hour") << QByteArray("Europe/Berlin") << QList<int>{2026, 10, 25, 2, 30, 0} << "02:30"
                                       << "2026/10/24（土）の夜";
}

void TestClock::nightTexts()
{
    QFETCH(QByteArray, tz);
    QFETCH(QList<int>, local);
    QFETCH(QString, shown);
    QFETCH(QString, night);
    Zone zone(tz);
    const auto event = platform::instantOfLocal(local[0], local[1], local[2], local[3], local[4], local[5]);
    // The night that begins at noon of the date its title names.
    const QStringList date = night.left(10).split('/');
    const auto start = platform::instantOfLocal(date[0].toInt(), date[1].toInt(), date[2].toInt(), 12, 0, 0);
    QVERIFY(event && start);
    const platform::NightSpan span = platform::nightAround(*start + 3'600'000);
    QCOMPARE(span.startUtcMs, *start);
    QCOMPARE(platform::nightDateText(span), night);
    QCOMPARE(platform::nightClockText(*event, span), shown);
}

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
