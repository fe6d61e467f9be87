// The observer's own horizon: the profile between its points, round north and at its
// walls; a file of every kind the field writes, read; the files refused and why; and
// a night's spans above the profile against ERFA's altitudes at every second.
#include <cmath>

#include <QtTest>

#include <QTemporaryDir>

#include <erfa.h>
#include <erfam.h>

#include "core/altaz.h"
#include "core/horizon.h"
#include "core/night.h"
#include "core/sidereal.h"
#include "skytest.h"
#include "storage/horizonfile.h"
#include "testfiles.h"

using namespace core;
using namespace skytest;

namespace {

// "az:alt az:alt ..." as a file would list them.
std::vector<HorizonPoint> pointsOf(const QString &text)
{
    std::vector<HorizonPoint> points;
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        points.push_back({pair.section(QLatin1Char(':'), 0, 0).toDouble(), pair.section(QLatin1Char(':'), 1, 1).toDouble()});
    return points;
}

// Where to look at a profile, and what it must say there: azimuth, altitude.
using Probes = QList<QPair<double, double>>;

QString missedProbes(const HorizonProfile &profile, const Probes &probes)
{
    QStringList missed;
    for (const auto &[az, alt] : probes)
        if (std::fabs(profile.altitudeAt(az) - alt) > 1e-9)
            missed << QString("at %1°: %2° instead of %3°").arg(az).arg(profile.altitudeAt(az), 0, 'f', 6).arg(alt);
    return missed.join("; ");
}

// Profiles of one garden: a tree line all round, with a tree due north that the
// pole star grazes; and a house, level but for a wall east (its roof 35° high from
// 100° to 140°), a roof west and a chimney due north, each with sheer sides.
const char *const treeLine = "0:36 10:30 40:22 60:12 90:6 120:14 150:5 180:3 210:9 240:18 275:12 300:25 330:16 350:30";
const char *const house =
    "0:45 0.4:45 0.4:2 100:2 100:35 140:35 140:2 300:2 300:20 330:20 330:2 359.6:2 359.6:45";

// A level field with one pole east, a fifth of a degree wide: an object rising past
// it is hidden for about a minute, between two of the night's samples.
const char *const pole = "0:2 100.4:2 100.5:30 100.6:2";

// A star typed in the rows as a J2000 place: right ascension to the second, the
// declination to the minute, as the rows hold them.
struct Star {
    const char *ra;  // "hh mm ss"
    const char *dec; // "+dd mm"
};

ObservationInput inputFor(const Star &star, const Point &p, std::int64_t noon)
{
    ObservationInput in;
    const QStringList ra = QString(star.ra).split(' ');
    const QString dec = star.dec;
    typeRows(in, {"00", "00", "00"},
             objectRows({ra[0].toStdString(), ra[1].toStdString(), ra[2].toStdString()}, dec.startsWith('-'),
                        dec.mid(1, 2).toStdString(), dec.mid(4, 2).toStdString(), true),
             true);
    in.options.lst0FromDate = true;
    in.site = {p.lon, p.lat};
    in.zoneOffset = -p.zoneEast;
    return inputAt(in, noon);
}

// The oracle: ERFA's place of the star (ICRS to CIRS, eraAtci13, every minute: it
// moves by far less than a milliarcsecond in one) and Earth rotation angle every
// second, to the geometric altitude and the azimuth from north (eraHd2ae); the spans
// where that altitude is at or above the profile, each starting and ending on its
// first second.
std::vector<VisibleSpan> scannedSpans(const HorizonProfile &profile, const Star &star, const Point &p,
                                      std::int64_t start, std::int64_t end)
{
    const QStringList ra = QString(star.ra).split(' ');
    const QString dec = star.dec;
    const double raRad = (ra[0].toDouble() + ra[1].toDouble() / 60 + ra[2].toDouble() / 3600) * 15 * ERFA_DD2R;
    const double decRad = (dec.startsWith('-') ? -1 : 1) * (dec.mid(1, 2).toDouble() + dec.mid(4, 2).toDouble() / 60)
                          * ERFA_DD2R;
    double ri = 0, di = 0, eo = 0;
    std::vector<VisibleSpan> spans;
    std::optional<std::int64_t> from;
    for (std::int64_t t = start; t <= end; t += 1000) {
        const Scales s = scales(t);
        if ((t - start) % 60'000 == 0)
            eraAtci13(raRad, decRad, 0, 0, 0, 0, s.jd0, s.tt, &ri, &di, &eo);
        double az = 0, el = 0;
        eraHd2ae(eraEra00(s.jd0, s.day) + p.lon * ERFA_DD2R - ri, di, p.lat * ERFA_DD2R, &az, &el);
        const bool seen = el * ERFA_DR2D >= profile.altitudeAt(az * ERFA_DR2D);
        if (seen && !from)
            from = t;
        if (!seen && from) {
            spans.push_back({*from, t});
            from.reset();
        }
    }
    if (from)
        spans.push_back({*from, end});
    return spans;
}

QString stamp(std::int64_t t)
{
    return QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString("MM-dd hh:mm:ss");
}

QString spansText(const std::vector<VisibleSpan> &spans)
{
    QStringList parts;
    for (const VisibleSpan &s : spans)
        parts << stamp(s.fromUtcMs) + "–" + stamp(s.toUtcMs);
    return parts.join(", ");
}

} // namespace

Q_DECLARE_METATYPE(Star)
Q_DECLARE_METATYPE(storage::HorizonRead::Problem)

class TestHorizon : public QObject {
    Q_OBJECT
private slots:
    void profile_data();
    void profile();
    void azimuths_data();
    void azimuths();
    void behindTheProfile_data();
    void behindTheProfile();
    void formats_data();
    void formats();
    void refusals_data();
    void refusals();
    void tooLargeUnread();
    void spansAgainstErfa_data();
    void spansAgainstErfa();
    void noHorizonNoSpans();
};

void TestHorizon::profile_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<Probes>("probes");
    QTest::newRow("between two points") << "0:10 90:20 180:0 270:5" << Probes{{45, 15}, {90, 20}, {135, 10}, {225, 2.5}};
    QTest::newRow("across north, from the last point to the first")
        << "90:10 270:30" << Probes{{0, 20}, {315, 25}, {45, 15}, {360, 20}, {-45, 25}, {405, 15}};
    QTest::newRow("unsorted, as measured walking round")
        << "270:5 0:10 180:0 90:20" << Probes{{45, 15}, {135, 10}, {315, 7.5}};
    QTest::newRow("a wall: its sides, and its top at its azimuth")
        << "0:5 100:5 100:35 140:35 140:5" << Probes{{99, 5}, {100, 35}, {101, 35}, {140, 35}, {250, 5}};
    QTest::newRow("a wall's sides in the file's order")
        << "0:5 100:35 100:5 200:5" << Probes{{50, 20}, {100, 35}, {150, 5}};
    QTest::newRow("360 ends the circle, 0 starts it")
        << "0:5 180:5 360:20" << Probes{{0, 20}, {90, 5}, {270, 12.5}, {359, 5 + 15 * 179.0 / 180}};
    QTest::newRow("two points at one azimuth only") << "90:10 90:30" << Probes{{90, 30}, {180, 10 + 20 * 270.0 / 360}};
}

void TestHorizon::profile()
{
    QFETCH(QString, points);
    QFETCH(Probes, probes);
    const HorizonProfile profile(pointsOf(points));
    const QString missed = missedProbes(profile, probes);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    for (std::size_t i = 1; i < profile.points().size(); ++i)
        QVERIFY(profile.points()[i - 1].azimuthDeg <= profile.points()[i].azimuthDeg);
}

void TestHorizon::azimuths_data()
{
    QTest::addColumn<double>("south"); // the program's: from south through west
    QTest::addColumn<double>("north"); // the horizon's: from north through east
    QTest::newRow("south") << 0.0 << 180.0;
    QTest::newRow("west") << 90.0 << 270.0;
    QTest::newRow("north") << 180.0 << 0.0;
    QTest::newRow("east") << 270.0 << 90.0;
    QTest::newRow("just east of south") << 359.5 << 179.5;
    QTest::newRow("just west of north") << 179.5 << 359.5;
}

void TestHorizon::azimuths()
{
    QFETCH(double, south);
    QFETCH(double, north);
    QCOMPARE(northAzimuth(south), north);
    QCOMPARE(southAzimuth(north), south);
}

void TestHorizon::behindTheProfile_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("southAzimuth"); // the program's own azimuth
    QTest::addColumn<double>("horizon");
    QTest::addColumn<bool>("behind");
    // The wall of "house" stands east: the program's azimuth 280 to 320.
    QTest::newRow("over the wall") << 36.0 << 300.0 << 35.0 << false;
    QTest::newRow("behind the wall") << 34.0 << 300.0 << 35.0 << true;
    QTest::newRow("on the wall's top is seen") << 35.0 << 300.0 << 35.0 << false;
    QTest::newRow("south, over the garden") << 3.0 << 0.0 << 2.0 << false;
    QTest::newRow("south, below the garden's edge") << 1.0 << 0.0 << 2.0 << true;
    QTest::newRow("north, behind the chimney") << 44.0 << 180.0 << 45.0 << true;
}

void TestHorizon::behindTheProfile()
{
    QFETCH(double, altitude);
    QFETCH(double, southAzimuth);
    QFETCH(double, horizon);
    QFETCH(bool, behind);
    const HorizonProfile profile(pointsOf(house));
    AltAzResult place;
    place.altitude = altitude;
    place.azimuth = southAzimuth;
    QCOMPARE(horizonAltitudeAt(profile, place), horizon);
    QCOMPARE(behindHorizon(profile, place), behind);
}

void TestHorizon::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<Probes>("probes");
    const Probes garden{{0, 10}, {45, 15.25}, {90, 20.5}, {180, 5}, {315, 11}};
    QTest::newRow("N.I.N.A. .hrz") << "garden.hrz"
                                   << QByteArray("# N.I.N.A. custom horizon\n0 10\n90 20.5\n180 5\n270 12\n") << 4
                                   << garden;
    QByteArray apcc;
    for (int az = 0; az < 360; ++az)
        apcc += QByteArray::number(az) + ' ' + QByteArray::number(az % 30 == 0 ? 20 : 10) + "\r\n";
    QTest::newRow("APCC .hrz, a line a degree, CR LF")
        << "apcc.hrz" << apcc << 360 << Probes{{0, 20}, {0.5, 15}, {1, 10}, {30, 20}, {359.5, 15}};
    QTest::newRow("Cartes du Ciel, an upper altitude, a comment in CP932")
        << "horizon.txt" << QByteArray("# \x93\x8C\x82\xCC\x96\xD8\r\n0 10 80\r\n90 20.5 85\r\n180 5 90\r\n270 12 70\r\n")
        << 4 << garden;
    QTest::newRow("Stellarium azDeg_altDeg, tabs, UTF-8 with a byte order mark")
        << "horizon.txt" << QByteArray("\xEF\xBB\xBF# 自宅の庭\n0\t10\n90\t20.5\n\n180\t5\n270\t12   # 屋根\n") << 4
        << garden;
    QTest::newRow("EQMod limits, semicolons and commas")
        << "eqmod.txt" << QByteArray("0;10\n90; 20.5\n180,5\n270 ,12\n") << 4 << garden;
    QTest::newRow("MountWizzard4 .hpts: altitude first")
        << "garden.hpts" << QByteArray("[[10, 0], [20.5, 90],\n [5, 180], [12, 270]]\n") << 4 << garden;
    QTest::newRow("signs and exponents") << "odd.txt" << QByteArray("+0 1e1\n90 2.05E1\n180 5.\n270 12\n") << 4
                                         << garden;
}

void TestHorizon::formats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(Probes, probes);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(testfiles::writeBytes(path, bytes));
    const storage::HorizonRead read = storage::readHorizonFile(path);
    QVERIFY2(read.ok(), qPrintable(storage::horizonProblemText(read, path)));
    QCOMPARE(int(read.profile->points().size()), count);
    const QString missed = missedProbes(*read.profile, probes);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
}

void TestHorizon::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<storage::HorizonRead::Problem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message"); // what the message says, past the file's name
    using P = storage::HorizonRead::Problem;
    QTest::newRow("one point") << QByteArray("0 10\n") << P::TooFewPoints << 0 << "の点が足りません（2 点から）";
    QTest::newRow("comments only") << QByteArray("# nothing yet\n\n") << P::TooFewPoints << 0 << "の点が足りません（2 点から）";
    QTest::newRow("an azimuth past 360")
        << QByteArray("0 10\n361 5\n") << P::OutOfRange << 2
        << "の 2 行目は範囲の外です（方位角 0〜360°、高度 −10〜90°）: 361 5";
    QTest::newRow("a negative azimuth") << QByteArray("-1 10\n90 5\n") << P::OutOfRange << 1
                                        << "の 1 行目は範囲の外です（方位角 0〜360°、高度 −10〜90°）: -1 10";
    QTest::newRow("an altitude under -10") << QByteArray("0 10\n90 -10.5\n") << P::OutOfRange << 2
                                           << "の 2 行目は範囲の外です（方位角 0〜360°、高度 −10〜90°）: 90 -10.5";
    QTest::newRow("an altitude past the zenith") << QByteArray("0 10\r\n90 90.1\r\n") << P::OutOfRange << 2
                                                 << "の 2 行目は範囲の外です（方位角 0〜360°、高度 −10〜90°）: 90 90.1";
    QTest::newRow("a word") << QByteArray("0 10\n90 twenty\n180 5\n") << P::BadLine << 2
                            << "の 2 行目を読めません: 90 twenty";
    QTest::newRow("one number") << QByteArray("0 10\n\n90\n") << P::BadLine << 3 << "の 3 行目を読めません: 90";
    QTest::newRow("four numbers") << QByteArray("0 10 20 30\n90 5\n") << P::BadLine << 1
                                  << "の 1 行目を読めません: 0 10 20 30";
    QTest::newRow("not a number") << QByteArray("0 10\n90 nan\n") << P::BadLine << 2 << "の 2 行目を読めません: 90 nan";
    QTest::newRow("a CP932 line") << QByteArray("0 10\n\x96\xD8 5\n") << P::BadLine << 2 << "の 2 行目を読めません: 木 5";
    QTest::newRow("a pair of one") << QByteArray("[[10, 0], [20]]") << P::BadLine << 2
                                   << "の 2 番目の点を読めません: [20]";
    QTest::newRow("a pair of words") << QByteArray("[[10, 0], [\"high\", 90]]") << P::BadLine << 2
                                     << "の 2 番目の点を読めません: [\"high\",90]";
    QTest::newRow("a JSON altitude past the zenith")
        << QByteArray("[[10, 0], [95, 90]]") << P::OutOfRange << 2
        << "の 2 番目の点は範囲の外です（方位角 0〜360°、高度 −10〜90°）: [95,90]";
    QTest::newRow("JSON cut short") << QByteArray("[[10, 0],\n [20, 90],\n [5, 180]") << P::BadLine << 3
                                    << "の 3 行目を読めません: [5, 180]";
    QByteArray many;
    for (int i = 0; i <= int(horizonMostPoints); ++i)
        many += QByteArray::number(i % 360) + " 5\n";
    QTest::newRow("10,001 points") << many << P::TooManyPoints << 10'001 << "の点が多すぎます（10,000 点まで）";
    QByteArray manyJson = "[";
    for (int i = 0; i <= int(horizonMostPoints); ++i)
        manyJson += "[5, " + QByteArray::number(i % 360) + "],";
    manyJson.back() = ']';
    QTest::newRow("10,001 pairs") << manyJson << P::TooManyPoints << 10'001 << "の点が多すぎます（10,000 点まで）";
}

void TestHorizon::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(storage::HorizonRead::Problem, problem);
    QFETCH(int, line);
    QFETCH(QString, message);
    const storage::HorizonRead read = storage::parseHorizon(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(!read.profile, "a refused file gave a profile");
    QCOMPARE(read.problem, problem);
    if (line)
        QCOMPARE(read.line, line);
    QCOMPARE(storage::horizonProblemText(read, "garden.hrz"), "地平線ファイル garden.hrz " + message);
}

void TestHorizon::tooLargeUnread()
{
    // Over a mebibyte is refused unread, whatever it holds.
    QTemporaryDir dir;
    const QString big = dir.filePath("big.hrz");
    QVERIFY(testfiles::writeBytes(big, "0 10\n90 5\n" + QByteArray(storage::maxHorizonFileBytes, '#')));
    const storage::HorizonRead tooLarge = storage::readHorizonFile(big);
    QCOMPARE(tooLarge.status, platform::FileReadStatus::TooLarge);
    QVERIFY(!tooLarge.profile);
    QCOMPARE(storage::horizonProblemText(tooLarge, "big.hrz"),
             QString("ファイルが大きすぎます（地平線ファイルは 1 MiB まで）: big.hrz"));
}

void TestHorizon::spansAgainstErfa_data()
{
    QTest::addColumn<Star>("star");
    QTest::addColumn<QString>("profile");
    const Star m42{"05 35 17", "-05 23"}, polaris{"02 31 49", "+89 15"}, vega{"18 36 56", "+38 47"};
    QTest::newRow("M42 over the tree line") << m42 << treeLine;
    QTest::newRow("M42 past the house's wall") << m42 << house;
    QTest::newRow("M42 behind a pole for a minute") << m42 << pole;
    QTest::newRow("Polaris grazing the tree due north") << polaris << treeLine;
    QTest::newRow("Polaris behind the chimney, across north") << polaris << house;
    QTest::newRow("Vega by the zenith, over the tree line") << vega << treeLine;
    QTest::newRow("Vega behind the west roof") << vega << house;
}

void TestHorizon::spansAgainstErfa()
{
    QFETCH(Star, star);
    QFETCH(QString, profile);
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    ObservationInput in = inputFor(star, tokyo, noon);
    in.horizon = std::make_shared<const HorizonProfile>(pointsOf(profile));
    const Night night = computeNight(in, noon, noon + 24 * msPerHour);
    const std::vector<VisibleSpan> oracle = scannedSpans(*in.horizon, star, tokyo, noon, noon + 24 * msPerHour);
    QVERIFY(night.hasHorizon);
    QVERIFY2(!oracle.empty(), "the oracle sees nothing: a case that shows nothing");
    const QString both = QString("\n  RYX:  %1\n  ERFA: %2").arg(spansText(night.visible), spansText(oracle));
    QVERIFY2(night.visible.size() == oracle.size(), qPrintable("other spans" + both));
    for (std::size_t i = 0; i < oracle.size(); ++i)
        QVERIFY2(std::llabs(night.visible[i].fromUtcMs - oracle[i].fromUtcMs) <= 2000
                     && std::llabs(night.visible[i].toUtcMs - oracle[i].toUtcMs) <= 2000,
                 qPrintable(QString("span %1 more than 2 s off").arg(i + 1) + both));
    // The band under the chart: the profile at each sample's azimuth.
    for (const NightSample &s : night.samples)
        QCOMPARE(s.horizonAltitude, in.horizon->altitudeAt(s.azimuthDeg));
}

void TestHorizon::noHorizonNoSpans()
{
    const std::int64_t noon = localNoon(2026, 12, 16, tokyo);
    const Night night = computeNight(inputFor({"05 35 17", "-05 23"}, tokyo, noon), noon, noon + 24 * msPerHour);
    QVERIFY(!night.hasHorizon);
    QVERIFY(night.visible.empty());
}

QTEST_GUILESS_MAIN(TestHorizon)
#include "test_horizon.moc"
