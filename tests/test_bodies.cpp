// The Sun, the Moon and the planets: the program's reduction re-done step by step
// with ERFA, and the places and the Moon's phase against an independent oracle, the
// Swiss Ephemeris (its JPL-based files from Debian's swe-basic-data), linked into
// this test only.
#include <array>
#include <cmath>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>
#include <swephexp.h>

#include "core/bodies.h"
#include "core/erfatime.h"
#include "core/skyparts.h"
#include "skytest.h"

using namespace core;
using namespace skytest;

namespace {

// A vector of the date (true equator and equinox) as right ascension and declination.
ApparentPlace ofDate(double rnpb[3][3], double gcrs[3])
{
    double v[3];
    eraRxp(rnpb, gcrs, v);
    double ra = 0, dec = 0;
    eraC2s(v, &ra, &dec);
    return {eraAnp(ra), dec};
}

// The reduction once more, by the other road, from the program's own geometry (the
// series, checked against the oracle below): equinox-based matrices (eraPnm06a) and
// sidereal time (eraGst06a) where the program goes through the CIO and the Earth
// rotation angle; the deflection and aberration through eraLdsun and eraAb from
// eraEpv00 directly.
ApparentPlace byErfaSteps(Body body, std::int64_t ms, double lonDeg, double latDeg)
{
    const ErfaTime t = erfaTime(ms);
    double rnpb[3][3];
    eraPnm06a(t.tt1, t.tt2, rnpb);
    const sky::BodyGeometry g = body == Body::Sun ? sky::BodyGeometry{} : sky::bodyGeometry(body, t);
    double geo[3] = {g.geo[0], g.geo[1], g.geo[2]};
    if (body == Body::Moon) {
        double v[3];
        eraRxp(rnpb, geo, v);
        double site[3];
        eraGd2gc(ERFA_WGS84, lonDeg * ERFA_DD2R, latDeg * ERFA_DD2R, 0.0, site);
        // The observer where it was when the light left the Moon.
        const double lightDays = eraPm(geo) * ERFA_AULT / ERFA_DAYSEC;
        const double gast = eraGst06a(t.ut11, t.ut12 - lightDays, t.tt1, t.tt2 - lightDays);
        const double siteOfDate[3] = {(std::cos(gast) * site[0] - std::sin(gast) * site[1]) / ERFA_DAU,
                                      (std::sin(gast) * site[0] + std::cos(gast) * site[1]) / ERFA_DAU, site[2] / ERFA_DAU};
        double ra = 0, dec = 0;
        eraC2s(std::array<double, 3>{v[0] - siteOfDate[0], v[1] - siteOfDate[1], v[2] - siteOfDate[2]}.data(), &ra, &dec);
        return {eraAnp(ra), dec};
    }
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(t.tt1, t.tt2, earthHelio, earthBary);
    if (body == Body::Sun)
        eraSxp(-1.0, earthHelio[0], geo);
    double direction[3], r = 0;
    eraPn(geo, &r, direction);
    double sunDistance = 0, fromSun[3];
    eraPn(earthHelio[0], &sunDistance, fromSun);
    if (body != Body::Sun) {
        double q[3] = {g.helio[0], g.helio[1], g.helio[2]}, planetFromSun[3];
        eraPn(q, &r, planetFromSun);
        double deflected[3];
        eraLd(1.0, direction, planetFromSun, fromSun, sunDistance, 1e-6 / std::fmax(sunDistance * sunDistance, 1.0),
              deflected);
        eraCp(deflected, direction);
    }
    double v[3];
    eraSxp(ERFA_AULT / ERFA_DAYSEC, earthBary[1], v);
    double aberrated[3];
    eraAb(direction, v, sunDistance, std::sqrt(1.0 - eraPdp(v, v)), aberrated);
    return ofDate(rnpb, aberrated);
}

// Swiss Ephemeris' numbers for the bodies.
int sweNumber(Body b)
{
    static const int numbers[] = {SE_SUN, SE_MOON, SE_MERCURY, SE_VENUS, SE_MARS, SE_JUPITER, SE_SATURN, SE_URANUS, SE_NEPTUNE};
    return numbers[static_cast<int>(b)];
}

// Arcseconds allowed from the oracle at the same TT: the Sun from eraEpv00; the Moon
// from ELP2000-82B with its mean longitude brought to DE405's; the planets from
// VSOP87 as libnova carries it, whose shortened series for Uranus and Neptune
// stray by up to 20,000 and 45,000 km.
double allowance(Body b)
{
    switch (b) {
    case Body::Sun: return 1.0;
    case Body::Moon: return 1.5;
    case Body::Uranus:
    case Body::Neptune: return 2.5;
    default: return 1.0;
    }
}

} // namespace

class TestBodies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chainStepByStep_data();
    void chainStepByStep();
    void deltaTAgreesWithObserved_data();
    void deltaTAgreesWithObserved();
    void agreesWithSwissEphemeris_data();
    void agreesWithSwissEphemeris();
};

void TestBodies::initTestCase()
{
    swe_set_ephe_path(const_cast<char *>("/usr/share/libswe/ephe"));
}

void TestBodies::cleanupTestCase()
{
    swe_close();
}

void TestBodies::chainStepByStep_data()
{
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::newRow("1903, Greenwich") << qint64(utcMs(1903, 5, 17, 22, 40)) << 0.0 << 51.48;
    QTest::newRow("2026, Tokyo") << qint64(utcMs(2026, 12, 16, 12)) << 135.15 << 34.26;
    QTest::newRow("2099, La Silla") << qint64(utcMs(2099, 8, 2, 4, 13, 7)) << -70.73 << -29.26;
}

void TestBodies::chainStepByStep()
{
    QFETCH(qint64, instant);
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    for (const Body b : allBodies) {
        const ApparentPlace expected = byErfaSteps(b, instant, longitude, latitude);
        const double apart = arcsecApart(bodyPlace(b, instant, longitude, latitude), expected.ra, expected.dec);
        QVERIFY2(apart < 0.01, qPrintable(QStringLiteral("%1: %2\" from ERFA's steps").arg(nameOf(b)).arg(apart)));
    }
}

void TestBodies::deltaTAgreesWithObserved_data()
{
    // The Swiss Ephemeris tabulates delta T as observed (from eclipses and
    // occultations, then from the Earth's rotation measured). Each of Espenak and
    // Meeus' polynomials is held to it month by month through its span, where the
    // observations of each century allow: an error in a coefficient beyond the
    // constant shows where the polynomial runs away from them. From 1960 the leap
    // seconds keep UTC within 0.9 s of UT1.
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<int>("lastYear");
    QTest::addColumn<double>("allowed"); // seconds
    // Before 1700 the two fits part by up to 29 s (at 1620: the observations are
    // few), by 5.5 s at 1700 and 4.9 s around 1800.
    QTest::newRow("1620-1699") << 1620 << 1699 << 30.0;
    QTest::newRow("1700-1799") << 1700 << 1799 << 6.0;
    QTest::newRow("1800-1899") << 1800 << 1899 << 5.5;
    QTest::newRow("1900-1959") << 1900 << 1959 << 1.5;
    QTest::newRow("1960 to the last leap second") << 1960 << lastYearOfTable() << 1.0;
}

void TestBodies::deltaTAgreesWithObserved()
{
    QFETCH(int, firstYear);
    QFETCH(int, lastYear);
    QFETCH(double, allowed);
    double worst = 0;
    for (int year = firstYear; year <= lastYear; ++year)
        for (int month = 1; month <= 12; ++month) {
            const std::int64_t t = utcMs(year, month, 1);
            const double theirs = swe_deltat_ex(erfaTime(t).ut11 + erfaTime(t).ut12, SEFLG_SWIEPH, nullptr) * ERFA_DAYSEC;
            const double apart = std::fabs(deltaT(t) - theirs);
            QVERIFY2(apart < allowed, qPrintable(QStringLiteral("%1-%2: delta T %3 s, observed %4 s")
                                                     .arg(year)
                                                     .arg(month)
                                                     .arg(deltaT(t))
                                                     .arg(theirs)));
            worst = std::fmax(worst, apart);
        }
    qInfo("worst: %.2f s", worst);
}

void TestBodies::agreesWithSwissEphemeris_data()
{
    // At the same TT the two ephemerides alone are compared, from 1900 to 2100: the
    // oracle is given the program's TT - UT (delta T), so that the Earth has turned
    // alike for the Moon's parallax too. Through UTC, where delta T is known (from
    // 1900 to the last year of the leap seconds), each takes its own: the program
    // Espenak and Meeus' values before 1960 and the leap seconds since, with UT1 taken
    // as UTC, the oracle the values observed. The Moon, 0.55" a second along its
    // orbit, then keeps its allowance from 1972 (UT1 within 0.9 s of UTC), and 5"
    // before.
    QTest::addColumn<bool>("sameTt");
    QTest::addColumn<int>("lastYear");
    QTest::newRow("the same TT, 1900-2100") << true << 2100;
    QTest::newRow("through UTC, 1900 to the last leap second") << false << lastYearOfTable();
}

void TestBodies::agreesWithSwissEphemeris()
{
    QFETCH(bool, sameTt);
    QFETCH(int, lastYear);
    const struct {
        double lon, lat;
    } points[] = {{135.15, 34.26}, {-70.73, -29.26}, {18.94, 69.65}};
    double worst[9] = {};
    double worstPhase = 0;
    int n = 0;
    const std::int64_t end = utcMs(lastYear, 12, 31, 23, 59);
    for (std::int64_t t = utcMs(1900, 1, 1, 5); t < end; t += std::int64_t{86'400'000} * 97 + 11'111'111) {
        const ErfaTime et = erfaTime(t);
        const double jdUt = et.ut11 + et.ut12;
        swe_set_delta_t_userdef(sameTt ? deltaT(t) / ERFA_DAYSEC : SE_DELTAT_AUTOMATIC);
        const auto &point = points[n++ % 3];
        swe_set_topo(point.lon, point.lat, 0.0);
        double sun[6];
        char error[AS_MAXCH] = "";
        QVERIFY2(swe_calc_ut(jdUt, SE_SUN, SEFLG_SWIEPH | SEFLG_EQUATORIAL, sun, error) >= 0, error);
        for (const Body b : allBodies) {
            const int flags = SEFLG_SWIEPH | SEFLG_EQUATORIAL | (b == Body::Moon ? SEFLG_TOPOCTR : 0);
            double x[6];
            const int used = swe_calc_ut(jdUt, sweNumber(b), flags, x, error);
            QVERIFY2(used >= 0 && (used & SEFLG_SWIEPH),
                     qPrintable(QStringLiteral("Swiss Ephemeris without its files (swe-basic-data): %1").arg(error)));
            // A planet behind the Sun's disc (or crossing it) is seen by nobody, and
            // there the two reckon the light's bending differently: ERFA limits it,
            // the Swiss Ephemeris takes the Sun's mass inside the ray's reach.
            if (b != Body::Sun && b != Body::Moon && eraSeps(x[0] * ERFA_DD2R, x[1] * ERFA_DD2R, sun[0] * ERFA_DD2R,
                                                              sun[1] * ERFA_DD2R) < 0.3 * ERFA_DD2R)
                continue;
            const double allowed = !sameTt && b == Body::Moon && t < utcMs(1972, 1, 1) ? 5.0 : allowance(b);
            const double apart = arcsecApart(bodyPlace(b, t, point.lon, point.lat), x[0] * ERFA_DD2R, x[1] * ERFA_DD2R);
            QVERIFY2(apart < allowed, qPrintable(QStringLiteral("%1 at %2 UTC (%3, %4): %5\" from the Swiss Ephemeris")
                                                     .arg(nameOf(b))
                                                     .arg(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate))
                                                     .arg(point.lon)
                                                     .arg(point.lat)
                                                     .arg(apart)));
            worst[static_cast<int>(b)] = std::fmax(worst[static_cast<int>(b)], apart);
        }
        double attributes[20];
        QVERIFY(swe_pheno_ut(jdUt, SE_MOON, SEFLG_SWIEPH, attributes, error) >= 0);
        const double phaseApart = std::fabs(moonIllumination(t) - attributes[1]);
        QVERIFY2(phaseApart < 0.01, qPrintable(QStringLiteral("illuminated fraction at %1 ms UTC: %2, Swiss %3")
                                                   .arg(t)
                                                   .arg(moonIllumination(t))
                                                   .arg(attributes[1])));
        worstPhase = std::fmax(worstPhase, phaseApart);
    }
    // A test that passes narrowly should say so when run by hand.
    qInfo("worst: Sun %.2f\", Moon %.2f\", Mercury %.2f\", Venus %.2f\", Mars %.2f\", Jupiter %.2f\", Saturn %.2f\", "
          "Uranus %.2f\", Neptune %.2f\", illuminated fraction %.5f",
          worst[0], worst[1], worst[2], worst[3], worst[4], worst[5], worst[6], worst[7], worst[8], worstPhase);
}

QTEST_GUILESS_MAIN(TestBodies)
#include "test_bodies.moc"
