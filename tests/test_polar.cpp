// Polar alignment: the pole star's clock position on the reticle for both hemispheres
// and both views, its texts, and the whole way from the catalogue through the one
// calculation against ERFA's apparent place and sidereal time.
#include <cmath>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>

#include "core/catalog.h"
#include "core/polar.h"
#include "core/skycache.h"
#include "skytest.h"
#include "storage/catalogdata.h"

using namespace core;
using namespace skytest;

Q_DECLARE_METATYPE(core::PolarView)

namespace {

// Two dial positions (hours on the 12-hour face) apart, in dial minutes, whole turns
// aside.
double dialMinutesApart(double a, double b)
{
    double d = std::fmod(a - b, 12.0);
    if (d > 6.0)
        d -= 12.0;
    if (d < -6.0)
        d += 12.0;
    return std::fabs(d) * 60.0;
}

// The input of a calculation at an instant, with the sidereal time from the date: the
// clock on UT (zone offset 0), the rows left at their defaults.
ObservationInput inputAt(std::int64_t utcMs, double longitude, double latitude)
{
    ObservationInput in;
    in.utcMs = utcMs;
    in.zoneOffset = 0;
    in.site = {longitude, latitude};
    in.options.lst0FromDate = true;
    return in;
}

} // namespace

class TestPolar : public QObject {
    Q_OBJECT
private slots:
    void conventions_data();
    void conventions();
    void poleStar_data();
    void poleStar();
    void texts_data();
    void texts();
    void polarisOnNewYear2025();
    void agreesWithErfa_data();
    void agreesWithErfa();
    void starMissingFromTheCatalogue();
};

void TestPolar::conventions_data()
{
    QTest::addColumn<bool>("south");
    QTest::addColumn<PolarView>("view");
    QTest::addColumn<double>("hourAngle"); // hours
    QTest::addColumn<double>("position");  // dial hours, 0 at the top, clockwise

    // North, facing the pole: above it at culmination, west (left) at 6 h, below at
    // 12 h, east (right) at 18 h; the polar scope shows it all half a turn round.
    // South, facing the pole: the east is on the left, so the star goes round the
    // other way.
    const struct {
        bool south;
        PolarView view;
        double at0, at6, at12, at18;
    } cases[] = {
        {false, PolarView::Upright, 0, 9, 6, 3},
        {false, PolarView::Inverted, 6, 3, 0, 9},
        {true, PolarView::Upright, 0, 3, 6, 9},
        {true, PolarView::Inverted, 6, 9, 0, 3},
    };
    for (const auto &c : cases) {
        const double positions[] = {c.at0, c.at6, c.at12, c.at18};
        for (int i = 0; i < 4; ++i)
            QTest::addRow("%s %s, H = %dh: %g", c.south ? "south" : "north",
                          c.view == PolarView::Upright ? "upright" : "inverted", i * 6, positions[i])
                << c.south << c.view << double(i * 6) << positions[i];
    }
    // Between the quarters the dial moves half as fast as the hour angle, and an hour
    // angle of a day or more, or below zero, is the same place.
    QTest::newRow("north inverted, H = 1h 30m: 5:15") << false << PolarView::Inverted << 1.5 << 5.25;
    QTest::newRow("north upright, H = 23h: 0:30") << false << PolarView::Upright << 23.0 << 0.5;
    QTest::newRow("south inverted, H = 23h: 5:30") << true << PolarView::Inverted << 23.0 << 5.5;
    QTest::newRow("north inverted, H = 30h is 6h: 3") << false << PolarView::Inverted << 30.0 << 3.0;
    QTest::newRow("south upright, H = -2h is 22h: 11") << true << PolarView::Upright << -2.0 << 11.0;
}

void TestPolar::conventions()
{
    QFETCH(bool, south);
    QFETCH(PolarView, view);
    QFETCH(double, hourAngle);
    QFETCH(double, position);
    const double p = clockPosition(hourAngle, south, view);
    QVERIFY2(p >= 0.0 && p < 12.0 && dialMinutesApart(p, position) < 1e-9,
             qPrintable(QStringLiteral("position %1, expected %2").arg(p, 0, 'f', 6).arg(position)));
}

void TestPolar::poleStar_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("catalogName");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("south");
    const QString polaris = "北極星 (α UMi)", sigmaOct = "はちぶんぎ座σ星 (σ Oct)";
    QTest::newRow("Akashi") << 34.26 << "Polaris" << polaris << false;
    QTest::newRow("the equator belongs to the north") << 0.0 << "Polaris" << polaris << false;
    QTest::newRow("the north pole") << 90.0 << "Polaris" << polaris << false;
    QTest::newRow("just south of the equator") << -0.0001 << "Polaris Australis" << sigmaOct << true;
    QTest::newRow("Sydney") << -33.87 << "Polaris Australis" << sigmaOct << true;
    QTest::newRow("the south pole") << -90.0 << "Polaris Australis" << sigmaOct << true;
}

void TestPolar::poleStar()
{
    QFETCH(double, latitude);
    QFETCH(QString, catalogName);
    QFETCH(QString, shown);
    QFETCH(bool, south);
    const PoleStar &star = poleStarFor(latitude);
    QCOMPARE(QString::fromUtf8(star.catalogName), catalogName);
    QCOMPARE(QString::fromUtf8(star.shownName), shown);
    QCOMPARE(star.south, south);
    // The built-in catalogue carries it, as a fixed star with its motion.
    const CatalogObject *o = storage::builtInCatalog().byName(star.catalogName);
    QVERIFY2(o && !o->body && o->place.pmRa != 0.0, star.catalogName);
}

void TestPolar::texts_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<double>("arcmin");
    QTest::addColumn<QString>("distance");
    QTest::newRow("the top") << 0.0 << "00:00" << 37.56 << "37.6′";
    QTest::newRow("a mount's example") << 5 + 23 / 60.0 << "05:23" << 37.44 << "37.4′";
    QTest::newRow("rounded to the minute") << 5 + 23.5 / 60.0 << "05:24" << 37.449 << "37.4′";
    QTest::newRow("the last minute") << 11 + 59.4 / 60.0 << "11:59" << 59.96 << "60.0′";
    QTest::newRow("just short of the top is the top") << 11 + 59.6 / 60.0 << "00:00" << 0.04 << "0.0′";
    QTest::newRow("a turn on") << 15.5 << "03:30" << 65.25 << "65.3′";
}

void TestPolar::texts()
{
    QFETCH(double, position);
    QFETCH(QString, clock);
    QFETCH(double, arcmin);
    QFETCH(QString, distance);
    QCOMPARE(QString::fromStdString(clockText(position)), clock);
    QCOMPARE(QString::fromStdString(arcminText(arcmin)), distance);
}

void TestPolar::polarisOnNewYear2025()
{
    // Polaris at 0h UT on 1 January 2025: its catalogue place with its motion, taken
    // to the apparent place of the date.
    const auto r = observePole(inputAt(utcMs(2025, 1, 1), 0.0, 51.48), storage::builtInCatalog());
    QVERIFY(r);
    QCOMPARE(QString::fromUtf8(r->star->catalogName), QString("Polaris"));
    QCOMPARE(QString::fromStdString(r->observation.raPlaceText), QString("03h 05m 05.5s"));
    QCOMPARE(QString::fromStdString(r->observation.decPlaceText), QString("+89°22′26″"));
    QCOMPARE(QString::fromStdString(r->distanceText), QString("37.6′"));
    // At Greenwich the hour angle is the sidereal time (6h 43m 35.9s that instant) less
    // the right ascension.
    const double expected = (6 + 43 / 60.0 + 35.9 / 3600.0) - (3 + 5 / 60.0 + 5.5 / 3600.0);
    QVERIFY2(std::fabs(r->hourAngleHours - expected) < 1.5 / 3600,
             qPrintable(QString::fromStdString(r->observation.hourAngle.haText)));
}

void TestPolar::agreesWithErfa_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("star");
    QTest::addColumn<bool>("cached"); // places kept between calculations, as the window ticks
    QTest::newRow("Polaris from Akashi") << 135.15 << 34.26 << "Polaris" << false;
    QTest::newRow("Polaris from Quito, ticking") << -78.51 << 0.0 << "Polaris" << true;
    QTest::newRow("σ Oct from La Silla") << -70.73 << -29.26 << "Polaris Australis" << false;
    QTest::newRow("σ Oct from Sydney, ticking") << 151.21 << -33.87 << "Polaris Australis" << true;
}

void TestPolar::agreesWithErfa()
{
    // From 2000 to 2050 the clock positions are those of ERFA's hour angle: the
    // apparent sidereal time (eraGst06a) plus the longitude, less the apparent right
    // ascension of the date (eraAtci13's CIRS place with the star's motion, less the
    // equation of the origins, eraEo06a); and the distance from the pole is ERFA's.
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(QString, star);
    QFETCH(bool, cached);
    const CatalogPlace p = storage::builtInCatalog().byName(star.toStdString())->place;
    SkyCache sky;
    double worstClock = 0, worstDistance = 0;
    for (std::int64_t t = utcMs(2000, 1, 1, 2); t < utcMs(2051, 1, 1); t += 13 * msPerDay + 26'597'123) {
        ObservationInput in = inputAt(t, longitude, latitude);
        if (cached)
            in.sky = &sky;
        const auto r = observePole(in, storage::builtInCatalog());
        QVERIFY(r);
        QCOMPARE(QString::fromUtf8(r->star->catalogName), star);
        // Named as the find list names it: the catalogue's Japanese name first.
        QCOMPARE(QString::fromStdString(r->starName), QString::fromUtf8(r->star->shownName));
        QVERIFY(r->starName.starts_with(storage::builtInCatalog().byName(star.toStdString())->nameJa + " ("));

        const Scales s = scales(t);
        double ri = 0, di = 0, eoAtci = 0;
        eraAtci13(p.ra, p.dec, p.pmRa, p.pmDec, p.parallax, p.rv, s.jd0, s.tt, &ri, &di, &eoAtci);
        const double gast = eraGst06a(s.jd0, s.day, s.jd0, s.tt);
        const double hourAngle = eraAnp(gast + longitude * ERFA_DD2R - (ri - eraEo06a(s.jd0, s.tt))) * 12.0 / ERFA_DPI;
        const double distance = (ERFA_DPI / 2 - std::fabs(di)) * ERFA_DR2D * 60.0;
        const double half = hourAngle / 2.0;
        const bool south = latitude < 0.0;
        const double inverted = south ? 6.0 + half : 6.0 - half;
        const double upright = south ? half : 12.0 - half;

        const double clockApart =
            std::fmax(dialMinutesApart(r->clockInverted, inverted), dialMinutesApart(r->clockUpright, upright));
        const double distanceApart = std::fabs(r->distanceArcmin - distance);
        QVERIFY2(clockApart < 1.0 && distanceApart < 0.1,
                 qPrintable(QStringLiteral("%1 ms UTC: clock %2 min of the dial from ERFA's, distance %3′ apart")
                                .arg(t)
                                .arg(clockApart)
                                .arg(distanceApart)));
        worstClock = std::fmax(worstClock, clockApart);
        worstDistance = std::fmax(worstDistance, distanceApart);
    }
    qInfo("worst: %.2e dial minutes, %.2e arcminutes", worstClock, worstDistance);
}

void TestPolar::starMissingFromTheCatalogue()
{
    // A catalogue without the stars (the Moon and the planets only) gives no reading.
    const Catalog bodiesOnly("", "");
    QVERIFY(!observePole(inputAt(utcMs(2025, 1, 1), 0.0, 51.48), bodiesOnly));
    QVERIFY(!observePole(inputAt(utcMs(2025, 1, 1), 0.0, -33.87), bodiesOnly));
}

QTEST_GUILESS_MAIN(TestPolar)
#include "test_polar.moc"
