// Sidereal time from the date, checked against ERFA and the almanac; the calendar
// and tick arithmetic of the clock; and the one calculation that the window and the
// command line share, with the object's next transit.
#include <cmath>

#include <QtTest>

#include <erfa.h>

#include "core/angletext.h"
#include "core/night.h"
#include "core/observation.h"
#include "core/observingday.h"
#include "core/place.h"
#include "core/skycache.h"
#include "skytest.h"
#include "core/sidereal.h"
#include "core/timevalue.h"

using namespace core;

namespace {

constexpr double msDay = 86'400'000.0;

std::int64_t utcMs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms;
}

// The oracle, from the instant alone: UT1 = UTC, TT = UTC + leap seconds + 32.184 s.
double erfaSiderealDays(std::int64_t ms)
{
    const double days = std::floor(static_cast<double>(ms) / msDay);
    const double fraction = (static_cast<double>(ms) - days * msDay) / msDay;
    int y = 0, mo = 0, d = 0;
    civilFromDays(static_cast<std::int64_t>(days), y, mo, d);
    double leap = 0;
    eraDat(y, mo, d, fraction, &leap);
    const double tt = fraction + (leap + 32.184) / 86400.0;
    const double gast = eraGst06a(2440587.5 + days, fraction, 2440587.5 + days, tt);
    return gast / (2 * M_PI);
}

// Difference of two sidereal times in milliseconds, whole days aside.
double msApart(double a, double b)
{
    double d = std::fmod(a - b, 1.0);
    if (d > 0.5)
        d -= 1.0;
    if (d < -0.5)
        d += 1.0;
    return std::fabs(d) * msDay;
}

QStringList texts(const TimeRowText &f)
{
    return {QString::fromStdString(f.hour), QString::fromStdString(f.minute), QString::fromStdString(f.third)};
}

} // namespace

class TestObservation : public QObject {
    Q_OBJECT
private slots:
    void lst0FromDate_data();
    void lst0FromDate();
    void lst0Rounding_data();
    void lst0Rounding();
    void lst0RowFollowsTheClocksDate_data();
    void lst0RowFollowsTheClocksDate();
    void observingDay_data();
    void observingDay();
    void steppedRowAfterTheClockWentBack();
    void siderealAgreesWithErfa();
    void calendar_data();
    void calendar();
    void nextTick_data();
    void nextTick();
    void observeAsTheWindowsShow();
    void transit_data();
    void transit();
    void transitOnTheMeridian();
    void catalogueCoordinates_data();
    void catalogueCoordinates();
    void placeTexts();
    void movingObjectTransits_data();
    void movingObjectTransits();
};

void TestObservation::lst0FromDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QStringList>("fields");
    // Almanac: 12h 38m 10.54s.
    QTest::newRow("2017-04-01") << 2017 << 4 << 1 << QStringList{"12", "38", "18"};
    // Meeus, Astronomical Algorithms, example 12.a: apparent 13h 10m 46.1351s.
    QTest::newRow("1987-04-10") << 1987 << 4 << 10 << QStringList{"13", "10", "77"};
    QTest::newRow("2000-01-01") << 2000 << 1 << 1 << QStringList{"06", "39", "86"};
    // Either side of the leap second at the end of 2016: 06h 39m 24.15s, 06h 43m 20.71s.
    QTest::newRow("2016-12-31") << 2016 << 12 << 31 << QStringList{"06", "39", "40"};
    QTest::newRow("2017-01-01") << 2017 << 1 << 1 << QStringList{"06", "43", "35"};
}

void TestObservation::lst0FromDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QStringList, fields);
    QCOMPARE(texts(lst0FieldsOf(apparentSiderealTimeAt0hUT(year, month, day))), fields);
}

void TestObservation::lst0Rounding_data()
{
    QTest::addColumn<double>("seconds"); // of sidereal time
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("rounds down") << 45490.54 << QStringList{"12", "38", "18"};
    QTest::newRow("rounds up") << 45490.9 << QStringList{"12", "38", "18"};
    QTest::newRow("carries into the hour") << 3599.8 << QStringList{"01", "00", "00"};
    QTest::newRow("carries past midnight") << 86399.8 << QStringList{"00", "00", "00"};
    QTest::newRow("zero") << 0.0 << QStringList{"00", "00", "00"};
}

void TestObservation::lst0Rounding()
{
    QFETCH(double, seconds);
    QFETCH(QStringList, fields);
    QCOMPARE(texts(lst0FieldsOf(seconds / 86400.0)), fields);
}

// A clock reading: the instant, the wall-clock date and time there, and the
// standard offset (seconds west of UTC) and summer shift (seconds) in force.
ObservationInput reading(std::int64_t instant, int zoneOffset, int summerShift)
{
    ObservationInput in;
    in.utcMs = instant;
    in.zoneOffset = zoneOffset;
    in.summerShift = summerShift;
    return in;
}

void TestObservation::lst0RowFollowsTheClocksDate_data()
{
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<int>("zoneOffset");
    QTest::addColumn<int>("summerShift");
    QTest::addColumn<QDate>("date"); // the date the clock shows
    // Tokyo at 05:00 on 2 April is 20:00 UT on 1 April; its UT counts from 0h UT of
    // the local date, 2 April.
    QTest::newRow("Tokyo before 09:00") << qint64(utcMs(2017, 4, 1, 20)) << -32400 << 0 << QDate(2017, 4, 2);
    QTest::newRow("Tokyo after 09:00") << qint64(utcMs(2017, 4, 1, 1)) << -32400 << 0 << QDate(2017, 4, 1);
    // New York at 21:00 standard time on 1 April is 02:00 UT on 2 April.
    QTest::newRow("New York late") << qint64(utcMs(2017, 4, 2, 2)) << 18000 << 0 << QDate(2017, 4, 1);
    QTest::newRow("Greenwich") << qint64(utcMs(2017, 4, 1, 23, 59, 59)) << 0 << 0 << QDate(2017, 4, 1);
    // Berlin at 00:30 summer time is 23:30 standard time of the day before; the clock
    // shows the new date, and the almanac formula counts UT from its 0h.
    QTest::newRow("Berlin, first hour of a summer day")
        << qint64(utcMs(2026, 7, 1, 22, 30)) << -3600 << 3600 << QDate(2026, 7, 2);
    QTest::newRow("Berlin, last hour of a summer day")
        << qint64(utcMs(2026, 7, 1, 21, 30)) << -3600 << 3600 << QDate(2026, 7, 1);
    // Before 1970 the day number is negative and rounds down.
    QTest::newRow("New York on the last evening of 1969")
        << qint64(utcMs(1970, 1, 1, 1)) << 18000 << 0 << QDate(1969, 12, 31);
    QTest::newRow("Tokyo in 1969") << qint64(utcMs(1969, 7, 20, 20, 17)) << -32400 << 0 << QDate(1969, 7, 21);
}

void TestObservation::lst0RowFollowsTheClocksDate()
{
    QFETCH(qint64, instant);
    QFETCH(int, zoneOffset);
    QFETCH(int, summerShift);
    QFETCH(QDate, date);
    ObservationInput in = reading(instant, zoneOffset, summerShift);
    QCOMPARE(clockDay(in), daysFromCivil(date.year(), date.month(), date.day()));
    // The clock: standard time of day counted from the midnight of that date (below 0
    // in the first hour of a summer day); with the offset, the UT of that date.
    const std::int64_t midnightUt = daysFromCivil(date.year(), date.month(), date.day()) * 86'400'000;
    QCOMPARE(clockValue(in), timeValue(0, 0, 0, instant - std::int64_t{zoneOffset} * 1000 - midnightUt));
    in.options.lst0FromDate = true;
    QCOMPARE(texts(observe(in).lst0Fields),
             texts(lst0FieldsOf(apparentSiderealTimeAt0hUT(date.year(), date.month(), date.day()))));
    // Taken back to the typed row, that LST(0) gives the date's sidereal time.
    const ObservationResult fromDate = observe(in);
    in.options.lst0FromDate = false;
    in.lst0 = readLst0Row(fromDate.lst0Fields);
    const double apart = msApart(observe(in).hourAngle.lstValue, fromDate.hourAngle.lstValue);
    QVERIFY2(apart < 2000, qPrintable(QStringLiteral("typed and from the date %1 ms apart").arg(apart)));
}

void TestObservation::observingDay_data()
{
    // Ticks on dates (days from the first), with the options, and what each does.
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<bool>("autoStep");
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<QList<int>>("steps");    // per tick
    QTest::addColumn<QList<int>>("beeps");    // per tick
    QTest::addColumn<QList<int>>("shown");    // the date label after each tick
    QTest::addColumn<QList<int>>("lst0Day");  // the day UT counts from after each tick
    QTest::addColumn<QList<int>>("refills");  // from the date: the row refilled

    QTest::newRow("midnight, stepping") << QList<int>{0, 1, 1} << true << false << QList<int>{0, 1, 0}
                                        << QList<int>{0, 1, 0} << QList<int>{0, 1, 1} << QList<int>{0, 1, 1}
                                        << QList<int>{0, 0, 0};
    QTest::newRow("midnight, not stepping") << QList<int>{0, 1} << false << false << QList<int>{0, 0}
                                            << QList<int>{0, 1} << QList<int>{0, 1} << QList<int>{0, 1}
                                            << QList<int>{0, 0};
    QTest::newRow("clock set back and forward again")
        << QList<int>{1, 0, 1, 2} << true << false << QList<int>{1, 0, 0, 1} << QList<int>{1, 0, 0, 1}
        << QList<int>{1, 0, 1, 2} << QList<int>{1, 1, 1, 2} << QList<int>{0, 0, 0, 0};
    QTest::newRow("asleep over three midnights") << QList<int>{3} << true << false << QList<int>{3} << QList<int>{1}
                                                 << QList<int>{3} << QList<int>{3} << QList<int>{0};
    QTest::newRow("from the date, both ways") << QList<int>{0, 1, 0, 1} << true << true << QList<int>{0, 0, 0, 0}
                                              << QList<int>{0, 0, 0, 0} << QList<int>{0, 1, 0, 1}
                                              << QList<int>{0, 1, 0, 1} << QList<int>{0, 1, 1, 1};
}

void TestObservation::observingDay()
{
    QFETCH(QList<int>, days);
    QFETCH(bool, autoStep);
    QFETCH(bool, fromDate);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, beeps);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, lst0Day);
    QFETCH(QList<int>, refills);
    const std::int64_t first = daysFromCivil(2026, 12, 15);
    ObservingDay d(first);
    for (int i = 0; i < days.size(); ++i) {
        const std::int64_t day = first + days[i];
        const ObservingDay::Tick t = d.tick(day, autoStep, fromDate);
        const QString at = QStringLiteral("tick %1 on day %2").arg(i).arg(days[i]);
        QVERIFY2(t.steps == steps[i], qPrintable(at + QStringLiteral(": %1 steps").arg(t.steps)));
        QVERIFY2(int(t.newDate) == beeps[i], qPrintable(at + ": beep"));
        QVERIFY2(d.shownDay() == first + shown[i], qPrintable(at + ": shown date"));
        QVERIFY2(d.lst0Day(day, autoStep) == first + lst0Day[i],
                 qPrintable(at + QStringLiteral(": UT from day %1").arg(d.lst0Day(day, autoStep) - first)));
        QVERIFY2(int(t.refill) == refills[i], qPrintable(at + ": refill"));
    }
}

void TestObservation::steppedRowAfterTheClockWentBack()
{
    // Japan, LST(0) typed on 15 December and stepped at midnight, then the clock set
    // back over midnight to 23:59: the stepped row belongs to the 16th, and UT counts
    // from it. Only the step's rounding to whole seconds may part the two.
    ObservationInput in;
    in.site.longitudeDeg = 135.15;
    in.zoneOffset = -32400;
    in.utcMs = utcMs(2026, 12, 15, 14, 59);
    in.lst0 = readLst0Row({"06", "40", "50"});
    in.options.lst0AutoStep = true;
    in.lst0Day = daysFromCivil(2026, 12, 15);
    const ObservationResult before = observe(in);
    QCOMPARE(before.hourAngle.lstText, std::string("06h 42m 33s"));
    in.lst0 = readLst0Row(advanceLst0(before.lst0));
    in.lst0Day = daysFromCivil(2026, 12, 16);
    const ObservationResult after = observe(in);
    const double apart = msApart(after.hourAngle.lstValue, before.hourAngle.lstValue);
    QVERIFY2(apart < 1000, qPrintable(QStringLiteral("%1 ms apart: %2").arg(apart).arg(after.hourAngle.lstText.c_str())));
}

void TestObservation::siderealAgreesWithErfa()
{
    // From 1900 to 2100, at all times of day, with the leap-second day of 2016 and
    // midnight UT in it; the row, clock and zone must play no part.
    std::vector<std::int64_t> instants;
    for (std::int64_t t = utcMs(1900, 1, 1, 0, 0, 0, 1); t < utcMs(2100, 12, 31); t += std::int64_t{86'400'000} * 37 + 4'567'891)
        instants.push_back(t);
    for (int s = -3; s <= 3; ++s)
        instants.push_back(utcMs(2017, 1, 1) + s * 1000 + 500);
    for (double longitude : {135.15, -73.98, 0.0}) {
        for (const std::int64_t t : instants) {
            HourAngleInput in;
            in.utcMs = t;
            in.lst0FromDate = true;
            in.longitude = longitude;
            in.zoneOffset = 12345;
            in.clock = 0.3;
            in.lst0.hour = 7;
            const double expected = erfaSiderealDays(t) + longitude / 360.0;
            const double lst = calculateHourAngle(in).lstValue;
            QVERIFY2(msApart(lst, expected) < 1.0,
                     qPrintable(QStringLiteral("%1 ms UTC, longitude %2: %3 ms apart")
                                    .arg(t)
                                    .arg(longitude)
                                    .arg(msApart(lst, expected))));
            QVERIFY(msApart(apparentSiderealTime(t), erfaSiderealDays(t)) < 1.0);
        }
    }
}

void TestObservation::calendar_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("dates");
    QTest::newRow("next day") << 20261215 << 20261216 << 1;
    QTest::newRow("end of month") << 20261130 << 20261201 << 1;
    QTest::newRow("end of year") << 20261231 << 20270101 << 1;
    QTest::newRow("leap day") << 20240228 << 20240301 << 2;
    QTest::newRow("three midnights") << 20261215 << 20261218 << 3;
    QTest::newRow("backwards") << 20261216 << 20261215 << -1;
}

void TestObservation::calendar()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, dates);
    QCOMPARE(daysFromCivil(to / 10000, to / 100 % 100, to % 100) - daysFromCivil(from / 10000, from / 100 % 100, from % 100),
             std::int64_t(dates));
    int y = 0, m = 0, d = 0;
    civilFromDays(daysFromCivil(to / 10000, to / 100 % 100, to % 100), y, m, d);
    QCOMPARE(y * 10000 + m * 100 + d, to);
}

void TestObservation::nextTick_data()
{
    QTest::addColumn<int>("msec");
    QTest::addColumn<int>("delay");
    QTest::newRow("on the second") << 0 << 1010;
    QTest::newRow("mid-second") << 500 << 510;
    QTest::newRow("just before the next") << 998 << 12;
}

void TestObservation::nextTick()
{
    QFETCH(int, msec);
    QFETCH(int, delay);
    QCOMPARE(msToNextTick(msec), delay);
}

void TestObservation::observeAsTheWindowsShow()
{
    // The worked example: Tokyo, 135.15 E, 21:00:00, LST(0) 06 40 50, RA 05 35 30,
    // declination +20 00 at 34.26 N.
    ObservationInput in;
    skytest::typeRows(in, {"06", "40", "50"}, skytest::objectRows({"05", "35", "30"}, false, "20", "00"));
    in.zoneOffset = -32400;
    in.utcMs = utcMs(2026, 12, 16, 12);
    const ObservationResult r = observe(in);
    QCOMPARE(r.hourAngle.lstText, std::string("03h 43m 04s"));
    QCOMPARE(r.hourAngle.haText, std::string("22h 07m 46s"));
    QCOMPARE(r.hourAngle.ha2Text, std::string("10h 07m 46s"));
    const AltAzResult a = altAz(in.site.latitudeDeg, r.hourAngle.hourAngleValue, 20.0);
    QCOMPARE(r.altAz.altitudeText, a.altitudeText);
    QCOMPARE(r.altAz.azimuthText, a.azimuthText);
    QCOMPARE(texts(r.lst0Fields), (QStringList{"06", "40", "50"}));

    // Bad fields are reported as cleared, and the row shows them empty.
    const RowsRead badRows = readRows({"24", "40", "x"}, skytest::objectRows({"05", "35", "30"}, false, "90", "00"), false);
    in.lst0 = badRows.lst0;
    in.target = badRows.target;
    const ObservationResult bad = observe(in);
    QVERIFY(bad.lst0.clearHour && !bad.lst0.clearMinute && bad.lst0.clearThird && badRows.shown.decDegrees.empty());
    QCOMPARE(texts(bad.lst0Fields), (QStringList{"", "40", ""}));
    QCOMPARE(badRows.target.decDeg, 0.0);

    // From the date, the row shows that date's LST(0) whatever was typed.
    in.options.lst0FromDate = true;
    in.utcMs = utcMs(2017, 4, 1, 12);
    QCOMPARE(texts(observe(in).lst0Fields), (QStringList{"12", "38", "18"}));
}

void TestObservation::transit_data()
{
    // Every path to a local sidereal time and a place: LST(0) typed or from the date,
    // the rows as typed or J2000, a linked body, with a cache of the sky and without.
    // Tokyo from the noon that starts the night of 2026-12-16; the rows of M42 and
    // three more right ascensions, the typed LST(0) the almanac's for the day.
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<bool>("j2000");
    QTest::addColumn<int>("body"); // -1: none
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QStringList>("ra");
    QTest::addColumn<qint64>("expected"); // 0: not known beforehand
    // ERFA's apparent sidereal time with the rows taken as the place of the date.
    const struct {
        QStringList ra;
        qint64 transit;
    } rows[] = {{{"05", "35", "17"}, utcMs(2026, 12, 16, 14, 35, 4)},
                {{"20", "00", "00"}, utcMs(2026, 12, 16, 5, 1, 29)},
                {{"09", "00", "00"}, utcMs(2026, 12, 16, 17, 59, 21)},
                {{"12", "00", "00"}, utcMs(2026, 12, 16, 20, 58, 51)}};
    for (const bool fromDate : {false, true})
        for (const bool j2000 : {false, true})
            for (const bool cached : {false, true})
                for (const auto &row : rows)
                    QTest::addRow("%s%s%s, RA %sh", fromDate ? "from the date" : "typed", j2000 ? ", J2000" : "",
                                  cached ? ", cached" : "", qPrintable(row.ra[0]))
                        << fromDate << j2000 << -1 << cached << row.ra
                        << (fromDate && !j2000 ? row.transit : qint64(0));
    for (const Body body : {Body::Moon, Body::Jupiter})
        for (const bool fromDate : {false, true})
            for (const bool cached : {false, true})
                QTest::addRow("%s, %s%s", body == Body::Moon ? "Moon" : "Jupiter",
                              fromDate ? "from the date" : "typed", cached ? ", cached" : "")
                    << fromDate << false << int(body) << cached << QStringList{"00", "00", "00"} << qint64(0);
}

void TestObservation::transit()
{
    QFETCH(bool, fromDate);
    QFETCH(bool, j2000);
    QFETCH(int, body);
    QFETCH(bool, cached);
    QFETCH(QStringList, ra);
    QFETCH(qint64, expected);
    const std::int64_t start = utcMs(2026, 12, 16, 3);
    SkyCache sky;
    ObservationInput in;
    skytest::typeRows(in, lst0FieldsForDay(daysFromCivil(2026, 12, 16)),
                      skytest::objectRows({ra[0].toStdString(), ra[1].toStdString(), ra[2].toStdString()}, true, "05", "23"),
                      j2000);
    in.options.lst0AutoStep = true; // past midnight the row steps on, as the window's would
    in.site = {139.77, 35.68};
    in.zoneOffset = -32400;
    in.utcMs = start;
    in.options.lst0FromDate = fromDate;
    if (body >= 0)
        in.target = Target::of(static_cast<Body>(body));
    in.sky = cached ? &sky : nullptr;
    const Transit transit = nextTransit(in, observe(in));
    QVERIFY(transit.utcMs > start && transit.utcMs < start + 25 * 3'600'000);
    // At that instant, the one calculation as every window and --print take it finds the
    // object on the meridian, to the second of the transit's rounding.
    const ObservationResult at = observe(inputAt(in, transit.utcMs));
    const double off = msApart(at.hourAngle.hourAngleValue, 0.0);
    QVERIFY2(off <= 1000.0, qPrintable(QStringLiteral("%1 ms of hour angle at the transit").arg(off)));
    if (expected != 0)
        QVERIFY2(std::llabs(transit.utcMs - expected) <= 1000,
                 qPrintable(QStringLiteral("transit %1 s from ERFA's").arg((transit.utcMs - expected) / 1000.0)));
    // The night from that noon finds the same transit.
    const Night night = computeNight(in, start, start + 86'400'000);
    QVERIFY(night.transit);
    QCOMPARE(night.transit->utcMs, transit.utcMs);
    // On the meridian the altitude is 90 - |latitude - declination|.
    if (body < 0 && !j2000)
        QCOMPARE(transit.altAz.altitudeText, degreeText(90.0 - (35.68 + 5.0 + 23.0 / 60.0)));
}

void TestObservation::transitOnTheMeridian()
{
    // Right ascension equal to the local sidereal time: the transit is now.
    ObservationInput in;
    skytest::typeRows(in, {"00", "00", "00"}, skytest::objectRows({"00", "00", "00"}, false, "00", "00"));
    in.site.longitudeDeg = 0;
    in.zoneOffset = 0;
    in.utcMs = utcMs(2026, 12, 16, 0, 0, 0, 400);
    const ObservationResult r = observe(in);
    QCOMPARE(r.hourAngle.haText, std::string("00h 00m 00s"));
    QCOMPARE(nextTransit(in, r).utcMs, utcMs(2026, 12, 16));
    QCOMPARE(nextTransit(in, r).altAz.altitudeText, r.altAz.altitudeText);
}

void TestObservation::catalogueCoordinates_data()
{
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<bool>("cached");
    QTest::newRow("almanac formula") << false << false;
    QTest::newRow("almanac formula, cached") << false << true;
    QTest::newRow("from the date") << true << false;
    QTest::newRow("from the date, cached") << true << true;
}

void TestObservation::catalogueCoordinates()
{
    // With J2000 on, the rows are taken to the apparent place of the date at the
    // calculation's instant: the hour angle is the local sidereal time in force less
    // ERFA's apparent right ascension (CIRS less the equation of the origins), the
    // altitude uses ERFA's apparent declination. 1900 to 2100, declinations from -89
    // to +89; the cache gives the same within the millisecond.
    QFETCH(bool, fromDate);
    QFETCH(bool, cached);
    SkyCache sky;
    int cases = 0;
    for (std::int64_t t = utcMs(1900, 1, 1, 5); t < utcMs(2100, 12, 31); t += std::int64_t{86'400'000} * 4321 + 3'333'333) {
        for (const int dec : {-89, -60, -5, 0, 33, 75, 89}) {
            const ObjectRows rows = skytest::objectRows({"14", "15", "39"}, dec < 0, std::to_string(std::abs(dec)), "30", true);
            ObservationInput in;
            skytest::typeRows(in, {"06", "40", "50"}, rows, true);
            in.utcMs = t;
            in.zoneOffset = -32400;
            in.options.lst0FromDate = fromDate;
            in.options.refraction = true;
            in.sky = cached ? &sky : nullptr;
            const ObservationResult r = observe(in);

            ObservationInput typed = in;
            skytest::typeRows(typed, {"06", "40", "50"}, rows, false);
            typed.options.refraction = false;
            typed.sky = nullptr;
            const double lst = observe(typed).hourAngle.lstValue;
            const double decRad = (std::abs(dec) + 0.5) * (dec < 0 ? -1 : 1) * M_PI / 180.0;
            const double raRad = (14 * 3600 + 15 * 60 + 39) / 86400.0 * 2 * M_PI;
            double ri = 0, di = 0, eoAtci = 0;
            const skytest::Scales sc = skytest::scales(t);
            eraAtci13(raRad, decRad, 0, 0, 0, 0, sc.jd0, sc.tt, &ri, &di, &eoAtci);
            const double apparentRa = ri - eraEo06a(sc.jd0, sc.tt);
            const double ha = msApart(r.hourAngle.hourAngleValue, lst - apparentRa / (2 * M_PI));
            const double decApart = std::fabs(r.place.dec - di) * 206264.806;
            const double geometric = altAz(in.site.latitudeDeg, r.hourAngle.hourAngleValue, di * 180.0 / M_PI).altitude;
            QVERIFY2(ha < 1.0 && decApart < 0.01 && std::fabs(r.altitude - geometric - refraction(geometric)) < 1e-6,
                     qPrintable(QStringLiteral("%1 ms UTC, declination %2: hour angle %3 ms, declination %4\" apart")
                                    .arg(t)
                                    .arg(dec)
                                    .arg(ha)
                                    .arg(decApart)));
            // The cross-check keeps the geometric values.
            QVERIFY(std::fabs(r.altAz.altitude - geometric) < 1e-5);
            ++cases;
        }
    }
    QVERIFY(cases > 100);
}

void TestObservation::placeTexts()
{
    // M42 at J2000 05h 35m 17.3s -05 23 28, on 2026-12-16 at 12h UT.
    const CatalogPlace m42 = catalogPlace((5 + 35 / 60.0 + 17.3 / 3600) * 15 * M_PI / 180,
                                          -(5 + 23 / 60.0 + 28 / 3600.0) * M_PI / 180, 0, 0, 0, 0);
    const ApparentPlace p = apparentPlace(m42, utcMs(2026, 12, 16, 12));
    QCOMPARE(raText(p.ra) + " " + decText(p.dec), std::string("05h 36m 38.8s −05°22′23″"));
    QCOMPARE(decText(0.0), std::string("+00°00′00″"));
    QCOMPARE(raText(2 * M_PI - 1e-9), std::string("00h 00m 00.0s"));
    // The rows' precision: hundredths of a minute, or seconds; whole minutes of arc.
    const ObjectRows rows = rowTextsOf(p.ra, p.dec, false);
    QCOMPARE((QStringList{QString::fromStdString(rows.ra.hour), QString::fromStdString(rows.ra.minute),
                          QString::fromStdString(rows.ra.third), QString::fromStdString(rows.decDegrees),
                          QString::fromStdString(rows.decMinutes)}),
             (QStringList{"05", "36", "65", "05", "22"}));
    QVERIFY(rows.decMinus);
    QCOMPARE(rowTextsOf(p.ra, p.dec, true).ra.third, std::string("39"));
    QCOMPARE(rowTextsOf(0.0, 89.999 * M_PI / 180, false).decDegrees, std::string("89"));
}

void TestObservation::movingObjectTransits_data()
{
    QTest::addColumn<int>("body");
    QTest::newRow("Moon") << int(Body::Moon);
    QTest::newRow("Jupiter") << int(Body::Jupiter);
}

void TestObservation::movingObjectTransits()
{
    // A moving object's transit: at the instant found, its own hour angle is 0.
    QFETCH(int, body);
    ObservationInput in;
    in.utcMs = utcMs(2026, 12, 16, 12);
    in.zoneOffset = -32400;
    in.options.lst0FromDate = true;
    in.target = targetOf(LinkedObject{"x", {}, static_cast<Body>(body)});
    const ObservationResult r = observe(in);
    QVERIFY(usesApparentPlace(in));
    const Transit t = nextTransit(in, r);
    QVERIFY(t.utcMs > in.utcMs && t.utcMs < in.utcMs + 26 * 3'600'000);
    ObservationInput at = in;
    at.utcMs = t.utcMs;
    const double off = msApart(observe(at).hourAngle.hourAngleValue, 0.0);
    QVERIFY2(off < 1100.0, qPrintable(QStringLiteral("%1 ms of hour angle at the transit").arg(off)));
}

QTEST_GUILESS_MAIN(TestObservation)
#include "test_observation.moc"
