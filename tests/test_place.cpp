// Places of the date: ERFA's time scales from the clock's milliseconds, catalogue
// units, the apparent place of a star against known values and ERFA's own chain,
// and refraction against ERFA's observed places and Saemundsson's formula.
#include <cmath>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>

#include "core/erfatime.h"
#include "core/night.h"
#include "core/place.h"
#include "core/sidereal.h"
#include "skytest.h"

using namespace core;
using namespace skytest;

namespace {

// A calendar date and time of a two-part Julian date, to the millisecond; "UTC"
// reads ERFA's quasi Julian date.
QString dateText(const char *scale, double d1, double d2)
{
    int y = 0, mo = 0, d = 0, hmsf[4] = {};
    if (eraD2dtf(scale, 3, d1, d2, &y, &mo, &d, hmsf) < 0)
        return QStringLiteral("<refused>");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, hmsf[0], hmsf[1], hmsf[2], hmsf[3]);
}

double secondsApart(double a1, double a2, double b1, double b2)
{
    return ((a1 - b1) + (a2 - b2)) * ERFA_DAYSEC;
}

CatalogPlace star(double raHours, double decDeg)
{
    return catalogPlace(raHours * 15.0 * ERFA_DD2R, decDeg * ERFA_DD2R, 0, 0, 0, 0);
}

// Geometric altitude (degrees) from hour angle, declination and latitude: the
// program's spherical formula.
double geometricAltitude(double hourAngle, double dec, double latitudeDeg)
{
    const double phi = latitudeDeg * ERFA_DD2R;
    return std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(hourAngle))
           * ERFA_DR2D;
}

} // namespace

class TestPlace : public QObject {
    Q_OBJECT
private slots:
    void timeScales_data();
    void timeScales();
    void timeScalesOutsideErfasYears();
    void deltaTOutsideTheLeapSeconds_data();
    void deltaTOutsideTheLeapSeconds();
    void deltaTRunsOnAtTheTablesEnds_data();
    void deltaTRunsOnAtTheTablesEnds();
    void properMotionUnits_data();
    void properMotionUnits();
    void knownPlaces_data();
    void knownPlaces();
    void hourAngleIsErfasChain_data();
    void hourAngleIsErfasChain();
    void refractionMatchesErfaObserved_data();
    void refractionMatchesErfaObserved();
    void refractionNearTheHorizon_data();
    void refractionNearTheHorizon();
    void refractionIsSmooth();
    void objectOnTheHorizonIsSeenOnIt();
    void noRefractionBelowTheHorizon();
    void refractionIsFiniteEverywhere();
};

void TestPlace::timeScales_data()
{
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<double>("ttMinusUtc"); // seconds
    QTest::newRow("one millisecond before 1970 belongs to 1969")
        << qint64(-1) << "1969-12-31 23:59:59.999" << 32.184 + 4.21317 + (40586.0 + 86399.999 / 86400 - 39126) * 0.002592;
    QTest::newRow("a day and a half before 1970") << qint64(-129'600'000) << "1969-12-30 12:00:00.000"
                                                  << 32.184 + 4.21317 + (40585.5 - 39126) * 0.002592;
    // Before UTC began: Espenak and Meeus' polynomial for 1900-1920 at the Julian year
    // 1900.00274.
    QTest::newRow("1900: no leap seconds yet, delta T") << qint64(utcMs(1900, 1, 1, 12)) << "1900-01-01 12:00:00.000"
                                                        << -2.7859098;
    QTest::newRow("half a second before the leap second of 2016")
        << qint64(utcMs(2016, 12, 31, 23, 59, 59, 500)) << "2016-12-31 23:59:59.500" << 68.184;
    QTest::newRow("just after it") << qint64(utcMs(2017, 1, 1, 0, 0, 0, 1)) << "2017-01-01 00:00:00.001" << 69.184;
    // Long after the table: no leap second is known, and the clock shows UTC.
    QTest::newRow("2200: the table's last leap second still in force")
        << qint64(utcMs(2200, 12, 31, 18, 7, 3, 250)) << "2200-12-31 18:07:03.250" << lastTtMinusUtc();
}

void TestPlace::timeScales()
{
    QFETCH(qint64, instant);
    QFETCH(QString, utc);
    QFETCH(double, ttMinusUtc);
    const ErfaTime t = erfaTime(instant);
    QCOMPARE(dateText("UTC", t.utc1, t.utc2), utc);
    // UT1 is UTC read as a plain Julian date: the same clock reading.
    QCOMPARE(dateText("UT1", t.ut11, t.ut12), utc);
    const double ttUt1 = secondsApart(t.tt1, t.tt2, t.ut11, t.ut12);
    QVERIFY2(std::fabs(ttUt1 - ttMinusUtc) < 1e-5,
             qPrintable(QStringLiteral("TT - UT1 = %1 s, expected %2 s").arg(ttUt1, 0, 'f', 6).arg(ttMinusUtc, 0, 'f', 6)));
    QVERIFY2(std::fabs(secondsApart(t.tt1, t.tt2, t.tai1, t.tai2) - ERFA_TTMTAI) < 1e-5, "TT - TAI is not 32.184 s");
}

void TestPlace::timeScalesOutsideErfasYears()
{
    // ERFA takes no dates before -4799: TT is then still UT1 + delta T (the long-term
    // parabola: some 41 hours), and the sidereal time stays a number.
    const std::int64_t instant = daysFromCivil(-5000, 3, 1) * msPerDay + 3'600'000;
    const ErfaTime t = erfaTime(instant);
    QVERIFY(std::fabs(secondsApart(t.tt1, t.tt2, t.ut11, t.ut12) - 148806.35) < 1.0);
    QVERIFY(std::fabs(secondsApart(t.tt1, t.tt2, t.tai1, t.tai2) - ERFA_TTMTAI) < 1e-3);
    const double gast = apparentSiderealTime(instant);
    QVERIFY(gast >= 0.0 && gast < 1.0);
}

void TestPlace::deltaTOutsideTheLeapSeconds_data()
{
    // Espenak and Meeus' published values: each polynomial's constant term is its
    // value at the start of its year (the program counts Julian years, a day or so
    // from the calendar's, and the polynomials meet within some 0.02 s: a few
    // hundredths of a second here).
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<double>("expected"); // seconds
    QTest::newRow("1600") << qint64(utcMs(1600, 1, 1)) << 120.0;
    QTest::newRow("1700") << qint64(utcMs(1700, 1, 1)) << 8.83;
    QTest::newRow("1800") << qint64(utcMs(1800, 1, 1)) << 13.72;
    QTest::newRow("1860") << qint64(utcMs(1860, 1, 1)) << 7.62;
    QTest::newRow("1900") << qint64(utcMs(1900, 1, 1)) << -2.79;
    QTest::newRow("1920") << qint64(utcMs(1920, 1, 1)) << 21.20;
    QTest::newRow("1950") << qint64(utcMs(1950, 1, 1)) << 29.07;
    // After the table TT - UTC stays its last value: UT1 is taken as the UTC the clock
    // shows, and a prediction of delta T (71.3 s in 2030, 88 s in 2050) would be a
    // count of leap seconds nobody has announced.
    const int end = lastYearOfTable() + 1;
    QTest::addRow("%d-01-01, the first day after the table", end) << qint64(utcMs(end, 1, 1)) << lastTtMinusUtc();
    QTest::newRow("2030") << qint64(utcMs(2030, 7, 1)) << lastTtMinusUtc();
    QTest::newRow("2140") << qint64(utcMs(2140, 1, 1)) << lastTtMinusUtc();
    QTest::newRow("2500") << qint64(utcMs(2500, 1, 1)) << lastTtMinusUtc();
}

void TestPlace::deltaTOutsideTheLeapSeconds()
{
    QFETCH(qint64, instant);
    QFETCH(double, expected);
    const double dt = deltaT(instant);
    // Published to a hundredth of a second; the table's value is exact.
    QVERIFY2(std::fabs(dt - expected) < (instant < utcMs(1960, 1, 1) ? 0.1 : 1e-6),
             qPrintable(QStringLiteral("delta T = %1 s, published %2 s").arg(dt, 0, 'f', 3).arg(expected, 0, 'f', 3)));
}

void TestPlace::deltaTRunsOnAtTheTablesEnds_data()
{
    // Where ERFA's table of leap seconds begins (1960) and where its release stops
    // vouching for it (the start of the first year it calls doubtful), TT goes on
    // with the clock: a step of delta T there would move the Moon by 0.55" a second.
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<double>("allowedStep"); // seconds
    const int year = lastYearOfTable();
    // Espenak and Meeus' fit meets the first rate of UTC within 0.03 s.
    QTest::newRow("1960") << qint64(utcMs(1960, 1, 1)) << 0.05;
    QTest::addRow("the table's end, %d-01-01", year + 1) << qint64(utcMs(year + 1, 1, 1)) << 1e-6;
}

void TestPlace::deltaTRunsOnAtTheTablesEnds()
{
    QFETCH(qint64, instant);
    QFETCH(double, allowedStep);
    const double step = deltaT(instant) - deltaT(instant - 1);
    QVERIFY2(std::fabs(step) < allowedStep, qPrintable(QStringLiteral("delta T steps by %1 s").arg(step)));
}

void TestPlace::properMotionUnits_data()
{
    // Catalogue motions (mas a year) and declinations; a century of motion must be
    // an arc of the catalogue's length in its direction, whatever the declination.
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<double>("pmRaCosDec");
    QTest::addColumn<double>("pmDec");
    QTest::newRow("Barnard's star") << 4.6934 << -798.58 << 10328.12;
    QTest::newRow("far north, east") << 80.0 << 1000.0 << 0.0;
    QTest::newRow("far south, west and north") << -70.0 << -500.0 << 300.0;
    QTest::newRow("close to the pole") << 89.9 << 120.0 << -40.0;
}

void TestPlace::properMotionUnits()
{
    QFETCH(double, decDeg);
    QFETCH(double, pmRaCosDec);
    QFETCH(double, pmDec);
    const CatalogPlace p = catalogPlace(1.2, decDeg * ERFA_DD2R, pmRaCosDec, pmDec, 100.0, 0.0);
    QCOMPARE(p.parallax, 0.1);
    double ra = 0, dec = 0, pmr = 0, pmd = 0, px = 0, rv = 0;
    QVERIFY(eraPmsafe(p.ra, p.dec, p.pmRa, p.pmDec, p.parallax, p.rv, ERFA_DJ00, 0.0, ERFA_DJ00, 36525.0, &ra, &dec,
                      &pmr, &pmd, &px, &rv)
            == 0);
    const double arc = eraSeps(p.ra, p.dec, ra, dec) * ERFA_DR2AS;
    const double expectedArc = std::hypot(pmRaCosDec, pmDec) / 10.0; // mas a year over 100 years, in "
    QVERIFY2(std::fabs(arc - expectedArc) < 1e-3 * expectedArc,
             qPrintable(QStringLiteral("moved %1\" in a century, expected %2\"").arg(arc).arg(expectedArc)));
    const double direction = eraAnpm(eraPas(p.ra, p.dec, ra, dec) - std::atan2(pmRaCosDec, pmDec)) * ERFA_DR2D;
    QVERIFY2(std::fabs(direction) < 0.1, qPrintable(QStringLiteral("moved %1 deg off its direction").arg(direction)));
}

void TestPlace::knownPlaces_data()
{
    QTest::addColumn<QString>("raText");  // J2000, "hh mm ss.s"
    QTest::addColumn<QString>("decText"); // J2000, "+dd mm ss.s"
    QTest::addColumn<QList<double>>("motion"); // mu-alpha*, mu-delta (mas/yr), parallax (mas), rv (km/s)
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<QString>("apparent");
    const QList<double> none{0, 0, 0, 0};
    QTest::newRow("Polaris with its motion") << "02 31 49.09" << "+89 15 50.8" << QList<double>{44.48, -11.85, 7.54, -16.42}
                                             << qint64(utcMs(2025, 1, 1)) << "03h 05m 05.5s +89 22 26.4";
    QTest::newRow("Polaris as typed") << "02 31 49.09" << "+89 15 50.8" << none << qint64(utcMs(2025, 1, 1))
                                      << "03h 04m 59.1s +89 22 26.8";
    QTest::newRow("M42") << "05 35 17.3" << "-05 23 28" << none << qint64(utcMs(2026, 12, 16, 12))
                         << "05h 36m 38.8s -05 22 23.4";
}

void TestPlace::knownPlaces()
{
    QFETCH(QString, raText);
    QFETCH(QString, decText);
    QFETCH(QList<double>, motion);
    QFETCH(qint64, instant);
    QFETCH(QString, apparent);
    const QStringList r = raText.split(' ');
    const QStringList d = decText.mid(1).split(' ');
    double ra = 0, dec = 0;
    QCOMPARE(eraTf2a('+', r[0].toInt(), r[1].toInt(), r[2].toDouble(), &ra), 0);
    QCOMPARE(eraAf2a(decText[0].toLatin1(), d[0].toInt(), d[1].toInt(), d[2].toDouble(), &dec), 0);
    const CatalogPlace place = catalogPlace(ra, dec, motion[0], motion[1], motion[2], motion[3]);
    QCOMPARE(placeText(apparentPlace(place, instant)), apparent);
}

void TestPlace::hourAngleIsErfasChain_data()
{
    QTest::addColumn<double>("decDeg");
    for (const double dec : {-89.0, -75.0, -45.0, -10.0, 0.0, 20.0, 50.0, 80.0, 89.0})
        QTest::newRow(qPrintable(QStringLiteral("declination %1").arg(dec))) << dec;
}

void TestPlace::hourAngleIsErfasChain()
{
    // From 1900 to 2100, the hour angle formed with the apparent right ascension is
    // ERFA's own: sidereal time + longitude - (CIRS right ascension - equation of
    // the origins), each from ERFA at TT from the leap-second table.
    QFETCH(double, decDeg);
    const double longitude = 135.15 * ERFA_DD2R;
    int cases = 0;
    for (std::int64_t t = utcMs(1900, 1, 1, 3); t < utcMs(2100, 12, 31); t += std::int64_t{86'400'000} * 1999 + 7'654'321) {
        const Scales s = scales(t);
        const double gast = eraGst06a(s.jd0, s.day, s.jd0, s.tt);
        const double eo = eraEo06a(s.jd0, s.tt);
        for (const double raHours : {0.7, 7.3, 13.9, 20.5}) {
            const CatalogPlace place = catalogPlace(raHours * 15 * ERFA_DD2R, decDeg * ERFA_DD2R, 25.0, -40.0, 12.0, 30.0);
            double ri = 0, di = 0, eoAtci = 0;
            eraAtci13(place.ra, place.dec, place.pmRa, place.pmDec, place.parallax, place.rv, s.jd0, s.tt, &ri, &di, &eoAtci);
            const ApparentPlace p = apparentPlace(place, t);
            const double apart = msOfTimeApart(gast + longitude - p.ra, gast + longitude - (ri - eo));
            const double decApart = std::fabs(p.dec - di) * ERFA_DR2AS;
            QVERIFY2(apart < 1.0 && decApart < 0.01,
                     qPrintable(QStringLiteral("%1 ms UTC, RA %2 h: hour angle %3 ms apart, declination %4\" apart")
                                    .arg(t)
                                    .arg(raHours)
                                    .arg(apart)
                                    .arg(decApart)));
            ++cases;
        }
    }
    QVERIFY(cases > 100);
}

void TestPlace::refractionMatchesErfaObserved_data()
{
    QTest::addColumn<double>("raHours"); // J2000
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<qint64>("day"); // an instant; the test runs through the day from it
    QTest::newRow("Sirius from Tokyo") << 6.7525 << -16.7161 << 135.15 << 34.26 << qint64(utcMs(2026, 12, 16));
    QTest::newRow("Vega from Mauna Kea") << 18.6156 << 38.7837 << -155.47 << 19.82 << qint64(utcMs(1950, 6, 21));
    QTest::newRow("Canopus from La Silla") << 6.3992 << -52.6957 << -70.73 << -29.26 << qint64(utcMs(2090, 3, 1));
    QTest::newRow("Arcturus from Tromso") << 14.2610 << 19.1825 << 18.94 << 69.65 << qint64(utcMs(2017, 1, 1));
    QTest::newRow("Polaris from Quito") << 2.5303 << 89.2641 << -78.51 << -0.22 << qint64(utcMs(2003, 8, 8));
}

void TestPlace::refractionMatchesErfaObserved()
{
    // The program's geometric altitude (spherical formula, hour angle from the
    // apparent sidereal time and the apparent place) plus refraction is ERFA's
    // observed altitude for the same air, UT1 = UTC, no polar motion, height 0, where
    // the program takes ERFA's model: above 20 deg. Below 15 deg it is the geometric
    // altitude that Saemundsson's formula lifts (written out here), from the horizon.
    QFETCH(double, raHours);
    QFETCH(double, decDeg);
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(qint64, day);
    const CatalogPlace place = star(raHours, decDeg);
    double worst = 0, worstLow = 0;
    int high = 0, low = 0;
    for (std::int64_t t = day; t < day + msPerDay; t += 240'000 + 1357) {
        const ApparentPlace p = apparentPlace(place, t);
        const double ha = apparentSiderealTime(t) * ERFA_D2PI + longitude * ERFA_DD2R - p.ra;
        const double geometric = geometricAltitude(ha, p.dec, latitude);
        if (geometric >= 0.0 && geometric < 15.0) {
            const double lift = 1.02 / std::tan((geometric + 10.3 / (geometric + 5.11)) * ERFA_DD2R) / 60.0 * 1013.25 / 1010.0;
            worstLow = std::fmax(worstLow, std::fabs(refraction(geometric) - lift) * 3600.0);
            ++low;
        }
        if (geometric < 20.0)
            continue;
        const ErfaTime et = erfaTime(t);
        double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0, eo = 0;
        // ERFA warns (1) of years outside its leap-second table, and computes.
        QVERIFY(eraAtco13(place.ra, place.dec, 0, 0, 0, 0, et.utc1, et.utc2, 0.0, longitude * ERFA_DD2R,
                          latitude * ERFA_DD2R, 0.0, 0.0, 0.0, 1013.25, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo)
                >= 0);
        worst = std::fmax(worst, std::fabs(geometric + refraction(geometric) - (90.0 - zob * ERFA_DR2D)) * 3600.0);
        ++high;
    }
    QVERIFY2(worst < 1.0, qPrintable(QStringLiteral("above 20 deg: %1\" from ERFA").arg(worst)));
    QVERIFY2(worstLow < 0.01, qPrintable(QStringLiteral("0 to 15 deg: %1\" from Saemundsson's formula").arg(worstLow)));
    QVERIFY2(high + low > 0, "the star never rose");
}

void TestPlace::refractionNearTheHorizon_data()
{
    // Saemundsson's formula, 1.02' / tan(h + 10.3' / (h + 5.11)) of the geometric
    // altitude h, tabulated for 1010 hPa and 10 deg C; standard air (1013.25 hPa, the
    // same temperature) refracts in proportion to its pressure.
    QTest::addColumn<double>("altitudeDeg");
    QTest::addColumn<double>("tabulatedArcmin");
    QTest::newRow("0 deg") << 0.0 << 28.98;
    QTest::newRow("1 deg") << 1.0 << 21.74;
    QTest::newRow("2 deg") << 2.0 << 16.93;
    QTest::newRow("5 deg") << 5.0 << 9.67;
    QTest::newRow("10 deg") << 10.0 << 5.41;
}

void TestPlace::refractionNearTheHorizon()
{
    QFETCH(double, altitudeDeg);
    QFETCH(double, tabulatedArcmin);
    const double arcmin = refraction(altitudeDeg) * 60.0;
    const double expected = tabulatedArcmin * 1013.25 / 1010.0;
    QVERIFY2(std::fabs(arcmin - expected) < 0.01,
             qPrintable(QStringLiteral("%1': Saemundsson's table gives %2'").arg(arcmin, 0, 'f', 3).arg(expected, 0, 'f', 3)));
}

void TestPlace::refractionIsSmooth()
{
    // From the horizon up through the hand-over to ERFA's model, the refraction and
    // its rate have no jump: a step in the value or a kink in the curve would show as
    // a second difference far larger than the curve's own bending, which is under
    // 0.0003" at this step above 10 deg (a 7" jump, or a kink of 1.4" a degree, gives
    // 7" or 0.014").
    constexpr double step = 0.01;
    for (double h = 0.0; h <= 30.0; h += step) {
        const double bend = (refraction(h + step) - 2.0 * refraction(h) + refraction(h - step)) * 3600.0;
        const double allowed = h < 10.0 ? 0.05 : 0.002;
        QVERIFY2(std::fabs(bend) < allowed,
                 qPrintable(QStringLiteral("at %1 deg the refraction bends by %2\"").arg(h, 0, 'f', 2).arg(bend, 0, 'g', 3)));
    }
}

void TestPlace::objectOnTheHorizonIsSeenOnIt()
{
    // Rise and set are the instants the geometric altitude is -0.5667 deg (the Sun's
    // and the Moon's upper limb there too): the altitude seen then is the horizon's
    // own, within 1'.
    const double seen = objectHorizon + refraction(objectHorizon);
    QVERIFY2(std::fabs(seen) * 60.0 < 1.0, qPrintable(QStringLiteral("seen at %1'").arg(seen * 60.0, 0, 'f', 2)));
}

void TestPlace::noRefractionBelowTheHorizon()
{
    // A star below the horizon is not seen through the air: its altitude is the
    // geometric one from 2 deg down; above 1 deg down the air lifts it fully, and in
    // between the lift fades, so that the altitude shown rises with the geometric
    // one, without a jump.
    for (const double h : {-90.0, -30.0, -10.0, -5.0, -2.5, -2.0})
        QVERIFY2(refraction(h) == 0.0, qPrintable(QStringLiteral("refraction(%1) = %2\"").arg(h).arg(refraction(h) * 3600)));
    double last = -2.01;
    for (double h = -2.0; h <= 0.5; h += 0.01) {
        const double seen = h + refraction(h);
        QVERIFY2(seen > last && seen - last < 0.03,
                 qPrintable(QStringLiteral("the altitude seen goes from %1 to %2 deg at %3 deg").arg(last).arg(seen).arg(h)));
        last = seen;
    }
    QVERIFY(std::fabs(refraction(-1.0) * 60.0 - 38.80 * 1013.25 / 1010.0) < 0.01);
}

void TestPlace::refractionIsFiniteEverywhere()
{
    // A number everywhere, never nan: at most the 39' at 1 deg down, none at the
    // zenith and below 2 deg down.
    for (double h = -90.0; h <= 90.0; h += 0.25) {
        const double r = refraction(h);
        QVERIFY2(std::isfinite(r) && r >= 0.0 && r < 0.66, qPrintable(QStringLiteral("refraction(%1) = %2\"").arg(h).arg(r * 3600)));
    }
    QVERIFY(std::fabs(refraction(90.0)) < 1e-9);
    QVERIFY(refraction(-90.0) == 0.0);
    QVERIFY(std::isfinite(refraction(-1000.0)) && std::isfinite(refraction(1000.0)));
    QVERIFY(refraction(std::nan("")) == 0.0);
}

QTEST_GUILESS_MAIN(TestPlace)
#include "test_place.moc"
