// A night's altitudes and events: each event lies on the crossing of the function it
// was found on (the one calculation for the object; the Sun and the Moon at its local
// sidereal time), recomputed here without the night's cache; sunset, sunrise and the
// Moon against an independent oracle, the Swiss Ephemeris (Debian's libswe, linked
// into this test only); polar days and circumpolar objects.
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>
#include <swephexp.h>

#include "core/bodies.h"
#include "core/night.h"
#include "core/sidereal.h"
#include "skytest.h"

using namespace core;
using namespace skytest;

namespace {

// The object of a night, as the main window could hold it.
struct Object {
    const char *ra = "00 00 00";  // the rows, "hh mm ss" with the third field in seconds
    const char *dec = "+00 00";   // "+dd mm"
    bool j2000 = false;
    bool refraction = false;
    std::optional<Body> body;     // a linked moving object
};
const Object m42{"05 35 17", "-05 23", true, false, {}};
const Object m42Observed{"05 35 17", "-05 23", true, true, {}};
const Object polaris{"02 31 49", "+89 15", true, false, {}};
const Object farSouth{"06 24 00", "-70 00", false, false, {}};
const Object jupiter{"00 00 00", "+00 00", false, true, Body::Jupiter};
const Object moonObject{"00 00 00", "+00 00", false, false, Body::Moon};

// The input for an object at a point. With the LST(0) row typed, it holds the
// almanac's value for that date.

ObservationInput inputFor(const Object &o, const Point &p, std::int64_t noon, bool typedLst0)
{
    ObservationInput in;
    const QStringList ra = QString(o.ra).split(' ');
    const QString dec = o.dec;
    typeRows(in, {"00", "00", "00"},
             objectRows({ra[0].toStdString(), ra[1].toStdString(), ra[2].toStdString()}, dec.startsWith('-'),
                        dec.mid(1, 2).toStdString(), dec.mid(4, 2).toStdString(), true),
             o.j2000);
    in.options.refraction = o.refraction;
    if (o.body)
        in.target = Target::of(*o.body);
    in.site = {p.lon, p.lat};
    in.zoneOffset = -p.zoneEast;
    in = inputAt(in, noon);
    const std::int64_t day = clockDay(in);
    in.options.lst0FromDate = !typedLst0;
    if (typedLst0) {
        in.lst0 = readLst0Row(lst0FieldsForDay(day));
        in.options.lst0AutoStep = true;
        in.lst0Day = day;
    }
    return in;
}

// The functions the events lie on, formed afresh at each instant without a cache:
// the object's geometric altitude from the one calculation; a body's from its place
// of the date and the local sidereal time that calculation takes, by the spherical
// formula written out here.
double objectAltitude(const ObservationInput &in, std::int64_t t)
{
    ObservationInput at = inputAt(in, t);
    at.sky = nullptr;
    return observe(at).altAz.altitude;
}

double bodyAltitude(const ObservationInput &in, Body b, std::int64_t t)
{
    ObservationInput at = inputAt(in, t);
    at.sky = nullptr;
    const double lst = observe(at).hourAngle.lstValue * ERFA_D2PI;
    const ApparentPlace p = bodyPlace(b, t, in.site.longitudeDeg, in.site.latitudeDeg);
    const double phi = in.site.latitudeDeg * ERFA_DD2R;
    const double h = lst - p.ra;
    return std::asin(std::sin(phi) * std::sin(p.dec) + std::cos(phi) * std::cos(p.dec) * std::cos(h)) * ERFA_DR2D;
}

QString stamp(std::int64_t t)
{
    return QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss.zzz 'UTC'");
}

// An event at t lies on the crossing of f through level: one second either side, f is
// on either side of it, going the way the event says.
QString offCrossing(const char *what, std::optional<std::int64_t> t, double level, bool up,
                    const std::function<double(std::int64_t)> &f)
{
    if (!t)
        return {};
    const double before = f(*t - 1000) - level, after = f(*t + 1000) - level;
    if ((up && before <= 0 && after >= 0) || (!up && before >= 0 && after <= 0))
        return {};
    return QString("%1 at %2: %3° a second before, %4° a second after the crossing of %5°")
        .arg(what, stamp(*t))
        .arg(before + level, 0, 'f', 5)
        .arg(after + level, 0, 'f', 5)
        .arg(level);
}

// Julian date (UT) of an instant, for the Swiss Ephemeris.
double julianUt(std::int64_t t)
{
    return 2440587.5 + static_cast<double>(t) / 86'400'000.0;
}

std::int64_t instantOfJulian(double jd)
{
    return std::llround((jd - 2440587.5) * 86'400'000.0);
}

// The Sun's geometric altitude (degrees) by ERFA alone: the Earth's heliocentric place
// from eraEpv00 turned round, then eraAtco13's chain to the observed place without air
// (aberration, precession-nutation, the Earth's rotation with UT1 = UTC).
double erfaSunAltitude(std::int64_t t, const Point &p)
{
    const Scales s = scales(t);
    double pvh[2][3], pvb[2][3];
    eraEpv00(s.jd0, s.tt, pvh, pvb);
    double toSun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
    double ra = 0, dec = 0;
    eraC2s(toSun, &ra, &dec);
    double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0, eo = 0;
    eraAtco13(ra, dec, 0, 0, 0, 0, s.jd0, s.day, 0.0, p.lon * ERFA_DD2R, p.lat * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, 10.0,
              0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
    return 90.0 - zob * ERFA_DR2D;
}

// Where a function crosses a level, each crossing with its way and the function's rate
// there (degrees a second): every minute sampled, each change of side halved to a
// millisecond.
struct Crossing {
    std::int64_t t;
    bool up;
    double rate;
};

std::vector<Crossing> crossings(const std::function<double(std::int64_t)> &f, double level, std::int64_t from,
                                std::int64_t to)
{
    std::vector<Crossing> found;
    std::int64_t a = from;
    double fa = f(a) - level;
    for (std::int64_t b = from + 60'000; b <= to; b += 60'000) {
        const double fb = f(b) - level;
        if ((fa >= 0) != (fb >= 0)) {
            std::int64_t lo = a, hi = b;
            while (hi - lo > 1) {
                const std::int64_t m = lo + (hi - lo) / 2;
                ((f(m) - level >= 0) == (fa >= 0) ? lo : hi) = m;
            }
            found.push_back({lo, fb >= 0, (f(lo + 5000) - f(lo - 5000)) / 10.0});
        }
        a = b;
        fa = fb;
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Object)
Q_DECLARE_METATYPE(Point)

class TestNight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eventsOnTheirCrossings_data();
    void eventsOnTheirCrossings();
    void agreesWithSwissEphemeris_data();
    void agreesWithSwissEphemeris();
    void moonIllumination_data();
    void moonIllumination();
    void polarAndCircumpolar_data();
    void polarAndCircumpolar();
    void sunsEventsAgainstErfa_data();
    void sunsEventsAgainstErfa();
    void samplesCoverTheNight();
    void winterNightInTokyo();
};

void TestNight::initTestCase()
{
    swe_set_ephe_path(const_cast<char *>("/usr/share/libswe/ephe"));
}

void TestNight::cleanupTestCase()
{
    swe_close();
}

void TestNight::eventsOnTheirCrossings_data()
{
    QTest::addColumn<Object>("object");
    QTest::addColumn<Point>("point");
    QTest::addColumn<qint64>("noon");
    QTest::addColumn<bool>("typedLst0");
    QTest::newRow("M42 in Tokyo, J2000, LST from the date")
        << m42 << tokyo << qint64(localNoon(2026, 12, 16, tokyo)) << false;
    QTest::newRow("M42 in Tokyo, J2000, refraction, typed LST(0)")
        << m42Observed << tokyo << qint64(localNoon(2026, 12, 16, tokyo)) << true;
    QTest::newRow("typed rows of the date, Kyoto, typed LST(0)")
        << Object{"18 36 56", "+38 47", false, false, {}} << kyoto << qint64(localNoon(2026, 7, 3, kyoto)) << true;
    QTest::newRow("Jupiter linked, refraction, La Silla")
        << jupiter << laSilla << qint64(localNoon(2027, 3, 9, laSilla)) << false;
    QTest::newRow("the Moon linked, Tokyo") << moonObject << tokyo << qint64(localNoon(2026, 12, 20, tokyo)) << false;
    QTest::newRow("Tromsø at the equinox") << m42 << tromso << qint64(localNoon(2027, 3, 20, tromso)) << false;
}

void TestNight::eventsOnTheirCrossings()
{
    QFETCH(Object, object);
    QFETCH(Point, point);
    QFETCH(qint64, noon);
    QFETCH(bool, typedLst0);
    const ObservationInput in = inputFor(object, point, noon, typedLst0);
    const Night night = computeNight(in, noon, noon + 24 * msPerHour);

    auto sun = [&in](std::int64_t t) { return bodyAltitude(in, Body::Sun, t); };
    auto moon = [&in](std::int64_t t) { return bodyAltitude(in, Body::Moon, t); };
    auto obj = [&in](std::int64_t t) { return objectAltitude(in, t); };
    const struct {
        const char *what;
        std::optional<std::int64_t> t;
        double level;
        bool up;
        std::function<double(std::int64_t)> f;
    } events[] = {
        {"sunset", night.sunSet, sunHorizon, false, sun},
        {"civil dusk", night.civilDusk, civilTwilight, false, sun},
        {"nautical dusk", night.nauticalDusk, nauticalTwilight, false, sun},
        {"astronomical dusk", night.astronomicalDusk, astronomicalTwilight, false, sun},
        {"astronomical dawn", night.astronomicalDawn, astronomicalTwilight, true, sun},
        {"nautical dawn", night.nauticalDawn, nauticalTwilight, true, sun},
        {"civil dawn", night.civilDawn, civilTwilight, true, sun},
        {"sunrise", night.sunRise, sunHorizon, true, sun},
        {"rise", night.rise ? std::optional(night.rise->utcMs) : std::nullopt, horizonOf(in), true, obj},
        {"set", night.set ? std::optional(night.set->utcMs) : std::nullopt, horizonOf(in), false, obj},
        {"moonrise", night.moonRise, moonHorizon, true, moon},
        {"moonset", night.moonSet, moonHorizon, false, moon},
    };
    int found = 0;
    for (const auto &e : events) {
        const QString off = offCrossing(e.what, e.t, e.level, e.up, e.f);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        found += e.t ? 1 : 0;
    }
    // Every row here has a sunset, a sunrise, the object and the Moon crossing the
    // horizon at least once: an empty night would pass the loop above.
    QVERIFY2(found >= 5, qPrintable(QString("only %1 events found").arg(found)));

    // A linked Moon rises and sets on its own horizon: one event, one time.
    if (in.target.is(Body::Moon)) {
        QCOMPARE(night.rise ? std::optional(night.rise->utcMs) : std::nullopt, night.moonRise);
        QCOMPARE(night.set ? std::optional(night.set->utcMs) : std::nullopt, night.moonSet);
    }

    // The transit: on the meridian to within a second.
    QVERIFY(night.transit);
    ObservationInput at = inputAt(in, night.transit->utcMs);
    at.sky = nullptr;
    const ObservationResult r = observe(at);
    const double ha = r.hourAngle.hourAngleValue - std::round(r.hourAngle.hourAngleValue);
    QVERIFY2(std::fabs(ha) * 86400.0 / 1.0027 < 1.0,
             qPrintable(QString("hour angle %1 s at the transit %2").arg(ha * 86400.0).arg(stamp(night.transit->utcMs))));
    QVERIFY2(std::fabs(night.transit->altitude - r.altitude) < 0.01,
             qPrintable(QString("transit altitude %1°, the calculation gives %2°").arg(night.transit->altitude).arg(r.altitude)));

    // Rise in the east, set in the west (the program's azimuth: from the south towards
    // the west).
    if (night.rise)
        QVERIFY2(night.rise->azimuth > 180.0 && night.rise->azimuth < 360.0,
                 qPrintable(QString("rise at azimuth %1°").arg(night.rise->azimuth)));
    if (night.set)
        QVERIFY2(night.set->azimuth > 0.0 && night.set->azimuth < 180.0,
                 qPrintable(QString("set at azimuth %1°").arg(night.set->azimuth)));
}

void TestNight::agreesWithSwissEphemeris_data()
{
    QTest::addColumn<Point>("point");
    QTest::addColumn<qint64>("noon");
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("rsmi");
    QTest::addColumn<double>("allowedSeconds");
    const qint64 tokyoNoon = localNoon(2026, 12, 16, tokyo);
    QTest::newRow("sunset, Tokyo, 2026-12-16") << tokyo << tokyoNoon << SE_SUN << SE_CALC_SET << 60.0;
    QTest::newRow("sunrise, Tokyo, 2026-12-17") << tokyo << tokyoNoon << SE_SUN << SE_CALC_RISE << 60.0;
    QTest::newRow("sunset, La Silla, 2027-03-09")
        << laSilla << qint64(localNoon(2027, 3, 9, laSilla)) << SE_SUN << SE_CALC_SET << 60.0;
    QTest::newRow("sunset, Tromsø, 2027-03-20")
        << tromso << qint64(localNoon(2027, 3, 20, tromso)) << SE_SUN << SE_CALC_SET << 60.0;
    // The Moon's disc varies by a tenth in size and its parallax by as much; its rise
    // and set come within two minutes.
    QTest::newRow("moonrise, Tokyo, 2026-12-20")
        << tokyo << qint64(localNoon(2026, 12, 20, tokyo)) << SE_MOON << SE_CALC_RISE << 120.0;
    QTest::newRow("moonset, Tokyo, 2026-12-26")
        << tokyo << qint64(localNoon(2026, 12, 26, tokyo)) << SE_MOON << SE_CALC_SET << 120.0;
}

void TestNight::agreesWithSwissEphemeris()
{
    QFETCH(Point, point);
    QFETCH(qint64, noon);
    QFETCH(int, body);
    QFETCH(int, rsmi);
    QFETCH(double, allowedSeconds);
    const Night night = computeNight(inputFor(m42, point, noon, false), noon, noon + 24 * msPerHour);
    const std::optional<std::int64_t> ours = body == SE_SUN ? (rsmi == SE_CALC_SET ? night.sunSet : night.sunRise)
                                                            : (rsmi == SE_CALC_SET ? night.moonSet : night.moonRise);
    QVERIFY2(ours, "the event was not found");

    double geopos[3] = {point.lon, point.lat, 0.0};
    double tret = 0;
    char error[AS_MAXCH] = "";
    const int found = swe_rise_trans(julianUt(noon), body, nullptr, SEFLG_SWIEPH, rsmi, geopos, 1013.25, 10.0, &tret, error);
    QVERIFY2(found == 0, qPrintable(QString("Swiss Ephemeris: %1 (%2)").arg(found).arg(error)));
    const std::int64_t theirs = instantOfJulian(tret);
    const double apart = std::fabs(static_cast<double>(*ours - theirs)) / 1000.0;
    QVERIFY2(apart < allowedSeconds, qPrintable(QString("%1 against the Swiss Ephemeris' %2: %3 s apart")
                                                    .arg(stamp(*ours), stamp(theirs))
                                                    .arg(apart)));
}

void TestNight::moonIllumination_data()
{
    QTest::addColumn<qint64>("noon");
    // New, first quarter, full, last quarter and between.
    for (const int day : {9, 13, 17, 24, 29})
        QTest::addRow("2026-12-%02d", day) << qint64(localNoon(2026, 12, day, tokyo));
    QTest::newRow("2027-03-20") << qint64(localNoon(2027, 3, 20, tokyo));
}

void TestNight::moonIllumination()
{
    QFETCH(qint64, noon);
    const Night night = computeNight(inputFor(m42, tokyo, noon, false), noon, noon + 24 * msPerHour);
    const std::int64_t middle = noon + 12 * msPerHour;
    double attributes[20];
    char error[AS_MAXCH] = "";
    QVERIFY(swe_pheno_ut(julianUt(middle), SE_MOON, SEFLG_SWIEPH, attributes, error) >= 0);
    QVERIFY2(std::fabs(night.moonIllumination - attributes[1]) < 0.01,
             qPrintable(QString("illuminated fraction %1, Swiss Ephemeris %2").arg(night.moonIllumination).arg(attributes[1])));
}

void TestNight::polarAndCircumpolar_data()
{
    QTest::addColumn<Object>("object");
    QTest::addColumn<Point>("point");
    QTest::addColumn<qint64>("noon");
    QTest::addColumn<bool>("sunSets");
    QTest::addColumn<bool>("darkness"); // astronomical twilight ends
    QTest::addColumn<bool>("circumpolar");
    QTest::addColumn<bool>("neverRises");
    const qint64 midsummer = localNoon(2026, 6, 21, tromso), midwinter = localNoon(2026, 12, 21, tromso);
    QTest::newRow("Tromsø at midsummer: no sunset, Polaris up all night")
        << polaris << tromso << midsummer << false << false << true << false;
    QTest::newRow("Tromsø at midsummer: an object that never rises")
        << farSouth << tromso << midsummer << false << false << false << true;
    QTest::newRow("Tromsø at midwinter: no sunrise, civil twilight at noon")
        << polaris << tromso << midwinter << false << true << true << false;
    QTest::newRow("Tokyo: Polaris circumpolar") << polaris << tokyo << qint64(localNoon(2026, 12, 16, tokyo)) << true
                                                << true << true << false;
    QTest::newRow("Tokyo: 70° south never rises") << farSouth << tokyo << qint64(localNoon(2026, 12, 16, tokyo))
                                                  << true << true << false << true;
}

void TestNight::polarAndCircumpolar()
{
    QFETCH(Object, object);
    QFETCH(Point, point);
    QFETCH(qint64, noon);
    QFETCH(bool, sunSets);
    QFETCH(bool, darkness);
    QFETCH(bool, circumpolar);
    QFETCH(bool, neverRises);
    const Night night = computeNight(inputFor(object, point, noon, false), noon, noon + 24 * msPerHour);
    QCOMPARE(night.sunSet.has_value(), sunSets);
    QCOMPARE(night.sunRise.has_value(), sunSets);
    QCOMPARE(night.astronomicalDusk.has_value(), darkness);
    QCOMPARE(night.astronomicalDawn.has_value(), darkness);
    QCOMPARE(night.circumpolar, circumpolar);
    QCOMPARE(night.neverRises, neverRises);
    QVERIFY(!night.rise && !night.set);
    // The culmination still happens, above or below the horizon.
    QVERIFY(night.transit);
    QCOMPARE(night.transit->altitude > 0, circumpolar);
}

void TestNight::sunsEventsAgainstErfa_data()
{
    // Each of the night's edges against the Sun's own altitude crossing its level,
    // found here by root-finding on ERFA: sunset and sunrise at -0.833 deg, the
    // twilights at -6, -12 and -18 deg. In the evening the first crossing downwards
    // counts, in the morning the last one upwards: near the polar circles the Sun can
    // cross a level twice in one night, going up just after noon to graze the horizon
    // and down again, then up once more before the next noon (and the other way
    // round in autumn), where the other choice is a day off.
    QTest::addColumn<Point>("point");
    QTest::addColumn<qint64>("noon");
    QTest::addColumn<QString>("twice"); // the level crossed twice one way in the night: "", "up" or "down"
    QTest::newRow("Tokyo in December") << tokyo << qint64(localNoon(2026, 12, 16, tokyo)) << "";
    QTest::newRow("La Silla in March") << laSilla << qint64(localNoon(2027, 3, 9, laSilla)) << "";
    QTest::newRow("Tromsø at the equinox") << tromso << qint64(localNoon(2027, 3, 20, tromso)) << "";
    QTest::newRow("Tromsø in May: no darkness") << tromso << qint64(localNoon(2026, 5, 10, tromso)) << "";
    // 78.2 deg north on the Greenwich meridian, on Central European Time: its noon is
    // more than an hour before the Sun's, and in February the Sun, higher each day,
    // rises just after noon, sets, and rises again before the next noon.
    const Point west{0.0, 78.2, 3600}, east{30.0, 78.2, 3600};
    QTest::newRow("78.2° N in February: two sunrises") << west << qint64(localNoon(2027, 2, 16, west)) << "up";
    // At 30 deg east the Sun's noon comes first, and in October it sets just after the
    // zone's noon, rises, and sets again before the next.
    QTest::newRow("78.2° N in October: two sunsets") << east << qint64(localNoon(2026, 10, 24, east)) << "down";
}

void TestNight::sunsEventsAgainstErfa()
{
    QFETCH(Point, point);
    QFETCH(qint64, noon);
    QFETCH(QString, twice);
    const std::int64_t end = noon + 24 * msPerHour;
    const Night night = computeNight(inputFor(m42, point, noon, false), noon, end);
    auto sun = [&point](std::int64_t t) { return erfaSunAltitude(t, point); };
    const struct {
        const char *evening, *morning;
        double level;
        std::optional<std::int64_t> dusk, dawn;
    } levels[] = {
        {"sunset", "sunrise", -0.833, night.sunSet, night.sunRise},
        {"civil dusk", "civil dawn", -6.0, night.civilDusk, night.civilDawn},
        {"nautical dusk", "nautical dawn", -12.0, night.nauticalDusk, night.nauticalDawn},
        {"astronomical dusk", "astronomical dawn", -18.0, night.astronomicalDusk, night.astronomicalDawn},
    };
    bool sawTwice = false;
    for (const auto &l : levels) {
        const std::vector<Crossing> all = crossings(sun, l.level, noon, end);
        std::optional<Crossing> firstDown, lastUp;
        int ups = 0, downs = 0;
        for (const Crossing &c : all) {
            if (c.up) {
                lastUp = c;
                ++ups;
            } else {
                if (!firstDown)
                    firstDown = c;
                ++downs;
            }
        }
        sawTwice = sawTwice || (twice == "up" ? ups : twice == "down" ? downs : 0) > 1;
        for (const auto &[what, ours, theirs] : {std::tuple{l.evening, l.dusk, firstDown}, std::tuple{l.morning, l.dawn, lastUp}}) {
            QVERIFY2(ours.has_value() == theirs.has_value(),
                     qPrintable(QString("%1: %2, ERFA %3").arg(what, ours ? stamp(*ours) : "none", theirs ? stamp(theirs->t) : "none")));
            if (!ours)
                continue;
            // Within the seconds that 10" of the Sun's altitude takes there (the two
            // places of the Sun differ by less), and 5 s besides.
            const double allowed = 5.0 + 10.0 / 3600.0 / std::fabs(theirs->rate);
            const double apart = std::fabs(static_cast<double>(*ours - theirs->t)) / 1000.0;
            QVERIFY2(apart < allowed, qPrintable(QString("%1: %2, ERFA %3: %4 s apart (%5 s allowed)")
                                                     .arg(what, stamp(*ours), stamp(theirs->t))
                                                     .arg(apart)
                                                     .arg(allowed)));
        }
    }
    // The night is the one it is meant to be.
    QVERIFY2(twice.isEmpty() || sawTwice, qPrintable("no level was crossed twice " + twice));
}

void TestNight::samplesCoverTheNight()
{
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    const ObservationInput in = inputFor(m42Observed, tokyo, noon, true);
    // 25 hours: a night of the autumn's repeated hour.
    const Night night = computeNight(in, noon, noon + 25 * msPerHour);
    QCOMPARE(night.samples.size(), std::size_t(25 * 30 + 1));
    QCOMPARE(night.samples.front().utcMs, noon);
    QCOMPARE(night.samples.back().utcMs, noon + 25 * msPerHour);
    // Each sample is the calculation at its instant as the window shows it: the
    // observed altitude, refraction included.
    for (const std::size_t i : {std::size_t(0), std::size_t(333), night.samples.size() - 1}) {
        ObservationInput at = inputAt(in, night.samples[i].utcMs);
        const double shown = observe(at).altitude;
        QVERIFY2(std::fabs(night.samples[i].altitude - shown) < 1e-6,
                 qPrintable(QString("sample %1: %2°, the calculation %3°").arg(i).arg(night.samples[i].altitude).arg(shown)));
    }
}

// M42 on a December night in Tokyo: rises in the evening, transits near midnight, sets
// before dawn; the Sun sets before five and it is dark from about half past six.
void TestNight::winterNightInTokyo()
{
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    const Night night = computeNight(inputFor(m42, tokyo, noon, false), noon, noon + 24 * msPerHour);
    auto localHours = [noon](std::optional<std::int64_t> t) {
        return t ? 12.0 + static_cast<double>(*t - noon) / msPerHour : -1.0;
    };
    QVERIFY(night.rise && night.set && night.transit);
    const double rise = localHours(night.rise->utcMs), transit = localHours(night.transit->utcMs),
                 set = localHours(night.set->utcMs);
    QVERIFY2(rise > 17 && rise < 19, qPrintable(QString("rise at %1 h").arg(rise)));
    QVERIFY2(transit > 23 && transit < 24, qPrintable(QString("transit at %1 h").arg(transit)));
    QVERIFY2(set > 28 && set < 31, qPrintable(QString("set at %1 h").arg(set)));
    QVERIFY2(std::fabs(night.transit->altitude - (90 - 35.68 - 5.38)) < 0.2,
             qPrintable(QString("transit altitude %1°").arg(night.transit->altitude)));
    const double sunset = localHours(night.sunSet), dark = localHours(night.astronomicalDusk);
    QVERIFY2(sunset > 16.4 && sunset < 16.6, qPrintable(QString("sunset at %1 h").arg(sunset)));
    QVERIFY2(dark > 18.0 && dark < 18.3, qPrintable(QString("dark from %1 h").arg(dark)));
    QVERIFY(!night.circumpolar && !night.neverRises);
}

QTEST_GUILESS_MAIN(TestNight)
#include "test_night.moc"
