// The Sun, the Moon and the planets: the program's chain re-done step by step with
// ERFA, and the places and the Moon's phase against an independent oracle, the Swiss
// Ephemeris (its JPL-based files from Debian's swe-basic-data), linked into this test
// only.
#include <array>
#include <cmath>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>
#include <swephexp.h>

#include "core/bodies.h"
#include "core/erfatime.h"
#include "skytest.h"

using namespace core;
using namespace skytest;

namespace {

// Light time for a distance in au, days.
double lightDays(double au)
{
    return au * ERFA_AULT / ERFA_DAYSEC;
}

// A vector of the date (true equator and equinox) as right ascension and declination.
ApparentPlace ofDate(double rnpb[3][3], double gcrs[3])
{
    double v[3];
    eraRxp(rnpb, gcrs, v);
    double ra = 0, dec = 0;
    eraC2s(v, &ra, &dec);
    return {eraAnp(ra), dec};
}

// The chain once more, by the other road: equinox-based matrices (eraPnm06a) and
// sidereal time (eraGst06a) where the program goes through the CIO and the Earth
// rotation angle.
ApparentPlace byErfaSteps(Body body, std::int64_t ms, double lonDeg, double latDeg)
{
    const Scales s = scales(ms);
    double rnpb[3][3];
    eraPnm06a(s.jd0, s.tt, rnpb);
    if (body == Body::Moon) {
        double moon[2][3];
        eraMoon98(s.jd0, s.tt, moon);
        double retarded[3];
        eraPpsp(moon[0], -lightDays(eraPm(moon[0])), moon[1], retarded);
        double v[3];
        eraRxp(rnpb, retarded, v);
        double site[3];
        eraGd2gc(ERFA_WGS84, lonDeg * ERFA_DD2R, latDeg * ERFA_DD2R, 0.0, site);
        const double gast = eraGst06a(s.jd0, s.day, s.jd0, s.tt);
        const double siteOfDate[3] = {(std::cos(gast) * site[0] - std::sin(gast) * site[1]) / ERFA_DAU,
                                      (std::sin(gast) * site[0] + std::cos(gast) * site[1]) / ERFA_DAU, site[2] / ERFA_DAU};
        double ra = 0, dec = 0;
        eraC2s(std::array<double, 3>{v[0] - siteOfDate[0], v[1] - siteOfDate[1], v[2] - siteOfDate[2]}.data(), &ra, &dec);
        return {eraAnp(ra), dec};
    }
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(s.jd0, s.tt, earthHelio, earthBary);
    double geo[3];
    eraSxp(-1.0, earthHelio[0], geo);
    if (body != Body::Sun) {
        const int np[] = {0, 0, 1, 2, 4, 5, 6, 7, 8};
        double tau = 0.0;
        for (int i = 0; i < 3; ++i) {
            double planet[2][3];
            eraPlan94(s.jd0, s.tt - tau, np[static_cast<int>(body)], planet);
            eraPmp(planet[0], earthHelio[0], geo);
            tau = lightDays(eraPm(geo));
        }
    }
    double direction[3], r = 0;
    eraPn(geo, &r, direction);
    double sunDistance = 0, fromSun[3];
    eraPn(earthHelio[0], &sunDistance, fromSun);
    if (body != Body::Sun)
        eraLdsun(direction, fromSun, sunDistance, direction);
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

// Arcseconds allowed from the oracle: the Sun from eraEpv00; the Moon from eraMoon98
// (20" at worst); the planets from eraPlan94, whose documented errors reach
// arcminutes for the outer planets.
double allowance(Body b)
{
    switch (b) {
    case Body::Sun: return 5.0;
    case Body::Moon: return 60.0;
    default: return 150.0;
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
        QVERIFY2(apart < 1.0, qPrintable(QStringLiteral("%1: %2\" from ERFA's steps").arg(nameOf(b)).arg(apart)));
    }
}

void TestBodies::agreesWithSwissEphemeris_data()
{
    // TT - UT: the program takes UT1 as the clock's UTC and TT from the leap seconds,
    // so TT - UT stays 32.184 s before 1960 and 69.184 s after the table's last leap
    // second (2017), where the Earth's real rotation gave -2 s in 1900 and the Swiss
    // Ephemeris' forecast gives 93 s in 2100. The Moon, 0.55" a second along its
    // orbit, is then placed up to 19" (1900) and 13" (2100) off; the planets by far
    // less. Both ways are checked: with Swiss's TT - UT set to the program's (the
    // ephemerides alone), and with its own (the program's whole error).
    QTest::addColumn<bool>("programsTimeScale");
    QTest::newRow("the same TT") << true;
    QTest::newRow("Swiss Ephemeris' own delta T") << false;
}

void TestBodies::agreesWithSwissEphemeris()
{
    QFETCH(bool, programsTimeScale);
    const struct {
        double lon, lat;
    } points[] = {{135.15, 34.26}, {-70.73, -29.26}, {18.94, 69.65}};
    double worst[9] = {};
    double worstPhase = 0;
    int n = 0;
    for (std::int64_t t = utcMs(1900, 1, 1, 5); t < utcMs(2100, 12, 31); t += std::int64_t{86'400'000} * 97 + 11'111'111) {
        const ErfaTime et = erfaTime(t);
        const double jdUt = et.ut11 + et.ut12;
        swe_set_delta_t_userdef(programsTimeScale ? (et.tt1 - et.ut11) + (et.tt2 - et.ut12) : SE_DELTAT_AUTOMATIC);
        const auto &point = points[n++ % 3];
        swe_set_topo(point.lon, point.lat, 0.0);
        for (const Body b : allBodies) {
            const int flags = SEFLG_SWIEPH | SEFLG_EQUATORIAL | (b == Body::Moon ? SEFLG_TOPOCTR : 0);
            double x[6];
            char error[AS_MAXCH] = "";
            const int used = swe_calc_ut(jdUt, sweNumber(b), flags, x, error);
            QVERIFY2(used >= 0 && (used & SEFLG_SWIEPH),
                     qPrintable(QStringLiteral("Swiss Ephemeris without its files (swe-basic-data): %1").arg(error)));
            const double apart = arcsecApart(bodyPlace(b, t, point.lon, point.lat), x[0] * ERFA_DD2R, x[1] * ERFA_DD2R);
            QVERIFY2(apart < allowance(b), qPrintable(QStringLiteral("%1 at %2 ms UTC (%3, %4): %5\" from the Swiss Ephemeris")
                                                          .arg(nameOf(b))
                                                          .arg(t)
                                                          .arg(point.lon)
                                                          .arg(point.lat)
                                                          .arg(apart)));
            worst[static_cast<int>(b)] = std::fmax(worst[static_cast<int>(b)], apart);
        }
        double attributes[20];
        char error[AS_MAXCH] = "";
        QVERIFY(swe_pheno_ut(jdUt, SE_MOON, SEFLG_SWIEPH, attributes, error) >= 0);
        const double phaseApart = std::fabs(moonIllumination(t) - attributes[1]);
        QVERIFY2(phaseApart < 0.01, qPrintable(QStringLiteral("illuminated fraction at %1 ms UTC: %2, Swiss %3")
                                                   .arg(t)
                                                   .arg(moonIllumination(t))
                                                   .arg(attributes[1])));
        worstPhase = std::fmax(worstPhase, phaseApart);
    }
    QVERIFY(n > 700);
    // A test that passes narrowly should say so when run by hand.
    qInfo("worst: Sun %.2f\", Moon %.1f\", Mercury %.1f\", Venus %.1f\", Mars %.1f\", Jupiter %.1f\", Saturn %.1f\", "
          "Uranus %.1f\", Neptune %.1f\", illuminated fraction %.5f",
          worst[0], worst[1], worst[2], worst[3], worst[4], worst[5], worst[6], worst[7], worst[8], worstPhase);
}

QTEST_GUILESS_MAIN(TestBodies)
#include "test_bodies.moc"
