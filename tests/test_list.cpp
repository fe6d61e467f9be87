// Tonight's observing list without its window: each object's night (and its spans over a
// garden's own horizon) against the night chart's, the list's order, what the transit
// and limit columns say, places typed in a list file, and the file itself, read and
// written with its comments and the lines it could not read kept, through the list the
// windows share.
#include <cmath>
#include <optional>

#include <QtTest>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/night.h"
#include "core/observinglist.h"
#include "core/pointing.h"
#include "core/sidereal.h"
#include "core/skycache.h"
#include "model/observinglist.h"
#include "platform/inifile.h"
#include "skytest.h"
#include "storage/catalogdata.h"
#include "storage/listfile.h"
#include "testfiles.h"

using namespace core;
using namespace skytest;

namespace {

// The observation at a point and an instant, with the LST from the date, or a typed
// LST(0) row holding that date's value and stepping on.
ObservationInput observationAt(const Point &p, std::int64_t at, bool typedLst0 = false)
{
    // The input is built in a fixed order: site and zone first, then the instant through inputAt,
    // since clockDay below works on the input as filled so far.
    ObservationInput in;
    in.site = {p.lon, p.lat};
    // Point counts its zone positive to the east and the input the other way, so the sign turns
    // here. Without it the local day would fall on the wrong side of UTC.
    in.zoneOffset = -p.zoneEast;
    in = inputAt(in, at);
    in.options.lst0FromDate = !typedLst0;
    if (typedLst0) {
        // The typed row gets the LST(0) that belongs to this very day, and lst0Day records the day
        // it holds for. With lst0AutoStep on, the calculation can then move the row on from there,
        // so both ways of giving the LST should lead to the same night.
        const std::int64_t day = clockDay(in);
        in.lst0 = readLst0Row(lst0FieldsForDay(day));
        in.options.lst0AutoStep = true;
        in.lst0Day = day;
    }
    return in;
}

const CatalogObject &catalogObject(const char *name)
{
    // match also takes other spellings: "alpha Cen" finds the object named Rigil Kentaurus. A name
    // it cannot find ends the whole run through qFatal, so a slip in a test's data cannot pass as
    // an empty object.
    const CatalogObject *o = storage::builtInCatalog().match(name).object;
    if (!o)
        qFatal("%s is not in the catalogue", name);
    return *o;
}

LinkedObject linked(const char *name)
{
    const CatalogObject &o = catalogObject(name);
    return LinkedObject{o.name, o.place, o.body};
}

QString stamp(const std::optional<std::int64_t> &t)
{
    // For failure messages, always in UTC whatever the place's zone. The month and day are shown
    // because a night from noon to noon covers two dates.
    return t ? QDateTime::fromMSecsSinceEpoch(*t, Qt::UTC).toString("MM-dd hh:mm:ss") : QString("none");
}

// Two events agree when both are missing, or within two seconds: each is found to
// within a second of its crossing.
bool near(const std::optional<std::int64_t> &a, const std::optional<std::int64_t> &b)
{
    // The order of the checks matters: once both have a value or both have none, an empty a means
    // that b is empty too, and neither is read without a value.
    return a.has_value() == b.has_value() && (!a || std::llabs(*a - *b) <= 2000);
}

// A night for the pure rules: events in minutes from its start.
Tonight night(std::optional<int> transitMinute, bool neverRises = false, bool daylight = false)
{
    // The night starts at 0, so a transit at minute 300 has utcMs 18,000,000. Rise and set stay
    // empty and no text is filled in: just the fields named here count for the ordering and the
    // remarks.
    Tonight t;
    t.startUtcMs = 0;
    t.endUtcMs = 24 * msPerHour;
    if (transitMinute) {
        t.transit = Transit();
        t.transit->utcMs = std::int64_t{*transitMinute} * 60'000;
    }
    t.neverRises = neverRises;
    t.transitInDaylight = daylight;
    return t;
}

QByteArray lines(std::initializer_list<const char *> l)
{
    // Each line gets its line end, the last one too, which is how the list writes its file, so the
    // result can be compared with the bytes on disk.
    QByteArray b;
    for (const char *s : l)
        b += QByteArray(s) + '\n';
    return b;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// fills a table, and the slot of the same name without the ending runs once for each row, fetching
// the columns by name with QFETCH.
class TestList : public QObject {
    Q_OBJECT
private slots:
    void tonightAgreesWithTheNightChart_data();
    void tonightAgreesWithTheNightChart();
    void transitOrderOfAList();
    void transitOrder_data();
    void transitOrder();
    void transitAndCrossingTexts_data();
    void transitAndCrossingTexts();
    void limit_data();
    void limit();
    void limitInstantIsOnTheLimit_data();
    void limitInstantIsOnTheLimit();
    void placeTexts_data();
    void placeTexts();
    void placeOfTheDateBackToJ2000_data();
    void placeOfTheDateBackToJ2000();
    void fileLines_data();
    void fileLines();
    void roundTripKeepsCommentsAndUnreadLines();
    void typedNamesSurviveTheFile();
    void oneOfEachObject();
    void fileProblems();
    void ownFileRefusedKeepsItApart();
    void refusedWriteKeepsTheFile();
};

void TestList::tonightAgreesWithTheNightChart_data()
{
    QTest::addColumn<QString>("object"); // as a line of a list file
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<int>("zoneEast");
    QTest::addColumn<qint64>("noon");
    QTest::addColumn<bool>("typedLst0");
    QTest::addColumn<bool>("refraction");
    QTest::addColumn<bool>("daylight"); // the Sun is up at the transit
    // Below the horizon for less than an hour around its lower culmination, between
    // two whole hours: it sets, then rises again.
    QTest::addColumn<bool>("dipsBriefly");
    // A night here runs from one local noon to the next, so the noon belongs to the place: the
    // rows for La Silla and Tromsø work out their own instead of using this one.
    const qint64 december = localNoon(2026, 12, 16, tokyo);
    auto row = [](const char *name, const char *object, const Point &p, qint64 noon, bool typed, bool refraction,
                  bool daylight, bool dipsBriefly = false) {
        QTest::newRow(name) << QString(object) << p.lon << p.lat << p.zoneEast << noon << typed << refraction
                            << daylight << dipsBriefly;
    };
    row("M42 from Tokyo", "M42", tokyo, december, false, false, false);
    row("M42, a typed LST(0) row, refraction", "M42", tokyo, december, true, true, false);
    row("Polaris: circumpolar", "Polaris", tokyo, december, false, false, false);
    row("Vega: transit in daylight", "Vega", tokyo, december, false, false, true);
    row("Canopus low in the south", "Canopus", tokyo, december, false, false, false);
    // Up for some twenty minutes around its transit at 00:30, between two whole hours.
    row("a place above the horizon for minutes", "Graze\t06 30 00\t-54 50 00", tokyo, december, false, false,
        false);
    // Some 0.1 deg under the horizon at its lower culmination near 00:30, for twenty
    // minutes either side; it culminates above in daylight.
    row("a place grazing the horizon at its lower culmination", "Low graze\t18 24 00\t+53 39 00", tokyo, december,
        false, false, true, true);
    // The graze is only some 0.1 deg deep, so refraction and the typed LST(0) could each shift its
    // crossings. The list and the chart must still find the same short dip.
    row("the same, a typed LST(0) row, refraction", "Low graze\t18 24 00\t+53 39 00", tokyo, december, true, true,
        true, true);
    row("Jupiter", "木星", tokyo, december, false, false, false);
    row("the Moon", "月", tokyo, december, false, false, false);
    row("Sirius from La Silla", "Sirius", laSilla, localNoon(2026, 12, 16, laSilla), false, false, false);
    // At midsummer the Sun does not set in Tromsø, so the transit is in daylight although there is
    // no sunset to compare it with. The later check against sunset and sunrise is skipped for such
    // a night, and the daylight column alone tells the answer.
    row("Fomalhaut never rises in Tromsø at midsummer", "Fomalhaut", tromso, localNoon(2026, 6, 21, tromso), false,
        false, true);
    row("Polaris in Tromsø at midsummer", "Polaris", tromso, localNoon(2026, 6, 21, tromso), false, false, true);
}

void TestList::tonightAgreesWithTheNightChart()
{
    QFETCH(QString, object);
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(int, zoneEast);
    QFETCH(qint64, noon);
    QFETCH(bool, typedLst0);
    QFETCH(bool, refraction);
    QFETCH(bool, daylight);
    QFETCH(bool, dipsBriefly);
    // Nine hours after noon is 21:00 local time. The observation's own instant differs from the
    // night's bounds on purpose: the night is given by noon and end, not by the time at which it
    // is asked for.
    ObservationInput observation = observationAt({lon, lat, zoneEast}, noon + 9 * msPerHour, typedLst0);
    observation.options.refraction = refraction;
    // A catalogue name, or a place typed as a list file holds it.
    const storage::ListRead read = storage::parseList(object.toUtf8(), storage::builtInCatalog());
    QVERIFY(read.lines.size() == 1 && read.lines[0].item);
    const ObservationInput in = listInput(observation, read.lines[0].item->object());
    const std::int64_t end = noon + 24 * msPerHour;
    // Both calls get the same input and the same bounds. The chart's night is the reference for
    // the list's, which comes from a separate function.
    const Tonight t = tonightOf(in, noon, end);
    const Night n = computeNight(in, noon, end);

    // Crossings and transits are different types. These two lambdas reduce them to bare instants,
    // keeping a missing one missing, so that near and stamp can take either.
    const auto when = [](const std::optional<HorizonCrossing> &c) {
        return c ? std::optional<std::int64_t>(c->utcMs) : std::nullopt;
    };
    const auto transit = [](const std::optional<Transit> &c) {
        return c ? std::optional<std::int64_t>(c->utcMs) : std::nullopt;
    };
    QVERIFY2(near(when(t.rise), when(n.rise)) && near(when(t.set), when(n.set)) && near(transit(t.transit), transit(n.transit)),
             qPrintable(QString("list: rise %1, transit %2, set %3; chart: %4, %5, %6")
                            .arg(stamp(when(t.rise)), stamp(transit(t.transit)), stamp(when(t.set)), stamp(when(n.rise)),
                                 stamp(transit(n.transit)), stamp(when(n.set)))));
    QCOMPARE(t.circumpolar, n.circumpolar);
    QCOMPARE(t.neverRises, n.neverRises);
    QCOMPARE(t.transitInDaylight, daylight);
    // The list must always be able to fill its cells: a night without a rise or a set has to say
    // why, by being circumpolar or never rising.
    QVERIFY2(t.rise || t.set || t.circumpolar || t.neverRises, "neither an event nor a reason");
    // This checks the chart's values, which the list's have just been matched to. It proves that
    // the row's place really sets and rises again within an hour, so the case cannot quietly turn
    // into an ordinary one if the place or date is changed.
    if (dipsBriefly)
        QVERIFY2(n.set && n.rise && n.set->utcMs < n.rise->utcMs && n.rise->utcMs - n.set->utcMs < msPerHour,
                 qPrintable(QString("chart: set %1, rise %2").arg(stamp(when(n.set)), stamp(when(n.rise)))));
    // Reading n.transit needs no check of its own: the comparison above has already left the test
    // if one side had a transit and the other had none.
    if (t.transit)
        QCOMPARE(t.transit->altitudeText, n.transit->altitudeText);
    // The Sun up at the transit, as the chart's sunset and sunrise tell it.
    if (t.transit && n.sunSet && n.sunRise)
        QCOMPARE(t.transitInDaylight, t.transit->utcMs < *n.sunSet || t.transit->utcMs > *n.sunRise);

    // Over a garden's own horizon, the same spans as the chart: a wall east, a roof
    // west, trees south and a pole north that the pole star passes behind.
    ObservationInput garden = in;
    // The pairs are azimuth from north and altitude, in degrees. Two points at one azimuth make an
    // upright edge: at 100 the horizon jumps from 12 to 30 and at 140 it drops from 30 to 8. The
    // pole at 0.5 reaches 40 degrees, higher than Polaris stands over Tokyo, so it can hide the
    // star for a while. The copy in garden leaves the input used above without a horizon.
    garden.horizon = std::make_shared<const HorizonProfile>(std::vector<HorizonPoint>{
        {0, 5}, {0.5, 40}, {1, 5}, {60, 12}, {100, 12}, {100, 30}, {140, 30}, {140, 8}, {200, 15}, {260, 6},
        {300, 6}, {300, 25}, {330, 25}, {330, 5}});
    const Tonight tg = tonightOf(garden, noon, end);
    const Night ng = computeNight(garden, noon, end);
    QStringList list, chart;
    for (const VisibleSpan &s : tg.visible)
        list << stamp(s.fromUtcMs) + "–" + stamp(s.toUtcMs);
    for (const VisibleSpan &s : ng.visible)
        chart << stamp(s.fromUtcMs) + "–" + stamp(s.toUtcMs);
    const QString both = QString("over the garden, list: %1; chart: %2").arg(list.join(", "), chart.join(", "));
    // The flag follows the profile given: the same object and night have it with the garden and
    // lack it without.
    QVERIFY(tg.hasHorizon && !t.hasHorizon);
    // The counts are compared first because the loop below uses one index for both lists. A
    // mismatch ends the test here with both sets of spans in the message.
    QVERIFY2(tg.visible.size() == ng.visible.size(), qPrintable(both));
    for (std::size_t i = 0; i < tg.visible.size(); ++i)
        QVERIFY2(near(tg.visible[i].fromUtcMs, ng.visible[i].fromUtcMs) && near(tg.visible[i].toUtcMs, ng.visible[i].toUtcMs),
                 qPrintable(both));
    // Now behind it or not, as the list dims its row.
    const ListRow row = listRowAt(inputAt(garden, noon + 9 * msPerHour), tg, 0);
    QVERIFY(row.horizonAltitude);
    // Behind means strictly lower than the profile at the object's azimuth: an object exactly on
    // the edge is not behind it.
    QCOMPARE(row.behindHorizon, row.now.altAz.altitude < *row.horizonAltitude);
}

void TestList::transitOrderOfAList()
{
    // Tokyo, 2026-12-16 21:00: the objects as they cross the meridian from noon on,
    // those that never rise there after them.
    const char *const list[] = {"Sirius", "Achernar", "M42", "Vega", "木星", "Polaris", "月", "Fomalhaut", "Canopus",
                                "alpha Cen"};
    // The names are the catalogue's own, so "alpha Cen" comes back as Rigil Kentaurus. Achernar
    // crosses the meridian hours before M42 that night, yet stands near the end because it never
    // rises over Tokyo. It still comes before Rigil Kentaurus, as those that never rise are
    // ordered by transit among themselves.
    const QStringList expected{"Vega", "月", "Fomalhaut", "Polaris", "M42", "Canopus", "Sirius", "木星", "Achernar",
                               "Rigil Kentaurus"};
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    ObservationInput observation = observationAt(tokyo, noon + 9 * msPerHour);
    // One cache serves all the rows. The observation holds only its address, so the cache must
    // stay alive for as long as rows are calculated from that observation.
    SkyCache sky;
    observation.sky = &sky;
    std::vector<Tonight> nights;
    for (const char *name : list)
        nights.push_back(listRow(observation, linked(name), noon, noon + 24 * msPerHour, 0).tonight);
    QStringList order;
    // The result holds indices into nights, not sorted nights. As nights was filled in the order
    // of list, the same index finds the name. The core:: is needed: inside this class the plain
    // name would mean the test slot transitOrder.
    for (const std::size_t i : core::transitOrder(nights))
        order << catalogObject(list[i]).name.c_str();
    QCOMPARE(order, expected);
}

void TestList::transitOrder_data()
{
    QTest::addColumn<std::vector<Tonight>>("rows");
    QTest::addColumn<std::vector<std::size_t>>("order");
    // The order column lists row indices: transits at minutes 300, 20 and 1400 give 1, 0, 2.
    QTest::newRow("by transit") << std::vector<Tonight>{night(300), night(20), night(1400)}
                                << std::vector<std::size_t>{1, 0, 2};
    // Daylight plays no part in the sorting: minutes 30, 600 and 1300 come out as 2, 1, 0 although
    // the first and last are in daylight.
    QTest::newRow("daylight transits by their time too")
        << std::vector<Tonight>{night(1300, false, true), night(600), night(30, false, true)}
        << std::vector<std::size_t>{2, 1, 0};
    // Row 1 rises and goes first even with the latest transit, at minute 900. The two that never
    // rise follow at minutes 50 and 100, hence 1, 2, 0.
    QTest::newRow("never rising after the rest, by their transit")
        << std::vector<Tonight>{night(100, true), night(900), night(50, true)} << std::vector<std::size_t>{1, 2, 0};
    // A night without a transit has no time to sort by and goes behind even the object that never
    // rises.
    QTest::newRow("no transit last") << std::vector<Tonight>{night(std::nullopt), night(700, true), night(800)}
                                     << std::vector<std::size_t>{2, 1, 0};
    // The sort has to be stable: the transit at minute 100 moves to the front, and the three at
    // minute 400 keep their places 0, 1, 3. Otherwise equal rows could change places from one
    // calculation to the next.
    QTest::newRow("one transit keeps the list's order")
        << std::vector<Tonight>{night(400), night(400), night(100), night(400)} << std::vector<std::size_t>{2, 0, 1, 3};
    QTest::newRow("empty") << std::vector<Tonight>{} << std::vector<std::size_t>{};
}

void TestList::transitOrder()
{
    QFETCH(std::vector<Tonight>, rows);
    QFETCH(std::vector<std::size_t>, order);
    QCOMPARE(core::transitOrder(rows), order);
}

void TestList::transitAndCrossingTexts_data()
{
    QTest::addColumn<Tonight>("tonight");
    QTest::addColumn<QString>("transit");  // empty: the time is shown
    QTest::addColumn<QString>("crossing"); // 出 and 入 without a time
    // night() has no argument for this flag, so it is set on a copy. The transit at minute 600
    // stays, and an object that never sets therefore still shows its transit time.
    Tonight circumpolar = night(600);
    circumpolar.circumpolar = true;
    QTest::newRow("at night") << night(600) << "" << "なし";
    QTest::newRow("in daylight") << night(90, false, true) << "昼" << "なし";
    QTest::newRow("never rises") << night(600, true) << "昇らない" << "昇らない";
    // Never rising outranks daylight: a transit below the horizon is of no use at any hour, so the
    // remark names that reason and not 昼.
    QTest::newRow("never rises, in daylight") << night(60, true, true) << "昇らない" << "昇らない";
    QTest::newRow("no transit in the night") << night(std::nullopt) << "なし" << "なし";
    QTest::newRow("never sets") << circumpolar << "" << "沈まない";
}

void TestList::transitAndCrossingTexts()
{
    QFETCH(Tonight, tonight);
    QFETCH(QString, transit);
    QFETCH(QString, crossing);
    const std::optional<std::string> remark = transitRemark(tonight);
    // No remark means that the column shows the time. It is turned into an empty string here
    // because the table writes that case as one.
    QCOMPARE(remark ? QString::fromStdString(*remark) : QString(), transit);
    QCOMPARE(QString::fromStdString(noEventText(tonight)), crossing);
}

void TestList::limit_data()
{
    QTest::addColumn<double>("haHours"); // now
    QTest::addColumn<int>("limitMinutes");
    QTest::addColumn<double>("hoursLeft"); // of the night
    QTest::addColumn<bool>("neverRises");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("seconds"); // NaN: none
    // Hour angles run at the sidereal rate, a little faster than the clock. Two hours of hour
    // angle take about 7180 seconds, or 1h59m40s, and the cell drops the seconds: 1h59m, not
    // 2h00m.
    const double rate = siderealRate(true);
    const double none = std::nan("");
    QTest::newRow("two hours east, the limit on the meridian") << -2.0 << 0 << 10.0 << false << "1h59m" << 7200 / rate;
    QTest::newRow("an hour past the meridian allowed") << -2.0 << 60 << 10.0 << false << "2h59m" << 10800 / rate;
    // Sixty minutes past the meridian would still be half an hour ahead, but an object already
    // west of it gets no limit at all.
    QTest::newRow("west of the meridian: flipped, no limit") << 0.5 << 60 << 10.0 << false << "—" << none;
    // The limit lies one hour east and the object half an hour east, so it was passed 1800
    // sidereal seconds ago. The value stays and is negative, which the cell shows as 超過. This
    // differs from having no limit, shown as a dash.
    QTest::newRow("a limit east of the meridian, passed") << -0.5 << -60 << 10.0 << false << "超過" << -1800 / rate;
    QTest::newRow("reached after the night's end") << -11.0 << 0 << 5.0 << false << "—" << none;
    // The added 0.01 hour ends the night 36 seconds after the limit is reached, so the limit still
    // counts. In the row above, the limit is 11 hours away with 5 hours left, and it does not.
    QTest::newRow("reached as the night ends") << -4.0 << 0 << 4.0 / rate + 0.01 << false << "3h59m" << 14400 / rate;
    QTest::newRow("never rises") << -2.0 << 0 << 10.0 << true << "—" << none;
    QTest::newRow("under a minute") << -0.01 << 0 << 10.0 << false << "0h00m" << 36 / rate;
}

void TestList::limit()
{
    QFETCH(double, haHours);
    QFETCH(int, limitMinutes);
    QFETCH(double, hoursLeft);
    QFETCH(bool, neverRises);
    QFETCH(QString, cell);
    QFETCH(double, seconds);
    ObservationInput in;
    in.options.lst0FromDate = true;
    in.utcMs = utcMs(2026, 12, 16, 12);
    ObservationResult now;
    // The hour angle is held in turns, with a whole turn added here: -2 h becomes 0.9167 and +0.5
    // h becomes 1.0208. The function under test has to fold these to either side of the meridian
    // itself.
    now.hourAngle.hourAngleValue = 1.0 + haHours / 24.0;
    Tonight t;
    t.startUtcMs = in.utcMs - msPerHour;
    t.endUtcMs = in.utcMs + std::llround(hoursLeft * msPerHour);
    t.neverRises = neverRises;
    const std::optional<double> s = secondsToLimitTonight(in, now, t, limitMinutes);
    QCOMPARE(QString::fromStdString(limitCellText(s)), cell);
    // NaN in the table stands for no value. It has to be asked for with isnan, since NaN compares
    // unequal even to itself.
    QCOMPARE(s.has_value(), !std::isnan(seconds));
    if (s)
        QVERIFY2(std::fabs(*s - seconds) < 0.01, qPrintable(QString("%1 s, not %2").arg(*s).arg(seconds)));
}

void TestList::limitInstantIsOnTheLimit_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("limitMinutes");
    // M42 keeps its place among the stars, while the Moon falls behind them by about two minutes
    // of hour angle an hour. For the Moon, a limit four hours after the transit cannot be found
    // from the sidereal rate alone. The negative limit lies before the transit.
    for (const char *object : {"M42", "月"})
        for (const int limit : {60, -30, 240})
            QTest::addRow("%s, %d min", object, limit) << QString(object) << limit;
}

void TestList::limitInstantIsOnTheLimit()
{
    QFETCH(QString, object);
    QFETCH(int, limitMinutes);
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    const ObservationInput in = listInput(observationAt(tokyo, noon), linked(qPrintable(object)));
    const Tonight t = tonightOf(in, noon, noon + 24 * msPerHour);
    QVERIFY(t.transit);
    const std::int64_t at = limitInstant(in, *t.transit, limitMinutes);
    // The result is checked by observing at the instant found. The value is in turns, so 24 makes
    // it hours, and hourAngleHours gives it a sign about the meridian: a limit of -30 minutes must
    // read -0.5, not 23.5.
    const double ha = hourAngleHours(observe(inputAt(in, at)).hourAngle.hourAngleValue * 24.0, 0.0);
    QVERIFY2(std::fabs(ha - limitMinutes / 60.0) * 3600 < 0.5,
             qPrintable(QString("hour angle %1 h at the limit of %2 min").arg(ha, 0, 'f', 6).arg(limitMinutes)));
}

void TestList::placeTexts_data()
{
    QTest::addColumn<QString>("ra");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<double>("raHours");   // NaN: refused
    QTest::addColumn<double>("decDegrees"); // NaN: refused
    QTest::addColumn<QString>("written");  // as a file keeps the place; empty when refused
    // The two texts are judged apart: a row may refuse one and still read the other, as "24 hours"
    // does with its good declination.
    const double no = std::nan("");
    QTest::newRow("M42") << "05 35 17.3" << "-05 23 28" << 5 + 35 / 60.0 + 17.3 / 3600 << -(5 + 23 / 60.0 + 28 / 3600.0)
                         << "05 35 17.3\t-05 23 28";
    QTest::newRow("colons, a plus") << "5:35:17.3" << "+41:16:9" << 5 + 35 / 60.0 + 17.3 / 3600
                                    << 41 + 16 / 60.0 + 9 / 3600.0 << "05 35 17.3\t+41 16 09";
    QTest::newRow("minutes only, a fraction") << "05 35.5" << "-05 23.5" << 5 + 35.5 / 60 << -(5 + 23.5 / 60)
                                              << "05 35 30.0\t-05 23 30";
    QTest::newRow("hours alone") << "18" << "90" << 18.0 << 90.0 << "18 00 00.0\t+90 00 00";
    // The sign has to be taken from the text and not from the degrees: they are 00, and a minus on
    // zero would be lost, putting the place half a degree north. The sign here is the typographic
    // minus, not the hyphen.
    QTest::newRow("the program's minus sign, just south") << "00 00 00" << "−00 30 00" << 0.0 << -0.5
                                                           << "00 00 00.0\t-00 30 00";
    // Rounding carries through all fields: 59.96 s becomes 60.0, which would make 24 hours and so
    // is written as 00 00 00.0. The declination of -0.4 arcseconds rounds to zero and loses its
    // minus. Without the carry the file would hold a text that its own reader refuses.
    QTest::newRow("rounded up into the next hour") << "23 59 59.96" << "-00 00 00.4" << 23 + 59 / 60.0 + 59.96 / 3600
                                                   << -0.4 / 3600 << "00 00 00.0\t+00 00 00";
    QTest::newRow("24 hours") << "24 00 00" << "+00 00 00" << no << 0.0 << "";
    QTest::newRow("60 minutes") << "05 60 00" << "+00 00 00" << no << 0.0 << "";
    QTest::newRow("past the pole") << "05 00 00" << "+90 00 01" << 5.0 << no << "";
    // A fraction is taken in the last field only; the row "minutes only, a fraction" shows the
    // accepted form.
    QTest::newRow("a fraction before the last field") << "05.5 30" << "+10.5 30" << no << no << "";
    QTest::newRow("four fields") << "05 35 17 3" << "+10 00 00 00" << no << no << "";
    QTest::newRow("words") << "five" << "north" << no << no << "";
    QTest::newRow("empty") << "" << "" << no << no << "";
    QTest::newRow("two signs") << "-05 00 00" << "--05 00 00" << no << no << "";
}

void TestList::placeTexts()
{
    QFETCH(QString, ra);
    QFETCH(QString, dec);
    QFETCH(double, raHours);
    QFETCH(double, decDegrees);
    QFETCH(QString, written);
    const std::optional<double> r = storage::parseListRa(ra.toStdString());
    // Both parsers return radians. The checks below turn them into hours with 12/pi and into
    // degrees with 180/pi.
    const std::optional<double> d = storage::parseListDec(dec.toStdString());
    QCOMPARE(r.has_value(), !std::isnan(raHours));
    QCOMPARE(d.has_value(), !std::isnan(decDegrees));
    if (r)
        QVERIFY2(std::fabs(*r * 12 / M_PI - raHours) < 1e-9, qPrintable(QString::number(*r * 12 / M_PI, 'f', 9)));
    if (d)
        QVERIFY2(std::fabs(*d * 180 / M_PI - decDegrees) < 1e-9, qPrintable(QString::number(*d * 180 / M_PI, 'f', 9)));
    if (r && d) {
        const QString text = QString::fromStdString(storage::listRaText(*r) + "\t" + storage::listDecText(*d));
        QCOMPARE(text, written);
        // What is written reads back to itself.
        const QStringList back = text.split('\t');
        // What must survive is the text, not the exact value: 23 59 59.96 is already rounded when
        // written, but from then on reading and writing again changes nothing.
        QCOMPARE(QString::fromStdString(storage::listRaText(*storage::parseListRa(back[0].toStdString()))), back[0]);
        QCOMPARE(QString::fromStdString(storage::listDecText(*storage::parseListDec(back[1].toStdString()))), back[1]);
    }
}

void TestList::placeOfTheDateBackToJ2000_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<qint64>("at");
    QTest::newRow("M42, 2026") << "M42" << qint64(utcMs(2026, 12, 16, 12));
    QTest::newRow("Polaris, 2026") << "Polaris" << qint64(utcMs(2026, 12, 16, 12));
    QTest::newRow("sigma Octantis, 2050") << "sigma Oct" << qint64(utcMs(2050, 6, 1));
    QTest::newRow("Sirius, 1990") << "Sirius" << qint64(utcMs(1990, 3, 1));
}

void TestList::placeOfTheDateBackToJ2000()
{
    QFETCH(QString, object);
    QFETCH(qint64, at);
    // The rows of the main window hold a place of the date when J2000 is off: the list
    // keeps its J2000 place, which is the same place again at that instant.
    CatalogPlace star = catalogObject(qPrintable(object)).place;
    // A place of the date is a bare position, so the way back cannot restore motion, parallax or
    // radial velocity. They are set to zero beforehand, or the star's own motion since 2000 would
    // show up as an error of the conversion.
    star.pmRa = star.pmDec = star.parallax = star.rv = 0;
    const ApparentPlace ofDate = apparentPlace(star, at);
    const CatalogPlace back = catalogPlaceOf(ofDate, at);
    // The distance on the sky is measured instead of the two coordinates: close to the pole, as
    // for Polaris and sigma Octantis, a tiny shift makes a large difference in right ascension.
    QVERIFY2(skytest::arcsecApart({back.ra, back.dec}, star.ra, star.dec) < 0.001,
             qPrintable(QString("%1\" from the catalogue").arg(skytest::arcsecApart({back.ra, back.dec}, star.ra, star.dec))));

    // The rows as typed, J2000 or of the date.
    const ObjectRows rows = skytest::objectRows({"05", "35", "17"}, true, "05", "23", true);
    ObservationInput in;
    in.utcMs = at;
    skytest::typeRows(in, {"00", "00", "00"}, rows, true);
    const CatalogPlace asTyped = rowsPlace(in, observe(in));
    QCOMPARE(asTyped.ra, (5 + 35 / 60.0 + 17 / 3600.0) * M_PI / 12);
    QCOMPARE(asTyped.dec, -(5 + 23 / 60.0) * M_PI / 180);
    // The same figures are now taken as a place of the date, so rowsPlace has to convert them. The
    // check goes forward again with apparentPlace and must land on the figures typed, for which
    // asTyped serves here.
    skytest::typeRows(in, {"00", "00", "00"}, rows, false);
    const CatalogPlace fromDate = rowsPlace(in, observe(in));
    QVERIFY(skytest::arcsecApart(apparentPlace(fromDate, at), asTyped.ra, asTyped.dec) < 0.001);
}

void TestList::fileLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items"); // catalogue names, or "name|ra|dec" for a typed one
    QTest::addColumn<QList<int>>("bad");     // line numbers
    QTest::newRow("catalogue names, comments and blanks")
        << lines({"# tonight", "M42", "", "  Vega  ", "Polaris # the pole", "   # indented"})
        << QStringList{"M42", "Vega", "Polaris"} << QList<int>{};
    QTest::newRow("other names: folded, Japanese, the planets")
        << lines({"m 42", "ベガ", "すばる", "alpha Ori", "木星", "moon", "NGC 1976"})
        << QStringList{"M42", "Vega", "M45", "Betelgeuse", "木星", "月", "M42"} << QList<int>{};
    // Several tabs in a row count as one separator, so columns can be lined up by hand. Spaces
    // around the name are dropped while those inside it stay.
    QTest::newRow("typed places, tabs lined up")
        << lines({"Trapezium\t05 35 16.5\t-05 23 23", "Mine\t\t18 00\t\t+10 30", " Spaced name \t1 2 3\t4 5 6"})
        << QStringList{"Trapezium|05 35 16.5|-05 23 23", "Mine|18 00 00.0|+10 30 00", "Spaced name|01 02 03.0|+04 05 06"}
        << QList<int>{};
    QTest::newRow("lines that cannot be read")
        << lines({"M42", "xyzzy", "NGC", "Sun", "太陽", "Bad\t25 00 00\t+00 00 00", "Two\t05 00 00", "Betelgeu",
                  "Vega"})
        << QStringList{"M42", "Vega"} << QList<int>{2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("not UTF-8") << QByteArray("M42\n\xff\xfeM\n\x82\xa0\nVega\n") << QStringList{"M42", "Vega"}
                               << QList<int>{2, 3};
    QTest::newRow("CR LF, a lone CR, a byte order mark, no last line end")
        << QByteArray("\xEF\xBB\xBFM42\r\nxyzzy\rVega\n\nPolaris") << QStringList{"M42", "Vega", "Polaris"}
        << QList<int>{2};
    QTest::newRow("the mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFM42\n") << QStringList{"M42"} << QList<int>{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QList<int>{};
}

void TestList::fileLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QFETCH(QList<int>, bad);
    const storage::ListRead r = storage::parseList(bytes, storage::builtInCatalog());
    QStringList read;
    for (const storage::ListLine &line : r.lines)
        if (line.item)
            read << (line.item->catalog ? line.item->name
                                        : line.item->name + "|" + QString::fromStdString(storage::listRaText(line.item->place.ra))
                                              + "|" + QString::fromStdString(storage::listDecText(line.item->place.dec)));
    QCOMPARE(read, items);
    QList<int> numbers;
    for (const storage::BadLine &b : r.bad)
        numbers << b.number;
    QCOMPARE(numbers, bad);
    // Every line is kept, as it was.
    QByteArray kept;
    for (const storage::ListLine &line : r.lines)
        kept += line.text + '\n';
    QByteArray plain = bytes;
    // The pairs are replaced before the lone CR; the other way round each CR LF would turn into
    // two line ends. The byte order mark is the one thing not kept with the lines.
    plain.replace("\xEF\xBB\xBF", "").replace("\r\n", "\n").replace('\r', '\n');
    if (!plain.isEmpty() && !plain.endsWith('\n'))
        plain += '\n';
    QCOMPARE(kept, plain);
}

void TestList::roundTripKeepsCommentsAndUnreadLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryxlist.txt");
    QVERIFY(testfiles::writeBytes(path, lines({"# Orion tonight", "M42", "Orion Nebula? see notes  ", "",
                                               "Betelgeuse  # red", "Mine\t05 35 16.5\t-05 23 23",
                                               "@future-version extension", "# end"})));
    model::ObservingList list;
    // The spy must be connected before open, which reports the skipped lines while it runs.
    QSignalSpy problems(&list, &model::ObservingList::problem);
    QVERIFY(list.open(path));
    // One message for the lines skipped, naming the file and the first of them.
    QCOMPARE(problems.count(), 1);
    const QString message = problems.takeFirst().at(0).toString();
    QVERIFY2(message.contains(path) && message.contains("2 行") && message.contains("3 行目")
                 && message.contains("Orion Nebula? see notes"),
             qPrintable(message));
    // Unread lines and comments are not items: the three are M42, Betelgeuse and Mine.
    QCOMPARE(list.items().size(), std::size_t(3));

    // A new object goes last, a removed one takes its line with it; every other line
    // stays as it was.
    list.add(storage::catalogItem(catalogObject("Sirius")));
    // The index counts objects, not lines of the file: 0 is M42, which stands on the second line.
    list.remove({0});
    QCOMPARE(problems.count(), 0);
    // There is no separate save: each change has already written the file. The two spaces at the
    // end of the unread line are still there, since lines are kept as bytes and not rebuilt.
    QCOMPARE(testfiles::readBytes(path), lines({"# Orion tonight", "Orion Nebula? see notes  ", "",
                                                "Betelgeuse  # red", "Mine\t05 35 16.5\t-05 23 23",
                                                "@future-version extension", "# end", "Sirius"}));
    // Read again, it is the same list.
    model::ObservingList again;
    QVERIFY(again.open(path));
    QCOMPARE(again.items(), list.items());

    // Saved elsewhere, the list is kept there from then on; the first file stays.
    const QString other = dir.filePath("other.txt");
    QVERIFY(list.saveAs(other));
    QCOMPARE(list.path(), other);
    // The objects left are Betelgeuse, Mine and Sirius. The remark "# red" goes with its object
    // because it is on the same line, while comments on lines of their own stay.
    list.remove({0, 1, 2});
    QCOMPARE(testfiles::readBytes(other), lines({"# Orion tonight", "Orion Nebula? see notes  ", "",
                                                 "@future-version extension", "# end"}));
    QCOMPARE(again.items().size(), std::size_t(3));
    // Eight lines are those written before saveAs, Sirius included, so the later removal went to
    // the other file alone.
    QCOMPARE(testfiles::readBytes(path).count('\n'), 8);
}

void TestList::typedNamesSurviveTheFile()
{
    CatalogPlace place;
    place.ra = 1.0;
    place.dec = -0.3;
    // The name holds everything that would break a line of the file: a # that starts a comment, a
    // tab that separates fields, and line breaks. typedItem replaces the # with its full-width
    // form and each run of white space with one space, so the name reads back unchanged.
    const storage::ListItem item = storage::typedItem(QString("#1\ttarget\nof  the\rnight"), place);
    const storage::ListLine line = storage::lineOf(item);
    // The place is in radians: 1.0 is 3.8197 hours, or 03 49 11.0, and -0.3 is -17.1887 degrees,
    // or -17 11 19.
    QCOMPARE(line.text, QByteArray("＃1 target of the night\t03 49 11.0\t-17 11 19"));
    const storage::ListRead r = storage::parseList(line.text, storage::builtInCatalog());
    QCOMPARE(int(r.lines.size()), 1);
    QVERIFY(r.lines[0].item);
    QCOMPARE(r.lines[0].item->name, QString("＃1 target of the night"));
    // A blank name is named by the place.
    QCOMPARE(storage::typedItem("  ", place).name, QString("03h 49m 11.0s −17°11′19″"));
}

void TestList::oneOfEachObject()
{
    QTemporaryDir dir;
    model::ObservingList list;
    // The true lets the list open although the file does not exist yet.
    QVERIFY(list.open(dir.filePath("ryxlist.txt"), true));
    QSignalSpy changed(&list, &model::ObservingList::changed);
    CatalogPlace place;
    place.ra = 1.0;
    // add returns the object's index. For one already in the list, that is the index it has, and
    // nothing is added.
    QCOMPARE(list.add(storage::catalogItem(catalogObject("M42"))), 0);
    QCOMPARE(list.add(storage::typedItem("Mine", place)), 1);
    QCOMPARE(list.add(storage::catalogItem(catalogObject("M42"))), 0);
    QCOMPARE(list.add(storage::typedItem("Mine", place)), 1);
    place.dec = 0.1;
    // Name and place together make a typed object: the same name at another declination is a new
    // one.
    QCOMPARE(list.add(storage::typedItem("Mine", place)), 2);
    // Five calls to add made three changes. The two repeats gave no signal, so no view is asked to
    // recalculate for nothing.
    QCOMPARE(changed.count(), 3);
    // Indices outside the list are ignored, and a call that removes nothing gives no signal.
    list.remove({7, -1});
    QCOMPARE(changed.count(), 3);
    // Indices may come in any order and repeated. They refer to the list as it was before the
    // call: objects 0 and 2 go, and the one between them stays.
    list.remove({2, 0, 2});
    QCOMPARE(list.items().size(), std::size_t(1));
    QCOMPARE(list.items()[0].name, QString("Mine"));
}

void TestList::fileProblems()
{
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    {
        // resize gives the file its length without writing that much data. The inner block closes
        // it before the list opens it.
        QFile f(large);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(storage::maxListFileBytes + 1));
    }
    const QString good = dir.filePath("good.txt");
    QVERIFY(testfiles::writeBytes(good, "M42\n"));
    // Small, but more objects than a night's list computes at once; as many opens.
    const QString many = dir.filePath("many.txt");
    QVERIFY(testfiles::writeBytes(many, QByteArray("Vega\n").repeated(int(storage::maxListObjects) + 1)));
    const QString enough = dir.filePath("enough.txt");
    // Exactly the permitted number of objects, plus a comment line that does not count as one.
    QVERIFY(testfiles::writeBytes(enough, "# mine\n" + QByteArray("Vega\n").repeated(int(storage::maxListObjects))));
    {
        model::ObservingList list;
        QVERIFY(list.open(enough));
        QCOMPARE(list.items().size(), storage::maxListObjects);
    }
    const struct {
        QString path;
        const char *says;
    } cases[] = {{dir.filePath("missing.txt"), "ファイルが見つかりません"},
                 {dir.path(), "通常のファイルではありません"},
                 {large, "ファイルが大きすぎます"},
                 {many, "天体が多すぎます"}};
    for (const auto &c : cases) {
        model::ObservingList list;
        QVERIFY(list.open(good));
        // The spy is connected after the good file is opened, so it counts only the messages of
        // the refused one.
        QSignalSpy problems(&list, &model::ObservingList::problem);
        QVERIFY(!list.open(c.path));
        QCOMPARE(problems.count(), 1);
        QVERIFY2(problems.at(0).at(0).toString().contains(c.says) && problems.at(0).at(0).toString().contains(c.path),
                 qPrintable(problems.at(0).at(0).toString()));
        // The list stays as it was, in its file.
        QCOMPARE(list.path(), good);
        QCOMPARE(list.items().size(), std::size_t(1));
    }
    // The list's own file before its first object.
    model::ObservingList fresh;
    QSignalSpy problems(&fresh, &model::ObservingList::problem);
    // Without the second argument a missing file is a problem, as in the first case above. With
    // true it is an empty list, and the file is not created until there is something to write.
    QVERIFY(fresh.open(dir.filePath("ryxlist.txt"), true));
    QCOMPARE(problems.count(), 0);
    QVERIFY(fresh.items().empty());
    QVERIFY(!QFile::exists(dir.filePath("ryxlist.txt")));
}

// The list's own file refused as it opens: the list is kept apart from it, never
// written over it, said once, and saved where the user says.
void TestList::ownFileRefusedKeepsItApart()
{
    QTemporaryDir dir;
    const QString own = dir.filePath("ryxlist.txt");
    QVERIFY(testfiles::writeBytes(own, QByteArray("Vega\n").repeated(int(storage::maxListObjects) + 1)));
    const QByteArray before = testfiles::readBytes(own);
    model::ObservingList list;
    QSignalSpy problems(&list, &model::ObservingList::problem);
    // The true excuses only a missing file. This one exists and holds one object too many, so it
    // is refused like any other.
    QVERIFY(!list.open(own, true));
    QCOMPARE(problems.count(), 1);
    // An empty path means that the list has no file. This is what keeps the changes below from
    // being written over the refused one.
    QVERIFY(list.path().isEmpty());
    list.add(storage::catalogItem(catalogObject("Vega")));
    list.add(storage::catalogItem(catalogObject("Polaris")));
    list.remove({1});
    // Three changes without a file add one message, not three: the first is from the opening, the
    // second says that the list is not being saved.
    QCOMPARE(problems.count(), 2);
    const QString said = problems.at(1).at(0).toString();
    // With no path to name, the message must not show an empty pair of quotation marks.
    QVERIFY2(said.contains("保存されていません") && !said.contains("「」"), qPrintable(said));
    QCOMPARE(testfiles::readBytes(own), before);
    QCOMPARE(list.items().size(), std::size_t(1));
    const QString saved = dir.filePath("saved.txt");
    QVERIFY(list.saveAs(saved));
    QCOMPARE(testfiles::readBytes(saved), QByteArray("Vega\n"));
    // With a file again there is nothing more to report, and the count stays at two.
    QCOMPARE(problems.count(), 2);
}

void TestList::refusedWriteKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryxlist.txt");
    QVERIFY(testfiles::writeBytes(path, "# mine\nM42\n"));
    model::ObservingList list;
    QVERIFY(list.open(path));
    QSignalSpy problems(&list, &model::ObservingList::problem);
    platform::setReplacementRefusalForTests([](const QString &) { return QString("disk full"); });
    list.add(storage::catalogItem(catalogObject("Vega")));
    // The refusal is taken off straight after the one write it is meant for. A failing check
    // returns from the test at once, and if the refusal were still set, later writes would fail as
    // well.
    platform::setReplacementRefusalForTests({});
    QCOMPARE(problems.count(), 1);
    QVERIFY2(problems.at(0).at(0).toString().contains(path) && problems.at(0).at(0).toString().contains("disk full"),
             qPrintable(problems.at(0).at(0).toString()));
    // A write that fails leaves the old contents whole, not cut short or partly replaced.
    QCOMPARE(testfiles::readBytes(path), QByteArray("# mine\nM42\n"));
    // Kept in the list, and written with the next change.
    QCOMPARE(list.items().size(), std::size_t(2));
    // Each write holds the whole list, not just the latest change, so Vega reaches the file
    // together with Polaris.
    list.add(storage::catalogItem(catalogObject("Polaris")));
    QCOMPARE(testfiles::readBytes(path), QByteArray("# mine\nM42\nVega\nPolaris\n"));
}

// This starts a QCoreApplication without a GUI. The tests here use no widgets, and they can run
// where there is no display.
QTEST_GUILESS_MAIN(TestList)
#include "test_list.moc"
