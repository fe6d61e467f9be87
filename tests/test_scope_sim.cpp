// The telescope against a real one: Debian's INDI server with its telescope simulator,
// started here (inside a network namespace of this test's own, see netns.sh, since
// the server binds every address) and stopped by its process id. A goto from the
// command line lands where ERFA puts the object; sync, abort mid-slew and park work;
// the shown state follows the mount, and each command's outcome is told once the mount
// shows it; parked from the command line, a goto is refused until --unpark; a goto
// behind the observer's own horizon is refused unless --force, the mount left where it
// was; a server killed mid-slew shows 切断 at once.
#include <cmath>
#include <csignal>

#include <sys/prctl.h>

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fakeindi.h"
#include "indisim.h"
#include "core/bodies.h"
#include "core/catalog.h"
#include "core/place.h"
#include "core/sidereal.h"
#include "storage/catalogdata.h"
#include "telescope/mount.h"

using telescope::Mount;
using telescope::MountState;

namespace {

using indisim::port;
constexpr double pi = 3.14159265358979323846;

// Angle between two places of the date, seconds of arc.
double arcsecondsBetween(double ra1Hours, double dec1Deg, double ra2Hours, double dec2Deg)
{
    return core::pointingOffset(ra1Hours, dec1Deg, ra2Hours, dec2Deg).separationArcmin * 60.0;
}

struct Run {
    int exitCode = -1;
    QByteArray out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

} // namespace

class TestScopeSim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void statusBeforeAnything();
    void gotoCatalogueObject();
    void gotoJudgedByTheTrueSiderealTime();
    void gotoJudgedAtTheMountsSite();
    void gotoNearTheSun();
    void gotoTypedJ2000Rows();
    void gotoBehindTheObserversHorizon_data();
    void gotoBehindTheObserversHorizon();
    void syncMovesThePlace();
    void abortMidSlew();
    void parkAndUnpark();
    // Where parkAndUnpark left the mount: parking again is short.
    void parkedFromTheCommandLine();
    void serverKilledMidSlew();

private:
    // The program with a settings file that puts M42 an hour east of the meridian now;
    // `more` follows its [Option] line.
    Run ryx(const QStringList &args, const QString &more = QString());
    // The same with settings of the test's own.
    Run ryxWith(const QByteArray &settings, const QStringList &args);
    // Where the simulator points now, by --status.
    std::optional<std::pair<double, double>> mountPlace();
    bool connectMount(Mount &m);

    QTemporaryDir folder_;
    indisim::Simulator server_;
    core::ApparentPlace m42_;
    double longitude_ = 0.0;
};

void TestScopeSim::initTestCase()
{
    if (const QString why = server_.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    const core::CatalogObject *m42 = storage::builtInCatalog().byName("M42");
    QVERIFY(m42);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    m42_ = core::apparentPlace(m42->place, now);
    // The sidereal time from the date: M42 an hour east of the meridian at 35° north.
    const double lstHours = m42_.ra * 12 / pi - 1.0;
    longitude_ = std::remainder((lstHours / 24.0 - core::apparentSiderealTime(now)) * 360.0, 360.0);
    QVERIFY(QFile::copy(RYX_EXECUTABLE, folder_.filePath("ryx")));
}

void TestScopeSim::cleanupTestCase()
{
    server_.stop();
}

Run TestScopeSim::ryx(const QStringList &args, const QString &more)
{
    return ryxWith(QStringLiteral("[Point]\r\nLongitude=%1\r\nLatitude=35\r\n[Option]\r\nLst0FromDate=1\r\n%2")
                       .arg(longitude_, 0, 'f', 6)
                       .arg(more)
                       .toUtf8(),
                   args);
}

Run TestScopeSim::ryxWith(const QByteArray &settings, const QStringList &args)
{
    QFile ini(folder_.filePath("ryx.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write(settings);
    ini.close();
    QProcess p;
    p.setWorkingDirectory(folder_.path());
    p.start(folder_.filePath("ryx"), QStringList{"--scope", QStringLiteral("127.0.0.1:%1").arg(port)} + args);
    Run r;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

std::optional<std::pair<double, double>> TestScopeSim::mountPlace()
{
    const Run s = ryx({"--status", "--json"});
    if (s.exitCode != 0 || !s.json()["ra_hours"].isDouble())
        return std::nullopt;
    return std::make_pair(s.json()["ra_hours"].toDouble(), s.json()["dec_deg"].toDouble());
}

bool TestScopeSim::connectMount(Mount &m)
{
    QSignalSpy ready(&m, &Mount::connected);
    m.connectTo("127.0.0.1", port);
    return ready.wait(20000) && QTest::qWaitFor([&m] { return m.pierSide() != core::PierSide::Unknown; }, 5000);
}

void TestScopeSim::statusBeforeAnything()
{
    const Run r = ryx({"--status", "--json"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject o = r.json();
    QCOMPARE(o["connected"].toBool(), true);
    QCOMPARE(o["device"].toString(), QStringLiteral("Telescope Simulator"));
    QVERIFY(o["ra_hours"].isDouble());
    QVERIFY(o["dec_deg"].isDouble());
    QCOMPARE(o["parked"].toBool(true), false);
    // This very run connected the driver to its mount: what it shows is the mount's
    // first report, not the driver's description from before it (no side of the pier).
    QVERIFY2(o["pier_side"].isString(), r.out.constData());
}

// From the catalogue: the mount's coordinates of the date within 20″ of ERFA's
// apparent place, and its hour angle within a second of time of the object's.
void TestScopeSim::gotoCatalogueObject()
{
    // The simulator keeps a site of its own: the goto's site goes only when asked.
    const Run g = ryx({"--goto", "--send-site", "--object", "M42"});
    QVERIFY2(g.exitCode == 0, g.err.constData());
    QVERIFY2(g.out.startsWith("導入しました"), g.out.constData());
    const Run s = ryx({"--status", "--json", "--object", "M42"});
    QVERIFY2(s.exitCode == 0, s.err.constData());
    const QJsonObject o = s.json();
    const double ra = o["ra_hours"].toDouble(), dec = o["dec_deg"].toDouble();
    const double off = arcsecondsBetween(ra, dec, m42_.ra * 12 / pi, m42_.dec * 180 / pi);
    QVERIFY2(off < 20.0, qPrintable(QString("%1″ from the apparent place").arg(off)));
    QVERIFY2(std::fabs(o["offset_ha_s"].toDouble()) < 1.0, qPrintable(QString::number(o["offset_ha_s"].toDouble())));
    QCOMPARE(o["state"].toString(), QStringLiteral("tracking"));
    QCOMPARE(o["tracking"].toBool(), true);
    // An hour east of the meridian the mount stands west of the pier, an hour from
    // the limit.
    QCOMPARE(o["pier_side"].toString(), QStringLiteral("west"));
    QVERIFY2(std::fabs(o["limit_in_s"].toDouble() - 3590) < 120, qPrintable(QString::number(o["limit_in_s"].toDouble())));
}

namespace {

// The true local sidereal time now at a longitude, hours.
double lstHours(double longitude)
{
    return std::fmod(core::apparentSiderealTime(QDateTime::currentMSecsSinceEpoch()) * 24.0 + longitude / 15.0 + 48.0, 24.0);
}

} // namespace

// The horizon is judged by the sidereal time of the instant, whatever the typed LST(0):
// with the row half a day off, an object overhead by the row and 20° below the horizon
// in the sky is refused and the mount stays; one up in the sky goes to its place of the
// date.
void TestScopeSim::gotoJudgedByTheTrueSiderealTime()
{
    const QString point = QStringLiteral("[Point]\r\nLongitude=%1\r\nLatitude=35\r\n").arg(longitude_, 0, 'f', 6);
    const std::optional<std::pair<double, double>> before = mountPlace();
    QVERIFY(before);
    const double ra = lstHours(longitude_) - 12.0;
    const Run refused = ryxWith(point.toUtf8() + fakeindi::lst0Off(12.0) + fakeindi::rowsOf(ra, 35.0), {"--goto"});
    QVERIFY2(refused.exitCode == 1, refused.err.constData());
    QVERIFY2(refused.err.contains("天体は地平線の下にあります（高度 −20."), refused.err.constData());
    const std::optional<std::pair<double, double>> after = mountPlace();
    QVERIFY(after);
    QVERIFY2(arcsecondsBetween(after->first, after->second, before->first, before->second) < 60.0,
             qPrintable(QString("%1 %2").arg(after->first).arg(after->second)));

    const double upRa = std::fmod(lstHours(longitude_) + 1.0, 24.0);
    const Run sent = ryxWith(point.toUtf8() + fakeindi::lst0Off(12.0) + fakeindi::rowsOf(upRa, 20.0), {"--goto"});
    QVERIFY2(sent.exitCode == 0, sent.err.constData());
    const std::optional<std::pair<double, double>> there = mountPlace();
    QVERIFY(there);
    QVERIFY2(arcsecondsBetween(there->first, there->second, upRa, 20.0) < 20.0,
             qPrintable(QString("%1 %2").arg(there->first).arg(there->second)));
}

// With SendSite=0 the simulator keeps the site it has (the test's point, since the goto
// above): from a point far from it, an object overhead there and below the horizon
// at the mount's site is refused, both named.
void TestScopeSim::gotoJudgedAtTheMountsSite()
{
    const double far = std::remainder(longitude_ + 150.0, 360.0);
    const Run r = ryxWith(QStringLiteral("[Point]\r\nLongitude=%1\r\nLatitude=-35\r\n[Option]\r\nLst0FromDate=1\r\n"
                                         "[Telescope]\r\nSendSite=0\r\n")
                                  .arg(far, 0, 'f', 6)
                                  .toUtf8()
                              + fakeindi::rowsOf(lstHours(far), -35.0),
                          {"--goto"});
    QVERIFY2(r.exitCode == 1, r.err.constData());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(QStringLiteral("天体は望遠鏡の地点で地平線の下にあります（観測地点 経度 %1°、緯度 -35.0000° で高度 +")
                              .arg(far, 0, 'f', 4))
                 && err.contains(QStringLiteral("望遠鏡の地点 経度 %1°、緯度 35.0000° で高度 −").arg(longitude_, 0, 'f', 4)),
             r.err.constData());
}

// Nothing within 15° of the Sun is sent, by the Sun's place on the day the test runs:
// an observer with the Sun overhead, an object 5° from it.
void TestScopeSim::gotoNearTheSun()
{
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const core::ApparentPlace sun = core::bodyPlace(core::Body::Sun, now, 0.0, 0.0);
    const double sunRa = sun.ra * 12.0 / pi, sunDec = sun.dec * 180.0 / pi;
    const double longitude = std::remainder((sunRa - core::apparentSiderealTime(now) * 24.0) * 15.0, 360.0);
    const double dec = sunDec > 0 ? sunDec - 5.0 : sunDec + 5.0;
    const std::optional<std::pair<double, double>> before = mountPlace();
    QVERIFY(before);
    const Run r = ryxWith(QStringLiteral("[Point]\r\nLongitude=%1\r\nLatitude=%2\r\n[Option]\r\nLst0FromDate=1\r\n")
                              .arg(longitude, 0, 'f', 6)
                              .arg(sunDec, 0, 'f', 6)
                              .toUtf8()
                          + fakeindi::rowsOf(sunRa, dec),
                          {"--goto", "--send-site"});
    QVERIFY2(r.exitCode == 1, r.err.constData());
    const QRegularExpressionMatch m =
        QRegularExpression("天体が太陽に近すぎます（太陽から ([0-9.]+)°、15° 以内）。導入しません。").match(QString::fromUtf8(r.err));
    QVERIFY2(m.hasMatch() && std::fabs(m.captured(1).toDouble() - 5.0) < 0.2, r.err.constData());
    const std::optional<std::pair<double, double>> after = mountPlace();
    QVERIFY(after);
    QVERIFY2(arcsecondsBetween(after->first, after->second, before->first, before->second) < 60.0,
             qPrintable(QString("%1 %2").arg(after->first).arg(after->second)));
}

// Typed J2000 rows go to the same place of the date the program shows for them.
void TestScopeSim::gotoTypedJ2000Rows()
{
    const QString rows = "J2000=1\r\n[RA]\r\nHour=05\r\nMin1=35\r\nMin2=17\r\nSec=1\r\n[Dec]\r\nMark=0\r\nDeg=05\r\n"
                         "Min=23\r\n";
    const Run g = ryx({"--goto"}, rows);
    QVERIFY2(g.exitCode == 0, g.err.constData());
    const Run s = ryx({"--status", "--json"}, rows);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    const QJsonObject o = s.json();
    const QJsonObject target = o["target"].toObject();
    const double off = arcsecondsBetween(o["ra_hours"].toDouble(), o["dec_deg"].toDouble(),
                                         target["ra_hours"].toDouble(), target["dec_deg"].toDouble());
    QVERIFY2(off < 20.0, qPrintable(QString("%1″").arg(off)));
    // That place is the rows' apparent place, not the rows themselves (some 20′ off
    // in 2026).
    const double rowsOff = arcsecondsBetween(o["ra_hours"].toDouble(), o["dec_deg"].toDouble(), 5 + 35 / 60.0 + 17 / 3600.0,
                                             -(5 + 23 / 60.0));
    QVERIFY2(rowsOff > 300, qPrintable(QString("%1″").arg(rowsOff)));
}

void TestScopeSim::gotoBehindTheObserversHorizon_data()
{
    QTest::addColumn<QString>("iniHorizon");  // [Horizon] File of ryx.ini: a file of the folder, or none
    QTest::addColumn<QStringList>("args");    // after --scope; "up" rows unless --object
    QTest::addColumn<bool>("belowTheSky");    // the object below the sky's horizon, not only the trees
    QTest::addColumn<double>("ha");           // the object's hour angle, hours
    QTest::addColumn<double>("dec");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("moves");
    const QString behind = "天体は地平線の陰にあります（方位 ";
    // Refused first; then sent, each some degrees from where the mount was (M42, an
    // hour east of the meridian), so that the slews are short.
    QTest::newRow("behind the trees of ryx.ini") << "wall.hrz" << QStringList{"--goto"} << false << 1.0 << 35.0 << 1
                                                 << behind + "%1° で地平線の高度 +80.0°、天体の高度 +%2°）。導入しません（--force で導入します）"
                                                 << false;
    QTest::newRow("behind the trees of --horizon") << "" << QStringList{"--goto", "--horizon", "wall.hrz"} << false << 1.0
                                                   << 35.0 << 1 << "地平線の高度 +80.0°" << false;
    QTest::newRow("a file of --horizon that cannot be read") << "" << QStringList{"--goto", "--horizon", "gone.hrz"}
                                                             << false << 1.0 << 35.0 << 1 << "ファイルが見つかりません" << false;
    QTest::newRow("--force never passes the sky's horizon")
        << "wall.hrz" << QStringList{"--goto", "--force"} << true << 1.0 << 35.0 << 1 << "天体は地平線の下にあります" << false;
    QTest::newRow("--horizon in place of ryx.ini's") << "wall.hrz" << QStringList{"--goto", "--horizon", "low.hrz"}
                                                     << false << -1.0 << 5.0 << 0 << "導入しました" << true;
    QTest::newRow("--force passes the trees, saying so")
        << "wall.hrz" << QStringList{"--goto", "--force"} << false << -1.0 << 15.0 << 0 << "注意: " + behind << true;
}

// A goto behind the observer's own horizon (here a wall of 80° all round) but above
// the sky's is refused from the command line unless --force, with the horizon's
// altitude where the object stands, and the mount stays where it is; --force never
// passes the sky's horizon. The horizon is ryx.ini's, or --horizon's for the run.
void TestScopeSim::gotoBehindTheObserversHorizon()
{
    QFETCH(QString, iniHorizon);
    QFETCH(QStringList, args);
    QFETCH(bool, belowTheSky);
    QFETCH(double, ha);
    QFETCH(double, dec);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(bool, moves);
    for (const auto &[name, bytes] : {std::pair{"wall.hrz", QByteArray("0 80\n180 80\n")}, {"low.hrz", QByteArray("0 0\n180 0\n")}}) {
        QFile f(folder_.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // Half a day round, an object 35° north is 20° below the sky's horizon.
    const double ra = std::fmod(lstHours(longitude_) - (belowTheSky ? -12.0 : ha) + 24.0, 24.0);
    const QString more = (iniHorizon.isEmpty() ? QString() : QStringLiteral("[Horizon]\r\nFile=%1\r\n").arg(folder_.filePath(iniHorizon)))
                         + QString::fromUtf8(fakeindi::rowsOf(ra, dec));
    const std::optional<std::pair<double, double>> before = mountPlace();
    QVERIFY(before);
    const Run r = ryx(args, more);
    const QString said = QString::fromUtf8(r.out + r.err);
    QVERIFY2(r.exitCode == exitCode, qPrintable(said));
    if (says.contains("%1")) {
        // The horizon's azimuth and the object's altitude are the calculation's: an hour
        // west of the meridian, 35° north, 77.7° up.
        const QRegularExpressionMatch m = QRegularExpression("方位 ([0-9.]+)° で地平線の高度 \\+80\\.0°、天体の高度 \\+([0-9.]+)°").match(said);
        QVERIFY2(m.hasMatch() && std::fabs(m.captured(2).toDouble() - 77.7) < 0.5, qPrintable(said));
        QVERIFY2(said.contains(says.arg(m.captured(1), m.captured(2))), qPrintable(said));
    } else {
        QVERIFY2(said.contains(says), qPrintable(said));
    }
    const std::optional<std::pair<double, double>> after = mountPlace();
    QVERIFY(after);
    const double moved = arcsecondsBetween(after->first, after->second, before->first, before->second);
    QVERIFY2(moves ? moved > 3600 : moved < 60, qPrintable(QString("%1″").arg(moved)));
}

void TestScopeSim::syncMovesThePlace()
{
    Mount m;
    QVERIFY(connectMount(m));
    const telescope::MountPlace before = *m.place();
    const double ra = before.raHours + 0.02, dec = before.decDeg + 0.2;
    QSignalSpy said(&m, &Mount::deviceMessage);
    QSignalSpy outcome(&m, &Mount::commandFinished);
    QVERIFY(m.sync(ra, dec));
    // The simulator's own pointing model leaves some 20″ after a sync.
    const auto synced = [&] { return m.place() && arcsecondsBetween(m.place()->raHours, m.place()->decDeg, ra, dec) < 60.0; };
    const bool arrived = QTest::qWaitFor(synced, 10000);
    QVERIFY2(arrived, qPrintable(QString("at %1 %2, state %3; the mount said: %4")
                                      .arg(m.place()->raHours, 0, 'f', 6)
                                      .arg(m.place()->decDeg, 0, 'f', 5)
                                      .arg(telescope::stateName(m.state()))
                                      .arg([&] {
                                          QStringList all;
                                          for (const auto &a : said)
                                              all << a.first().toString();
                                          return all.join(" | ");
                                      }())));
    QVERIFY(arcsecondsBetween(m.place()->raHours, m.place()->decDeg, before.raHours, before.decDeg) > 600);
    QVERIFY(m.state() != MountState::Slewing);
    QTRY_COMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first(), (QVariantList{QStringLiteral("同期しました"), true}));
}

void TestScopeSim::abortMidSlew()
{
    Mount m;
    QVERIFY(connectMount(m));
    const telescope::MountPlace from = *m.place();
    const double ra = std::fmod(from.raHours + 22.0, 24.0), dec = std::min(80.0, from.decDeg + 40.0);
    QSignalSpy finished(&m, &Mount::gotoFinished);
    QSignalSpy outcome(&m, &Mount::commandFinished);
    QVERIFY(m.gotoPlace(ra, dec));
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("導入中"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m.place() && arcsecondsBetween(m.place()->raHours, m.place()->decDeg, from.raHours, from.decDeg) > 3600, 20000);
    QVERIFY(m.abort());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(m.state() != MountState::Slewing, 10000);
    QTRY_COMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first(), (QVariantList{QStringLiteral("停止しました"), true}));
    // Stopped where it was, far from the target.
    QVERIFY(arcsecondsBetween(m.place()->raHours, m.place()->decDeg, ra, dec) > 3600);
    QVERIFY(m.state() == MountState::Stopped || m.state() == MountState::Tracking);
}

void TestScopeSim::parkAndUnpark()
{
    Mount m;
    QVERIFY(connectMount(m));
    QSignalSpy outcome(&m, &Mount::commandFinished);
    QVERIFY(m.park());
    QTRY_VERIFY_WITH_TIMEOUT(m.state() == MountState::Parked, 60000);
    QVERIFY(m.parked());
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("パーク"));
    QTRY_COMPARE(outcome.size(), 1);
    QCOMPARE(outcome.takeFirst(), (QVariantList{QStringLiteral("パークしました"), true}));
    // A parked mount takes no goto, said each time it is asked.
    QSignalSpy messages(&m, &Mount::message);
    QVERIFY(!m.gotoPlace(6.0, 10.0));
    QVERIFY(!m.gotoPlace(6.0, 10.0));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first().first().toString(), QStringLiteral("望遠鏡はパークしています。パークを解除してから導入してください"));
    QVERIFY(m.unpark());
    QTRY_VERIFY_WITH_TIMEOUT(!m.parked(), 10000);
    QVERIFY(m.state() != MountState::Parked);
    QTRY_COMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first(), (QVariantList{QStringLiteral("パーク解除しました"), true}));
}

// From the command line: parked, the status says so, a goto is refused with the way
// out, and --unpark brings the mount back.
void TestScopeSim::parkedFromTheCommandLine()
{
    const Run park = ryx({"--park"});
    QVERIFY2(park.exitCode == 0 && park.out == "パークしました\n", park.err.constData());
    Run s = ryx({"--status", "--json"});
    QCOMPARE(s.json()["parked"].toBool(false), true);
    QCOMPARE(s.json()["state"].toString(), QStringLiteral("parked"));
    const Run refused = ryx({"--goto", "--object", "M42"});
    QVERIFY2(refused.exitCode == 1 && refused.err.contains("パークを解除してから導入してください"), refused.err.constData());
    const Run unpark = ryx({"--unpark"});
    QVERIFY2(unpark.exitCode == 0 && unpark.out == "パーク解除しました\n", unpark.err.constData());
    s = ryx({"--status", "--json"});
    QCOMPARE(s.json()["parked"].toBool(true), false);
    QVERIFY(s.json()["state"].toString() != QStringLiteral("parked"));
}

// The last test: the server is killed.
void TestScopeSim::serverKilledMidSlew()
{
    Mount m;
    QVERIFY(connectMount(m));
    const telescope::MountPlace from = *m.place();
    QSignalSpy lost(&m, &Mount::connectionLost);
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 20.0, 24.0), std::max(-80.0, from.decDeg - 60.0)));
    QTRY_VERIFY_WITH_TIMEOUT(m.place() && m.place()->utcMs > from.utcMs && m.state() == MountState::Slewing, 10000);
    server_.kill(SIGKILL);
    QVERIFY(lost.wait(1000));
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("切断"));
    QVERIFY(telescope::stateIsAlarm(m.state()));
    QCOMPARE(lost.first().first().toString(), QStringLiteral("望遠鏡との接続が切れました。望遠鏡は動いているかもしれません。"));
    QVERIFY(m.placeIsOld());
    server_.stop();
}

QTEST_GUILESS_MAIN(TestScopeSim)
#include "test_scope_sim.moc"
