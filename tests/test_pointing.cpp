// Pointing a mount: the hour angle from its place, the side of the pier, the time
// to the limit past the meridian, the offset from the object, and which gotos are
// refused. Worked examples, and ERFA's Sun for the distance from it.
#include <cmath>
#include <limits>

#include <QtTest>

#include "core/altaz.h"
#include "core/bodies.h"
#include "core/horizon.h"
#include "core/place.h"
#include "core/pointing.h"

using namespace core;

Q_DECLARE_METATYPE(core::PierSide)
Q_DECLARE_METATYPE(core::GotoRefusal)
Q_DECLARE_METATYPE(std::optional<double>)

class TestPointing : public QObject {
    Q_OBJECT
private slots:
    void hourAngle_data();
    void hourAngle();
    void pierSide_data();
    void pierSide();
    void limit_data();
    void limit();
    void offset_data();
    void offset();
    void mountSky_data();
    void mountSky();
    void mountPlace_data();
    void mountPlace();
    void site_data();
    void site();
    void gotoCheck_data();
    void gotoCheck();
    void sunDistanceFromTheCalculation();
    void judgedAtEachPlace_data();
    void judgedAtEachPlace();
    void judgedByTheTrueSiderealTime();
    void behindTheLocalHorizon_data();
    void behindTheLocalHorizon();
    void localHorizonFromTheCalculation();
    void syncTooFar_data();
    void syncTooFar();
};

void TestPointing::hourAngle_data()
{
    QTest::addColumn<double>("lst");
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("ha");
    QTest::newRow("on the meridian") << 5.5 << 5.5 << 0.0;
    QTest::newRow("an hour east") << 4.5 << 5.5 << -1.0;
    QTest::newRow("three hours west") << 8.5 << 5.5 << 3.0;
    QTest::newRow("across 0h of sidereal time") << 0.5 << 23.5 << 1.0;
    QTest::newRow("across 0h of right ascension") << 23.5 << 0.5 << -1.0;
    QTest::newRow("twelve hours counts as east") << 12.0 << 0.0 << -12.0;
    QTest::newRow("a sidereal time of many days") << 24.0 * 3 + 6.0 << 5.0 << 1.0;
}

void TestPointing::hourAngle()
{
    QFETCH(double, lst);
    QFETCH(double, ra);
    QFETCH(double, ha);
    const double got = hourAngleHours(lst, ra);
    QVERIFY2(std::fabs(got - ha) < 1e-12, qPrintable(QString("LST %1 RA %2: %3, expected %4").arg(lst).arg(ra).arg(got).arg(ha)));
}

void TestPointing::pierSide_data()
{
    QTest::addColumn<double>("ha");
    QTest::addColumn<PierSide>("side");
    QTest::newRow("east of the meridian: mount west, tube east") << -2.0 << PierSide::West;
    QTest::newRow("just east") << -1e-6 << PierSide::West;
    QTest::newRow("on the meridian") << 0.0 << PierSide::East;
    QTest::newRow("west of the meridian") << 3.0 << PierSide::East;
    QTest::newRow("hour angle 20 h is 4 h east") << 20.0 << PierSide::West;
}

void TestPointing::pierSide()
{
    QFETCH(double, ha);
    QFETCH(PierSide, side);
    QCOMPARE(pierSideFor(ha), side);
}

void TestPointing::limit_data()
{
    QTest::addColumn<double>("ha");
    QTest::addColumn<PierSide>("side");
    QTest::addColumn<int>("limitMinutes");
    QTest::addColumn<std::optional<double>>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("soon");
    QTest::addColumn<bool>("near"); // under 15 minutes: shown as a warning
    // The hour angle runs at the sidereal rate: an hour of it takes 3590.17 s.
    const double rate = 1.00273781191135448;
    const double hour = 3600.0 / rate;
    QTest::newRow("an hour before the meridian, limit 0")
        << -1.0 << PierSide::West << 0 << std::optional<double>(hour) << "限界まで 0h59m" << false << false;
    QTest::newRow("42 minutes of time to a limit 30 min past")
        << -0.2 << PierSide::West << 30 << std::optional<double>(0.7 * hour) << "限界まで 0h41m" << false << false;
    QTest::newRow("within the warning")
        << -0.4 << PierSide::West << 0 << std::optional<double>(0.4 * hour) << "限界まで 0h23m" << true << false;
    QTest::newRow("15 minutes of the hour angle, 14m58s of time")
        << -0.25 << PierSide::West << 0 << std::optional<double>(0.25 * hour) << "限界まで 0h14m" << true << true;
    QTest::newRow("past the limit") << 0.5 << PierSide::West << 15 << std::optional<double>(-0.25 * hour)
                                    << "限界を過ぎています" << true << true;
    QTest::newRow("a limit before the meridian")
        << -1.5 << PierSide::West << -60 << std::optional<double>(0.5 * hour) << "限界まで 0h29m" << true << false;
    QTest::newRow("the widest limit, from far east")
        << -11.0 << PierSide::West << 240 << std::optional<double>(15.0 * hour) << "限界まで 14h57m" << false << false;
    QTest::newRow("an unknown side counts as west")
        << -1.0 << PierSide::Unknown << 0 << std::optional<double>(hour) << "限界まで 0h59m" << false << false;
    QTest::newRow("after the flip there is no limit")
        << 2.0 << PierSide::East << 0 << std::optional<double>() << "" << false << false;
    QTest::newRow("hour angle 23 h is an hour east")
        << 23.0 << PierSide::West << 0 << std::optional<double>(hour) << "限界まで 0h59m" << false << false;
}

void TestPointing::limit()
{
    QFETCH(double, ha);
    QFETCH(PierSide, side);
    QFETCH(int, limitMinutes);
    QFETCH(std::optional<double>, seconds);
    QFETCH(QString, text);
    QFETCH(bool, soon);
    QFETCH(bool, near);
    const std::optional<double> got = secondsToLimit(ha, side, limitMinutes, 1.00273781191135448);
    QCOMPARE(got.has_value(), seconds.has_value());
    if (got)
        QVERIFY2(std::fabs(*got - *seconds) < 1e-6, qPrintable(QString("%1 s, expected %2 s").arg(*got).arg(*seconds)));
    QCOMPARE(QString::fromStdString(limitText(got)), text);
    QCOMPARE(limitSoon(got), soon);
    QCOMPARE(limitNear(got), near);
}

void TestPointing::offset_data()
{
    QTest::addColumn<double>("targetRa");
    QTest::addColumn<double>("targetDec");
    QTest::addColumn<double>("mountRa");
    QTest::addColumn<double>("mountDec");
    QTest::addColumn<double>("haSeconds");
    QTest::addColumn<double>("decArcmin");
    QTest::addColumn<double>("separationArcmin");
    QTest::addColumn<QString>("text");
    QTest::newRow("on target") << 5.6 << -5.4 << 5.6 << -5.4 << 0.0 << 0.0 << 0.0
                               << "時角 +0.0s  赤緯 +0.0′  離角 0.0′";
    // The mount 10 s of time further east in right ascension: the object's hour angle
    // is 10 s larger than the mount's; on the equator 10 s is 2.5′.
    QTest::newRow("ten seconds of right ascension on the equator")
        << 6.0 << 0.0 << 6.0 + 10.0 / 3600 << 0.0 << 10.0 << 0.0 << 2.5 << "時角 +10.0s  赤緯 +0.0′  離角 2.5′";
    QTest::newRow("at 60 degrees the same is half the angle")
        << 6.0 << 60.0 << 6.0 + 10.0 / 3600 << 60.0 << 10.0 << 0.0 << 1.25 << "時角 +10.0s  赤緯 +0.0′  離角 1.2′";
    QTest::newRow("the object south of the mount")
        << 6.0 << 10.0 << 6.0 << 10.1 << 0.0 << -6.0 << 6.0 << "時角 +0.0s  赤緯 −6.0′  離角 6.0′";
    QTest::newRow("across 0h")
        << 23.999 << 0.0 << 0.001 << 0.0 << 7.2 << 0.0 << 1.8 << "時角 +7.2s  赤緯 +0.0′  離角 1.8′";
    // From a degree on: degrees and whole minutes of arc, the hour angle in minutes and
    // seconds of time.
    QTest::newRow("a quarter of the sky off on the equator")
        << 6.0 << 0.0 << 6.0 + 22264.0 / 3600 << 0.0 << 22264.0 << 0.0 << 5566.0
        << "時角 +6h11m04s  赤緯 +0.0′  離角 92°46′";
    QTest::newRow("40.5 degrees north of the mount")
        << 6.0 << 10.0 << 6.0 << -30.5 << 0.0 << 2430.0 << 2430.0 << "時角 +0.0s  赤緯 +40°30′  離角 40°30′";
    QTest::newRow("two degrees south, five minutes of time east")
        << 6.0 << -2.0 << 6.0 - 300.0 / 3600 << 0.0 << -300.0 << -120.0 << 141.5 << "時角 −5m00s  赤緯 −2°00′  離角 2°22′";
    QTest::newRow("59.96′ is shown as a degree")
        << 6.0 << 59.96 / 60 << 6.0 << 0.0 << 0.0 << 59.96 << 59.96 << "時角 +0.0s  赤緯 +1°00′  離角 1°00′";
}

void TestPointing::offset()
{
    QFETCH(double, targetRa);
    QFETCH(double, targetDec);
    QFETCH(double, mountRa);
    QFETCH(double, mountDec);
    QFETCH(double, haSeconds);
    QFETCH(double, decArcmin);
    QFETCH(double, separationArcmin);
    QFETCH(QString, text);
    const PointingOffset o = pointingOffset(targetRa, targetDec, mountRa, mountDec);
    QVERIFY2(std::fabs(o.haSeconds - haSeconds) < 1e-6, qPrintable(QString::number(o.haSeconds)));
    QVERIFY2(std::fabs(o.decArcmin - decArcmin) < 1e-6, qPrintable(QString::number(o.decArcmin)));
    QVERIFY2(std::fabs(o.separationArcmin - separationArcmin) < 0.1, qPrintable(QString::number(o.separationArcmin)));
    QCOMPARE(QString::fromStdString(offsetText(o)), text);
}

void TestPointing::mountSky_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("ha");
    QTest::addColumn<double>("dec");
    QTest::addColumn<bool>("refraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("on the meridian, 55° up in the south") << 35.0 << 0.0 << 0.0 << false << "高度 +55.0°  方位角 +0.0°";
    QTest::newRow("setting in the west") << 35.0 << 6.0 << 0.0 << false << "高度 +0.0°  方位角 +90.0°";
    QTest::newRow("into the ground") << 35.0 << 0.0 << -60.0 << false << "高度 −5.0°  方位角 +0.0°";
    QTest::newRow("setting, observed with refraction") << 35.0 << 6.0 << 0.0 << true << "";
}

// The mount's altitude and azimuth are the altitude and azimuth window's for its hour
// angle and declination, refraction added as the calculation adds it.
void TestPointing::mountSky()
{
    QFETCH(double, latitude);
    QFETCH(double, ha);
    QFETCH(double, dec);
    QFETCH(bool, refraction);
    QFETCH(QString, text);
    const MountSky sky = core::mountSky(latitude, ha, dec, refraction);
    const AltAzResult window = altAz(latitude, ha / 24.0, dec);
    QCOMPARE(sky.azimuthDeg, window.azimuth);
    QCOMPARE(sky.altitudeDeg, window.altitude + (refraction ? core::refraction(window.altitude) : 0.0));
    if (refraction)
        QVERIFY2(sky.altitudeDeg > 0.4, qPrintable(QString::number(sky.altitudeDeg)));
    else
        QCOMPARE(QString::fromStdString(mountSkyText(sky)), text);
}

void TestPointing::mountPlace_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<bool>("valid");
    QTest::newRow("M42") << 5.61 << -5.37 << true;
    QTest::newRow("the ends of the ranges") << 24.0 << -90.0 << true;
    QTest::newRow("right ascension 25 h") << 25.0 << 0.0 << false;
    QTest::newRow("a negative right ascension") << -0.1 << 0.0 << false;
    QTest::newRow("declination past the pole") << 1.0 << 90.5 << false;
    QTest::newRow("not a number") << std::nan("") << 0.0 << false;
    QTest::newRow("infinite declination") << 1.0 << -std::numeric_limits<double>::infinity() << false;
}

void TestPointing::mountPlace()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(bool, valid);
    QCOMPARE(validMountPlace(ra, dec), valid);
}

void TestPointing::site_data()
{
    QTest::addColumn<double>("mountLongitude");
    QTest::addColumn<double>("mountLatitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("differs");
    QTest::addColumn<double>("sent");
    QTest::newRow("the same point") << 135.15 << 34.26 << 135.15 << 34.26 << false << 135.15;
    QTest::newRow("west longitudes count from 0 to 360") << 290.0 << -30.0 << -70.0 << -30.0 << false << 290.0;
    QTest::newRow("within 0.01 degree") << 135.159 << 34.251 << 135.15 << 34.26 << false << 135.15;
    QTest::newRow("0.02 degree of longitude") << 135.17 << 34.26 << 135.15 << 34.26 << true << 135.15;
    QTest::newRow("across Greenwich") << 359.995 << 51.48 << 0.0 << 51.48 << false << 0.0;
    QTest::newRow("a default site of the mount") << 0.0 << 0.0 << 139.7 << 35.6 << true << 139.7;
}

void TestPointing::site()
{
    QFETCH(double, mountLongitude);
    QFETCH(double, mountLatitude);
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(bool, differs);
    QFETCH(double, sent);
    QCOMPARE(siteDiffers(mountLongitude, mountLatitude, longitude, latitude), differs);
    QVERIFY(std::fabs(core::mountLongitude(longitude) - sent) < 1e-9);
}

void TestPointing::gotoCheck_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("sun");
    QTest::addColumn<double>("ha");
    QTest::addColumn<int>("limitMinutes");
    QTest::addColumn<GotoRefusal>("refusal");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("message");
    QTest::newRow("high and far from the Sun") << 45.0 << 120.0 << -2.0 << 0 << GotoRefusal::None << false << "";
    QTest::newRow("below the horizon") << -0.5 << 120.0 << -2.0 << 0 << GotoRefusal::BelowHorizon << false
                                       << "天体は地平線の下にあります（高度 −0.5°、太陽から 120.0°）。導入しません。";
    QTest::newRow("on the horizon is up") << 0.0 << 120.0 << -6.0 << 0 << GotoRefusal::None << false << "";
    QTest::newRow("within 15 degrees of the Sun") << 30.0 << 14.9 << -2.0 << 0 << GotoRefusal::NearSun << false
                                                  << "天体が太陽に近すぎます（太陽から 14.9°、15° 以内）。導入しません。";
    QTest::newRow("15 degrees from the Sun") << 30.0 << 15.0 << -2.0 << 0 << GotoRefusal::None << false << "";
    QTest::newRow("the horizon before the Sun") << -10.0 << 3.0 << -2.0 << 0 << GotoRefusal::BelowHorizon << false
                                                << "天体は地平線の下にあります（高度 −10.0°、太陽から 3.0°）。導入しません。";
    QTest::newRow("reaches the limit in 24 minutes") << 40.0 << 90.0 << -0.4 << 0 << GotoRefusal::None << true
                                                     << "この天体は 0h23m で時角の限界に達します。";
    QTest::newRow("a later limit gives time") << 40.0 << 90.0 << -0.4 << 60 << GotoRefusal::None << false << "";
    QTest::newRow("west of the meridian it goes east of the pier")
        << 40.0 << 90.0 << 0.2 << 0 << GotoRefusal::None << false << "";
    QTest::newRow("a limit before the meridian already passed")
        << 40.0 << 90.0 << -0.5 << -60 << GotoRefusal::None << true << "この天体は時角の限界を過ぎています。";
    QTest::newRow("not a number is refused") << std::nan("") << 90.0 << -1.0 << 0 << GotoRefusal::BelowHorizon
                                             << false << "天体は地平線の下にあります（高度 +nan°、太陽から 90.0°）。導入しません。";
}

void TestPointing::gotoCheck()
{
    QFETCH(double, altitude);
    QFETCH(double, sun);
    QFETCH(double, ha);
    QFETCH(int, limitMinutes);
    QFETCH(GotoRefusal, refusal);
    QFETCH(bool, warning);
    QFETCH(QString, message);
    const GotoCheck c = checkGoto(altitude, sun, ha, limitMinutes, 1.00273781191135448);
    QCOMPARE(c.refusal, refusal);
    QCOMPARE(c.limitWarning, warning);
    QCOMPARE(QString::fromStdString(c.message), message);
}

// The Sun's distance comes from the same calculation as the object's place: an object
// typed at the Sun's own place of the date is at distance 0 and refused, one 180° off
// is far.
void TestPointing::sunDistanceFromTheCalculation()
{
    const std::int64_t at = 1'781'654'400'000; // 2026-06-17 00:00 UTC
    const ApparentPlace sun = bodyPlace(Body::Sun, at, 135.15, 34.26);
    ObservationInput in;
    in.utcMs = at;
    in.options.lst0FromDate = true;
    in.target = readRows({"00", "00", "00"}, rowTextsOf(sun.ra, sun.dec, true), false).target;
    const ObservationResult r = observe(in);
    const double d = sunDistanceDeg(in, r);
    QVERIFY2(d < 0.02, qPrintable(QString("%1°").arg(d)));
    QVERIFY(checkGoto(in, 0).refusal != GotoRefusal::None);

    in.target = readRows({"00", "00", "00"}, rowTextsOf(sun.ra + M_PI, -sun.dec, true), false).target;
    const double far = sunDistanceDeg(in, observe(in));
    QVERIFY2(far > 179.9, qPrintable(QString("%1°").arg(far)));
}

namespace {

GotoFacts facts(double now, double later, std::optional<Altitudes> atMount = {})
{
    GotoFacts f;
    f.point = Site{139.77, 35.68};
    f.altitude = Altitudes{now, later};
    if (atMount) {
        f.mountSite = Site{-70.0, -30.25};
        f.mountAltitude = *atMount;
    }
    f.sunDistanceDeg = 90.0;
    f.haHours = -3.0;
    return f;
}

} // namespace

Q_DECLARE_METATYPE(core::GotoFacts)

void TestPointing::judgedAtEachPlace_data()
{
    QTest::addColumn<GotoFacts>("facts");
    QTest::addColumn<GotoRefusal>("goto_");
    QTest::addColumn<bool>("low");
    QTest::addColumn<GotoRefusal>("sync");
    QTest::addColumn<QString>("message"); // the goto's
    QTest::newRow("high everywhere") << facts(40, 41, Altitudes{30, 31}) << GotoRefusal::None << false
                                     << GotoRefusal::None << "";
    QTest::newRow("just risen: up, low") << facts(0.095, 1.1) << GotoRefusal::None << true << GotoRefusal::None << "";
    QTest::newRow("setting within five minutes")
        << facts(0.095, -0.31) << GotoRefusal::SetsSoon << false << GotoRefusal::None
        << "天体はまもなく地平線の下に沈みます（高度 +0.1° → 5 分後 −0.3°、太陽から 90.0°）。導入しません。";
    QTest::newRow("below the horizon at the mount's site")
        << facts(69.2, 69.0, Altitudes{-59.8, -59.9}) << GotoRefusal::BelowHorizon << false << GotoRefusal::BelowHorizon
        << "天体は望遠鏡の地点で地平線の下にあります（観測地点 経度 139.7700°、緯度 35.6800° で高度 +69.2° → 5 分後 "
           "+69.0°、望遠鏡の地点 経度 -70.0000°、緯度 -30.2500° で高度 −59.8° → 5 分後 −59.9°）。導入しません。";
    QTest::newRow("below the horizon at the point, up at the mount")
        << facts(-5, -5.5, Altitudes{20, 21}) << GotoRefusal::BelowHorizon << false << GotoRefusal::BelowHorizon
        << "天体は観測地点で地平線の下にあります（観測地点 経度 139.7700°、緯度 35.6800° で高度 −5.0° → 5 分後 −5.5°、"
           "望遠鏡の地点 経度 -70.0000°、緯度 -30.2500° で高度 +20.0° → 5 分後 +21.0°）。導入しません。";
    QTest::newRow("low at the mount's site") << facts(50, 50, Altitudes{0.5, 0.7}) << GotoRefusal::None << true
                                             << GotoRefusal::None << "";
}

// A goto stays above the horizon now and five minutes on, at the observation point and
// at the mount's own site; a sync, which moves nothing, only now.
void TestPointing::judgedAtEachPlace()
{
    QFETCH(GotoFacts, facts);
    QFETCH(GotoRefusal, goto_);
    QFETCH(bool, low);
    QFETCH(GotoRefusal, sync);
    QFETCH(QString, message);
    const GotoCheck g = checkGoto(facts, 0);
    QCOMPARE(g.refusal, goto_);
    QCOMPARE(g.low, low);
    QCOMPARE(QString::fromStdString(g.lowMessage).startsWith("天体の高度が 1° より低くなります"), low);
    QCOMPARE(QString::fromStdString(g.message), message);
    const GotoCheck s = checkSync(facts);
    QCOMPARE(s.refusal, sync);
    QVERIFY(!s.low);
    if (sync != GotoRefusal::None)
        QVERIFY2(QString::fromStdString(s.message).endsWith("同期しません。"), s.message.c_str());
}

// Out of the box the typed LST(0) is 00h00.00m: the horizon is judged by the sidereal
// time of the instant all the same, and the mount's site counts once it differs.
void TestPointing::judgedByTheTrueSiderealTime()
{
    const std::int64_t at = 1'781'654'400'000; // 2026-06-17 00:00 UTC
    ObservationInput in;
    in.utcMs = at;
    in.site = {135.15, 34.26};
    // A place of the date on the meridian by the typed row (LST 09h00.6m at 00 UT).
    in.target = readRows({"00", "00", "00"}, ObjectRows{{"09", "00", "36"}, false, true, "20", "00"}, false).target;
    ObservationInput fromDate = in;
    fromDate.options.lst0FromDate = true;
    const double typedAltitude = observe(in).altitude;
    const double trueAltitude = observe(fromDate).altitude;
    QVERIFY2(typedAltitude > 30 && trueAltitude < 0, qPrintable(QString("%1° %2°").arg(typedAltitude).arg(trueAltitude)));
    const GotoCheck c = checkGoto(in, 0);
    QCOMPARE(c.refusal, GotoRefusal::BelowHorizon);
    QCOMPARE(c.altitudeDeg, trueAltitude);

    QVERIFY(!gotoFacts(in, Site{135.155, 34.255}).mountSite);
    const GotoFacts far = gotoFacts(in, Site{core::mountLongitude(-70.0), -30.25});
    QVERIFY(far.mountSite);
    QCOMPARE(far.mountSite->longitudeDeg, -70.0);
    ObservationInput there = fromDate;
    there.site = {-70.0, -30.25};
    QCOMPARE(far.mountAltitude.now, observe(there).altitude);
}

namespace {

HorizonAt horizonAt(double azimuth, double horizon, double altitude)
{
    return HorizonAt{azimuth, horizon, altitude, altitude < horizon};
}

// Facts with the object against the observer's horizon now and later, at the point
// and, where given, at the mount's site.
GotoFacts against(GotoFacts f, HorizonAt now, HorizonAt later, std::optional<std::pair<HorizonAt, HorizonAt>> atMount = {})
{
    f.altitude.horizonNow = now;
    f.altitude.horizonLater = later;
    if (atMount) {
        f.mountAltitude.horizonNow = atMount->first;
        f.mountAltitude.horizonLater = atMount->second;
    }
    return f;
}

} // namespace

void TestPointing::behindTheLocalHorizon_data()
{
    QTest::addColumn<GotoFacts>("facts");
    QTest::addColumn<GotoRefusal>("refusal");
    QTest::addColumn<QString>("said"); // horizonMessage; empty: not behind it
    const HorizonAt clear = horizonAt(180.0, 20.0, 40.0);
    QTest::newRow("over the trees") << against(facts(40, 41), clear, clear) << GotoRefusal::None << "";
    QTest::newRow("behind a roof") << against(facts(25, 26), horizonAt(215.25, 30.0, 25.04), clear) << GotoRefusal::None
                                   << "天体は地平線の陰にあります（方位 215.2° で地平線の高度 +30.0°、天体の高度 +25.0°）。";
    QTest::newRow("into the trees within five minutes")
        << against(facts(12, 11), horizonAt(250.0, 10.0, 12.0), horizonAt(251.25, 11.5, 11.0)) << GotoRefusal::None
        << "天体は 5 分後に地平線の陰に入ります（方位 251.2° で地平線の高度 +11.5°、天体の高度 +11.0°）。";
    QTest::newRow("on the line of the trees is over them")
        << against(facts(10, 10), horizonAt(90.0, 10.0, 10.0), horizonAt(90.0, 10.0, 10.0)) << GotoRefusal::None << "";
    QTest::newRow("behind the trees at the mount's site")
        << against(facts(40, 41, Altitudes{30, 31}), clear, clear,
                   std::make_pair(horizonAt(10.0, 35.0, 30.0), horizonAt(10.0, 35.0, 31.0)))
        << GotoRefusal::None << "天体は望遠鏡の地点で地平線の陰にあります（方位 10.0° で地平線の高度 +35.0°、天体の高度 +30.0°）。";
    QTest::newRow("behind the trees at the point, the mount's site elsewhere")
        << against(facts(40, 41, Altitudes{30, 31}), horizonAt(0.0, 45.0, 40.0), clear, std::make_pair(clear, clear))
        << GotoRefusal::None << "天体は観測地点で地平線の陰にあります（方位 0.0° で地平線の高度 +45.0°、天体の高度 +40.0°）。";
    QTest::newRow("below the sky's horizon: refused, whatever the trees")
        << against(facts(-3, -4), horizonAt(0.0, 5.0, -3.0), horizonAt(0.0, 5.0, -4.0)) << GotoRefusal::BelowHorizon << "";
    GotoFacts nearSun = against(facts(40, 41), horizonAt(0.0, 50.0, 40.0), clear);
    nearSun.sunDistanceDeg = 10.0;
    QTest::newRow("near the Sun: refused, whatever the trees") << nearSun << GotoRefusal::NearSun << "";
}

// A goto behind the observer's own horizon, above the sky's and away from the Sun, is
// told with the horizon's altitude where the object stands, now or five minutes on, at
// the point or at the mount's site; it is no refusal (the window asks, the command line
// wants --force). A sync is never judged by it.
void TestPointing::behindTheLocalHorizon()
{
    QFETCH(GotoFacts, facts);
    QFETCH(GotoRefusal, refusal);
    QFETCH(QString, said);
    const GotoCheck g = checkGoto(facts, 0);
    QCOMPARE(g.refusal, refusal);
    QCOMPARE(QString::fromStdString(g.horizonMessage), said);
    QCOMPARE(g.behindHorizon, !said.isEmpty());
    QVERIFY(!checkSync(facts).behindHorizon);
}

// The object against the horizon is the calculation's: its geometric altitude and its
// azimuth from north now and five minutes on, at the sidereal time of the instant, at
// each place judged, against the profile in force.
void TestPointing::localHorizonFromTheCalculation()
{
    const std::int64_t at = 1'781'654'400'000; // 2026-06-17 00:00 UTC
    // 15h, +10° at Kyoto, the sidereal time from the date, refraction on: the profile
    // is met by the geometric altitude all the same.
    ObservationInput base;
    base.target = readRows({"00", "00", "00"}, ObjectRows{{"15", "00", "00"}, false, false, "10", "00"}, false).target;
    base.options.lst0FromDate = true;
    base.options.refraction = true;
    ObservationInput in = inputAt(base, at);
    // A tree line rising to the west.
    in.horizon = std::make_shared<const HorizonProfile>(
        std::vector<HorizonPoint>{{0.0, 5.0}, {180.0, 20.0}, {270.0, 60.0}, {300.0, 5.0}});
    const GotoFacts f = gotoFacts(in, Site{core::mountLongitude(-70.0), -30.25});
    QVERIFY(f.altitude.horizonNow && f.altitude.horizonLater && f.mountAltitude.horizonNow && f.mountAltitude.horizonLater);
    struct Judged {
        const std::optional<HorizonAt> &got;
        double longitude, latitude;
        std::int64_t utcMs;
    };
    const std::int64_t later = at + 5 * 60 * 1000;
    for (const Judged &j : {Judged{f.altitude.horizonNow, 135.15, 34.26, at}, Judged{f.altitude.horizonLater, 135.15, 34.26, later},
                            Judged{f.mountAltitude.horizonNow, -70.0, -30.25, at},
                            Judged{f.mountAltitude.horizonLater, -70.0, -30.25, later}}) {
        ObservationInput there = inputAt(in, j.utcMs);
        there.site = {j.longitude, j.latitude};
        const AltAzResult place = observe(there).altAz;
        QCOMPARE(j.got->altitudeDeg, place.altitude);
        QCOMPARE(j.got->azimuthDeg, northAzimuth(place.azimuth));
        QCOMPARE(j.got->horizonDeg, horizonAltitudeAt(*in.horizon, place));
        QCOMPARE(j.got->behind, behindHorizon(*in.horizon, place));
    }
    // Without a profile there is nothing to be behind.
    in.horizon.reset();
    const GotoFacts none = gotoFacts(in, std::nullopt);
    QVERIFY(!none.altitude.horizonNow && !none.altitude.horizonLater);
    QVERIFY(!checkGoto(none, 0).behindHorizon);
}

void TestPointing::syncTooFar_data()
{
    QTest::addColumn<double>("separationDeg");
    QTest::addColumn<bool>("tooFar");
    QTest::newRow("an alignment error") << 4.9 << false;
    QTest::newRow("five degrees") << 5.0 << false;
    QTest::newRow("another star") << 5.1 << true;
    QTest::newRow("51 degrees") << 51.0 << true;
    QTest::newRow("not a number") << std::nan("") << true;
}

void TestPointing::syncTooFar()
{
    QFETCH(double, separationDeg);
    QFETCH(bool, tooFar);
    PointingOffset o;
    o.separationArcmin = separationDeg * 60.0;
    QCOMPARE(core::syncTooFar(o), tooFar);
    if (std::isfinite(separationDeg))
        QVERIFY(QString::fromStdString(syncQuestion(o)).contains(QString("（%1°）").arg(separationDeg, 0, 'f', 2)));
}

QTEST_GUILESS_MAIN(TestPointing)
#include "test_pointing.moc"
