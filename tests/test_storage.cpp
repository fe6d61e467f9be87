// The settings file, the object position files and the recent-files list.
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "storage/objectfile.h"
#include "storage/recentlist.h"
#include "storage/settings.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using storage::ObjectRecord;
using storage::RecentList;
using storage::SettingsRecord;

namespace storage {

// Readable failure output for the record comparisons.
char *toString(const ObjectRecord &r)
{
    const QString s = QStringLiteral("RA %1 %2 %3 sec=%4 | Dec mark=%5 %6 %7 | memo \"%8\"")
                          .arg(r.raHour, r.raMin1, r.raMin2)
                          .arg(r.sec)
                          .arg(r.mark)
                          .arg(r.decDeg, r.decMin, r.memo);
    return qstrdup(s.toUtf8().constData());
}

char *toString(const SettingsRecord &s)
{
    char *object = toString(s.object);
    const QString text = QStringLiteral("LST0 %1 %2 %3 auto=%4 | %5 | realTime=%6 | point %7 %8 | path \"%9\" dd=%10 | recent %11")
                             .arg(s.lst0Hour, s.lst0Min1, s.lst0Min2)
                             .arg(s.lst0Auto)
                             .arg(QString::fromUtf8(object))
                             .arg(s.realTime)
                             .arg(s.longitude, 0, 'g', 17)
                             .arg(s.latitude, 0, 'g', 17)
                             .arg(s.dataPath)
                             .arg(s.dragDrop)
                             .arg(QStringList(s.recent.begin(), s.recent.end()).join(QLatin1Char('|')));
    delete[] object;
    return qstrdup(text.toUtf8().constData());
}

} // namespace storage

using SettingsChange = std::function<void(SettingsRecord &)>;
Q_DECLARE_METATYPE(SettingsChange)

using testfiles::readBytes;
using testfiles::writeBytes;

namespace {

// Bytes of a literal that holds NULs, without its terminating NUL.
template <std::size_t N>
QByteArray bytesOf(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

const QString kMemo = QStringLiteral("アンドロメダ銀河\u301CM31\uFF9F");
const QByteArray kMemoCp932 = QByteArray::fromHex("834183938368838d8381835f8be289cd81604d3331df");

} // namespace

class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void settingsDefaultsWithoutFile();
    void readSettings_data();
    void readSettings();
    void freshSettingsFileBytes();
    void optionAfterTheDescribedEntries();
    void telescopeAfterTheDescribedEntries();
    void horizonAfterTheDescribedEntries();
    void telescopeValuesOutOfRangeKept();
    void atLimitAfterTheLimit();
    void settingsReplacedInPlace();
    void settingsRoundTrip();
    void observationOfTheSettings();
    void settingsPathsOutsideCp932_data();
    void settingsPathsOutsideCp932();
    void settingsCp932ThatReadsAsUtf8();
    void settingsWriteRefused();
    void settingsFilePathWritableFolder();
    void settingsFilePathFallback_data();
    void settingsFilePathFallback();

    void objectAccepted_data();
    void objectAccepted();
    void objectKeysMissing();
    void objectFileBytes();
    void objectSavedIntoOtherIni();
    void objectRoundTrip();
    void objectCrOnlyLineEnds_data();
    void objectCrOnlyLineEnds();
    void objectRefusedNonRegular();
    void objectWriteRefused();

    void recentList_data();
    void recentList();
    void recentRemoveKeepsCount();
};

void TestStorage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// ---------------------------------------------------------------- settings

void TestStorage::settingsDefaultsWithoutFile()
{
    QTemporaryDir dir;
    const SettingsRecord s = storage::readSettings(dir.filePath("ryx.ini"));
    QCOMPARE(s, SettingsRecord{});
    QCOMPARE(s.object.raHour, QStringLiteral("00"));
    QCOMPARE(s.object.mark, true);
    QCOMPARE(s.longitude, 135.15);
    QCOMPARE(s.latitude, 34.26);
    QVERIFY(!QFile::exists(dir.filePath("ryx.ini")));
}

void TestStorage::readSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<SettingsChange>("change"); // what differs from the defaults

    QTest::newRow("only Dec Mark=0 gives minus")
        << QByteArray("[Dec]\r\nMark=0\r\n") << SettingsChange([](SettingsRecord &s) { s.object.mark = false; });
    QTest::newRow("Mark abc keeps plus") << QByteArray("[Dec]\r\nMark=abc\r\n") << SettingsChange([](SettingsRecord &) {});
    QTest::newRow("Mark 0x0 is minus")
        << QByteArray("[Dec]\r\nMark=0x0\r\n") << SettingsChange([](SettingsRecord &s) { s.object.mark = false; });
    QTest::newRow("Sec 2 is on")
        << QByteArray("[RA]\r\nSec=2\r\n") << SettingsChange([](SettingsRecord &s) { s.object.sec = true; });
    QTest::newRow("Longitude with a comma gives the default")
        << QByteArray("[Point]\r\nLongitude=139,7\r\nLatitude=35.6\r\n")
        << SettingsChange([](SettingsRecord &s) { s.latitude = 35.6; });
    QTest::newRow("out-of-range point read as stored")
        << QByteArray("[Point]\r\nLongitude=200\r\n") << SettingsChange([](SettingsRecord &s) { s.longitude = 200; });
    QTest::newRow("quoted memo loses quotes and outer blanks")
        << QByteArray("[Data]\r\nMemo=  \" M31 \"  \r\n") << SettingsChange([](SettingsRecord &s) { s.object.memo = " M31 "; });
    QTest::newRow("long texts are not cut to the edits' size")
        << QByteArray("[LST(0)]\r\nHour=123\r\n[RA]\r\nMin2=abcd\r\n")
        << SettingsChange([](SettingsRecord &s) {
               s.lst0Hour = "123";
               s.object.raMin2 = "abcd";
           });
    QTest::newRow("every key, names in other case")
        << QByteArray("[lst(0)]\r\nhour=06\r\nMIN1=40\r\nmin2=12\r\nauto=1\r\n"
                      "[ra]\r\nhour=5\r\nmin1=35\r\nmin2=17\r\nsec=1\r\n"
                      "[DEC]\r\nmark=0\r\ndeg=5\r\nmin=23\r\n"
                      "[ha]\r\nrealtime=1\r\n[point]\r\nlongitude=-0.5\r\nlatitude=51.48\r\n"
                      "[data]\r\npath=/obs/\r\ndandd=1\r\nmemo=Orion\r\n"
                      "recent0=/obs/a.ini\r\nrecent4=/obs/e.ini\r\n")
        << SettingsChange([](SettingsRecord &s) {
               s.lst0Hour = "06";
               s.lst0Min1 = "40";
               s.lst0Min2 = "12";
               s.lst0Auto = true;
               s.object = ObjectRecord{"5", "35", "17", true, false, "5", "23", "Orion"};
               s.realTime = true;
               s.longitude = -0.5;
               s.latitude = 51.48;
               s.dataPath = "/obs/";
               s.dragDrop = true;
               s.recent = {"/obs/a.ini", "", "", "", "/obs/e.ini"};
           });
    QTest::newRow("LST(0) from the date")
        << QByteArray("[Option]\r\nLst0FromDate=1\r\n") << SettingsChange([](SettingsRecord &s) { s.lst0FromDate = true; });
    QTest::newRow("unparsable option is off") << QByteArray("[Option]\r\nLst0FromDate=yes\r\n") << SettingsChange([](SettingsRecord &) {});
    QTest::newRow("the telescope")
        << QByteArray("[Telescope]\r\nHost=obs-pi.local\r\nPort=7625\r\nDevice=EQMod Mount\r\nSendSite=0\r\n"
                      "HaLimit=-60\r\n")
        << SettingsChange([](SettingsRecord &s) {
               s.scopeHost = "obs-pi.local";
               s.scopePort = 7625;
               s.scopeDevice = "EQMod Mount";
               s.scopeSendSite = false;
               s.haLimit = -60;
           });
    QTest::newRow("telescope numbers out of range give defaults")
        << QByteArray("[Telescope]\r\nHost=\r\nPort=70000\r\nHaLimit=241\r\n")
        << SettingsChange([](SettingsRecord &s) { s.scopeBad = {{"Port", "70000"}, {"HaLimit", "241"}}; });
    QTest::newRow("a limit that is no whole number gives the default")
        << QByteArray("[Telescope]\r\nPort=7624.5\r\nHaLimit=30.5\r\n")
        << SettingsChange([](SettingsRecord &s) { s.scopeBad = {{"Port", "7624.5"}, {"HaLimit", "30.5"}}; });
    QTest::newRow("sending the site neither on nor off")
        << QByteArray("[Telescope]\r\nSendSite=2\r\nHaLimit=1e9\r\n")
        << SettingsChange([](SettingsRecord &s) { s.scopeBad = {{"SendSite", "2"}, {"HaLimit", "1e9"}}; });
    QTest::newRow("the action at the limit")
        << QByteArray("[Telescope]\r\nAtLimit=2\r\n")
        << SettingsChange([](SettingsRecord &s) { s.atLimit = core::LimitAction::Stop; });
    QTest::newRow("an action at the limit out of its range")
        << QByteArray("[Telescope]\r\nAtLimit=3\r\n")
        << SettingsChange([](SettingsRecord &s) { s.scopeBad = {{"AtLimit", "3"}}; });
    QTest::newRow("an action at the limit that is no whole number")
        << QByteArray("[Telescope]\r\nAtLimit=0.5\r\n")
        << SettingsChange([](SettingsRecord &s) { s.scopeBad = {{"AtLimit", "0.5"}}; });
    QTest::newRow("the observer's horizon")
        << QByteArray("[Horizon]\r\nFile=/obs/\x92\xEB.hrz\r\n")
        << SettingsChange([](SettingsRecord &s) { s.horizonFile = QStringLiteral("/obs/庭.hrz"); });
    QTest::newRow("the horizon's file marked UTF-8")
        << QByteArray("[Horizon]\r\nFile=/obs/jos\xC3\xA9.hrz\r\n[Utf8]\r\nHorizonFile=1\r\n")
        << SettingsChange([](SettingsRecord &s) { s.horizonFile = QStringLiteral("/obs/josé.hrz"); });
    QTest::newRow("binary junk gives defaults")
        << bytesOf("\x00\xff\x81[RA\x00]\r\n=\r\n\x81") << SettingsChange([](SettingsRecord &) {});
}

void TestStorage::readSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(SettingsChange, change);
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(writeBytes(path, content));
    SettingsRecord expected;
    change(expected);
    QCOMPARE(storage::readSettings(path), expected);
}

void TestStorage::freshSettingsFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    SettingsRecord s;
    s.lst0Hour = "6";
    s.lst0Auto = true;
    s.object = ObjectRecord{"05", "35", "17", false, false, "5", "23", kMemo};
    s.realTime = true;
    s.latitude = -34.5;
    s.dataPath = "/home/obs/";
    s.dragDrop = true;
    s.recent = {"/home/obs/m31.ini", "/home/obs/m42.ini", "", "", ""};
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), QByteArray("[LST(0)]\r\nHour=6\r\nMin1=00\r\nMin2=00\r\nAuto=1\r\n"
                                         "[RA]\r\nHour=05\r\nMin1=35\r\nMin2=17\r\nSec=0\r\n"
                                         "[Dec]\r\nMark=0\r\nDeg=5\r\nMin=23\r\n"
                                         "[HA]\r\nRealTime=1\r\n"
                                         "[Point]\r\nLongitude=135.15\r\nLatitude=-34.5\r\n"
                                         "[Data]\r\nPath=/home/obs/\r\nDandD=1\r\nMemo=")
                                  + kMemoCp932
                                  + QByteArray("\r\nRecent0=/home/obs/m31.ini\r\nRecent1=/home/obs/m42.ini\r\n"
                                               "Recent2=\r\nRecent3=\r\nRecent4=\r\n"));
}

void TestStorage::optionAfterTheDescribedEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    const QByteArray described = "[LST(0)]\r\nHour=00\r\nMin1=00\r\nMin2=00\r\nAuto=0\r\n"
                                 "[RA]\r\nHour=00\r\nMin1=00\r\nMin2=00\r\nSec=0\r\n"
                                 "[Dec]\r\nMark=1\r\nDeg=00\r\nMin=00\r\n"
                                 "[HA]\r\nRealTime=0\r\n"
                                 "[Point]\r\nLongitude=135.15\r\nLatitude=34.26\r\n"
                                 "[Data]\r\nPath=\r\nDandD=0\r\nMemo=\r\n"
                                 "Recent0=\r\nRecent1=\r\nRecent2=\r\nRecent3=\r\nRecent4=\r\n";
    SettingsRecord s;
    s.lst0FromDate = true;
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), described + "[Option]\r\nLst0FromDate=1\r\n");
    QVERIFY(storage::readSettings(path).lst0FromDate);
    // Turned off, the file says so.
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(readBytes(path), described + "[Option]\r\nLst0FromDate=0\r\n");
    QVERIFY(!storage::readSettings(path).lst0FromDate);
}

// The telescope's entries come after the described ones, each once it is set, and
// stay once written; a program that never used them writes the file as before.
void TestStorage::telescopeAfterTheDescribedEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    storage::writeSettings(path, SettingsRecord{});
    const QByteArray described = readBytes(path);
    QVERIFY(!described.contains("Telescope"));
    SettingsRecord s;
    s.scopeHost = "obs-pi.local";
    s.haLimit = 30;
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), described + "[Telescope]\r\nHost=obs-pi.local\r\nHaLimit=30\r\n");
    QCOMPARE(storage::readSettings(path), s);
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(readBytes(path), described + "[Telescope]\r\nHost=localhost\r\nHaLimit=0\r\n");
    QCOMPARE(storage::readSettings(path), SettingsRecord{});
}

// The horizon's file likewise, as CP932 where it holds the name, else UTF-8 and marked;
// "none" chosen after one writes the key empty.
void TestStorage::horizonAfterTheDescribedEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    storage::writeSettings(path, SettingsRecord{});
    const QByteArray described = readBytes(path);
    SettingsRecord s;
    s.horizonFile = QStringLiteral("/obs/庭.hrz");
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), described + "[Horizon]\r\nFile=/obs/\x92\xEB.hrz\r\n");
    QCOMPARE(storage::readSettings(path), s);
    s.horizonFile = QStringLiteral("/obs/josé.hrz");
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), described + "[Horizon]\r\nFile=/obs/jos\xC3\xA9.hrz\r\n[Utf8]\r\nHorizonFile=1\r\n");
    QCOMPARE(storage::readSettings(path), s);
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(readBytes(path), described + "[Horizon]\r\nFile=\r\n[Utf8]\r\nHorizonFile=0\r\n");
    QCOMPARE(storage::readSettings(path), SettingsRecord{});
}

// [Telescope] values out of range are said, and left in the file as they are at the
// next write, until the user sets them.
void TestStorage::telescopeValuesOutOfRangeKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    const QByteArray bad = "[Telescope]\r\nPort=70000\r\nSendSite=2\r\nHaLimit=1e9\r\n";
    QVERIFY(writeBytes(path, bad));
    SettingsRecord s = storage::readSettings(path);
    QCOMPARE(s.scopePort, 7624);
    QCOMPARE(s.scopeSendSite, true);
    QCOMPARE(s.haLimit, 0);
    QStringList said;
    for (const SettingsRecord::BadEntry &b : s.scopeBad)
        said << storage::badEntryText(s, b);
    QCOMPARE(said, (QStringList{"ryx.ini の [Telescope] Port=70000 は範囲外（1～65535）なので、7624 を使います",
                                "ryx.ini の [Telescope] SendSite=2 は範囲外（0 か 1）なので、1 を使います",
                                "ryx.ini の [Telescope] HaLimit=1e9 は範囲外（-60～240 の整数）なので、0 を使います"}));
    storage::writeSettings(path, s);
    QVERIFY2(readBytes(path).startsWith(bad), readBytes(path).constData());
    s.scopePort = 7625;
    storage::entrySet(s, "Port");
    storage::writeSettings(path, s);
    QVERIFY2(readBytes(path).startsWith("[Telescope]\r\nPort=7625\r\nSendSite=2\r\nHaLimit=1e9\r\n"),
             readBytes(path).constData());
}

// What RYX does at the limit follows the limit, is said when out of its range and
// then kept as it stands.
void TestStorage::atLimitAfterTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    storage::writeSettings(path, SettingsRecord{});
    const QByteArray described = readBytes(path);
    SettingsRecord s;
    s.haLimit = 30;
    s.atLimit = core::LimitAction::Flip;
    storage::writeSettings(path, s);
    QCOMPARE(readBytes(path), described + "[Telescope]\r\nHaLimit=30\r\nAtLimit=1\r\n");
    QCOMPARE(storage::readSettings(path), s);
    QCOMPARE(storage::observationOf(s).atLimit, core::LimitAction::Flip);
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(readBytes(path), described + "[Telescope]\r\nHaLimit=0\r\nAtLimit=0\r\n");

    const QByteArray bad = "[Telescope]\r\nAtLimit=flip\r\n";
    QVERIFY(writeBytes(path, bad));
    s = storage::readSettings(path);
    QCOMPARE(s.atLimit, core::LimitAction::Warn);
    QCOMPARE(s.scopeBad.size(), 1);
    QCOMPARE(storage::badEntryText(s, s.scopeBad.front()),
             "ryx.ini の [Telescope] AtLimit=flip は範囲外（0、1、2 のどれか）なので、0 を使います");
    storage::writeSettings(path, s);
    QVERIFY2(readBytes(path).startsWith(bad), readBytes(path).constData());
}

void TestStorage::settingsReplacedInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(writeBytes(path, "; my settings\r\n"
                             "[Point]\r\n"
                             "Longitude = 139.7\r\n"
                             "Latitude=35.6\r\n"
                             "Elevation=40\r\n"
                             "\r\n"
                             "[LST(0)]\r\n"
                             "hour=01\r\n"
                             "[Foreign]\n"
                             "x = y\n"));
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(readBytes(path), QByteArray("; my settings\r\n"
                                         "[Point]\r\n"
                                         "Longitude =135.15\r\n"
                                         "Latitude=34.26\r\n"
                                         "Elevation=40\r\n"
                                         "\r\n"
                                         "[LST(0)]\r\n"
                                         "hour=00\r\nMin1=00\r\nMin2=00\r\nAuto=0\r\n"
                                         "[Foreign]\n"
                                         "x = y\n"
                                         "[RA]\r\nHour=00\r\nMin1=00\r\nMin2=00\r\nSec=0\r\n"
                                         "[Dec]\r\nMark=1\r\nDeg=00\r\nMin=00\r\n"
                                         "[HA]\r\nRealTime=0\r\n"
                                         "[Data]\r\nPath=\r\nDandD=0\r\nMemo=\r\n"
                                         "Recent0=\r\nRecent1=\r\nRecent2=\r\nRecent3=\r\nRecent4=\r\n"));
}

void TestStorage::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    SettingsRecord s;
    s.lst0Hour = "23";
    s.lst0Min1 = "59";
    s.lst0Min2 = "99";
    s.object = ObjectRecord{"12", "3", "45", true, false, "89", "59", kMemo};
    s.longitude = -179.999999;
    s.latitude = 1e-5;
    s.dataPath = QStringLiteral("/データ/");
    s.recent = {"/a", "/b", "/c", "/d", "/e"};
    storage::writeSettings(path, s);
    QCOMPARE(storage::readSettings(path), s);
    // The settings file is itself an object position file.
    const auto object = storage::readObjectFile(path);
    QVERIFY(object);
    QCOMPARE(*object, s.object);
}

// The observation's values and back, the one way between the file's record and the
// window: every entry of the observation comes through, the sign as the minus it
// shows, and applied to a record that holds only the window's own entries it gives the
// record back whole.
void TestStorage::observationOfTheSettings()
{
    SettingsRecord s;
    s.lst0Hour = "06";
    s.lst0Min1 = "40";
    s.lst0Min2 = "5";
    s.lst0Auto = true;
    s.object = ObjectRecord{"05", "35", "17", true, false, "05", "23", QStringLiteral("M42 オリオン大星雲"), "M42"};
    s.realTime = true;
    s.longitude = -70.73;
    s.latitude = -29.26;
    s.lst0FromDate = true;
    s.j2000 = true;
    s.refraction = true;
    s.haLimit = 45;
    s.horizonFile = QStringLiteral("/home/星/庭.hrz");
    // The window's own entries.
    s.dataPath = "/objects/";
    s.dragDrop = true;
    s.recent = {"/a.ini", "/b.ini", "", "", ""};
    s.polarView = 1;
    s.scopeHost = "mount.local";
    s.scopePort = 7625;
    s.scopeDevice = "EQMod Mount";
    s.scopeSendSite = false;
    s.nightMode = true;

    const core::Observation o = storage::observationOf(s);
    QCOMPARE(o.lst0, (core::TimeRowText{"06", "40", "5"}));
    QCOMPARE(o.object.rows, (core::ObjectRows{{"05", "35", "17"}, true, true, "05", "23"}));
    QCOMPARE(QString::fromStdString(o.object.memo), s.object.memo);
    QCOMPARE(o.object.linkedName, std::string("M42"));
    QCOMPARE(o.site, (core::Site{-70.73, -29.26}));
    QCOMPARE(o.options, (core::Options{true, true, true, true}));
    QVERIFY(o.realTime);
    QCOMPARE(o.haLimitMinutes, 45);
    QCOMPARE(QString::fromStdString(o.horizonFile), s.horizonFile);

    SettingsRecord windowOnly;
    windowOnly.dataPath = s.dataPath;
    windowOnly.dragDrop = s.dragDrop;
    windowOnly.recent = s.recent;
    windowOnly.polarView = s.polarView;
    windowOnly.scopeHost = s.scopeHost;
    windowOnly.scopePort = s.scopePort;
    windowOnly.scopeDevice = s.scopeDevice;
    windowOnly.scopeSendSite = s.scopeSendSite;
    windowOnly.nightMode = s.nightMode;
    storage::apply(windowOnly, o);
    QCOMPARE(windowOnly, s);
}

// Folder and file names that CP932 cannot hold come back after a restart; those it
// holds are stored as CP932, as always. The memo is text, not a path: it keeps "?"
// for what CP932 cannot hold.
void TestStorage::settingsPathsOutsideCp932_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("utf8"); // stored as UTF-8 rather than CP932
    QTest::newRow("accents") << QStringLiteral("josé/überlingen") << QStringLiteral("café.ini") << true;
    QTest::newRow("Korean and an emoji") << QStringLiteral("천체/별 🔭") << QStringLiteral("안드로메다 🌌.ini")
                                         << true;
    // CP932 stores U+FF5E as the bytes that read back as U+301C: another name.
    QTest::newRow("full-width tilde") << QStringLiteral("a～b") << QStringLiteral("c～d.ini") << true;
    QTest::newRow("Japanese") << QStringLiteral("天体/アルビレオ") << QStringLiteral("はくちょう座β.ini") << false;
    QTest::newRow("ASCII") << QStringLiteral("stars/double") << QStringLiteral("albireo.ini") << false;
}

void TestStorage::settingsPathsOutsideCp932()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, utf8);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder));
    const QString dataPath = dir.filePath(folder) + "/";
    const QString recent = dataPath + file;
    QVERIFY(writeBytes(recent, "[RA]\r\nHour=1\r\n[Dec]\r\nDeg=2\r\n"));

    const QString path = dir.filePath("ryx.ini");
    SettingsRecord s;
    s.dataPath = dataPath;
    s.recent = {recent, "", "", "", ""};
    s.object.memo = QStringLiteral("é ") + file;
    storage::writeSettings(path, s);

    auto stored = [utf8](const QString &p) { return utf8 ? p.toUtf8() : platform::toCp932(p); };
    const QByteArray bytes = readBytes(path);
    QVERIFY2(bytes.contains("\r\nPath=" + stored(dataPath) + "\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("\r\nRecent0=" + stored(recent) + "\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("\r\nMemo=" + platform::toCp932(s.object.memo) + "\r\n"), bytes.constData());
    // UTF-8 values are marked after the described entries; without one, no mark at all.
    QVERIFY2(bytes.endsWith(utf8 ? "Recent4=\r\n[Utf8]\r\nPath=1\r\nRecent0=1\r\n" : "Recent4=\r\n"), bytes.constData());

    SettingsRecord expected = s;
    expected.object.memo = platform::fromCp932(platform::toCp932(s.object.memo));
    QCOMPARE(storage::readSettings(path), expected);

    // The mark decides, whether the names still exist or not.
    QVERIFY(QFile::remove(recent));
    QVERIFY(QDir(dataPath).removeRecursively());
    QCOMPARE(storage::readSettings(path), expected);

    // Saved again with names CP932 holds, the marks are cleared.
    s.dataPath = dir.filePath("plain") + "/";
    s.recent = {dir.filePath("plain/a.ini"), "", "", "", ""};
    storage::writeSettings(path, s);
    expected.dataPath = s.dataPath;
    expected.recent = s.recent;
    QCOMPARE(storage::readSettings(path), expected);
    if (utf8)
        QVERIFY2(readBytes(path).endsWith("[Utf8]\r\nPath=0\r\nRecent0=0\r\n"), readBytes(path).constData());
}

void TestStorage::settingsCp932ThatReadsAsUtf8()
{
    // The half-width kana "ﾃｩ" in CP932 are the bytes of "é" in UTF-8. A recent file
    // "ﾃｩ.ini", since deleted, is read as what it was, never as another file "é.ini"
    // that happens to exist.
    QTemporaryDir dir;
    const QString kana = dir.filePath(QStringLiteral("ﾃｩ.ini"));
    QCOMPARE(platform::toCp932(QStringLiteral("ﾃｩ")), QStringLiteral("é").toUtf8());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("é.ini")), "[RA]\r\nHour=1\r\n[Dec]\r\nDeg=2\r\n"));
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(writeBytes(path, "[Data]\r\nPath=" + platform::toCp932(dir.path() + "/") + "\r\nRecent0="
                                 + platform::toCp932(kana) + "\r\n"));
    const SettingsRecord r = storage::readSettings(path);
    QCOMPARE(r.recent[0], kana);
}

void TestStorage::settingsWriteRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(QDir(dir.path()).mkdir("ryx.ini"));
    try {
        storage::writeSettings(path, SettingsRecord{});
        QFAIL("the write was not refused");
    } catch (const platform::IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
    QVERIFY(QFileInfo(path).isDir());
}

void TestStorage::settingsFilePathWritableFolder()
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    QCOMPARE(storage::settingsFilePath(programDir), programDir + "ryx.ini");
}

void TestStorage::settingsFilePathFallback_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("read-only file system") << "readonly mount";
    QTest::newRow("read-only folder") << "readonly folder";
}

void TestStorage::settingsFilePathFallback()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString programDir = dir.path() + "/";
    std::optional<testfiles::TmpfsMount> readOnly;
    if (kind == "missing") {
        programDir = dir.path() + "/gone/";
    } else if (kind == "readonly mount") {
        readOnly.emplace(dir.path(), MS_RDONLY, "size=16k");
        if (!readOnly->mounted())
            QSKIP("mounting a tmpfs is not permitted here");
    } else {
        if (::geteuid() == 0)
            QSKIP("permissions stop nothing for root");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(configDir).removeRecursively();
    const QString path = storage::settingsFilePath(programDir);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(path, configDir + "/ryx.ini");
    QVERIFY(QFileInfo(configDir).isDir());
    storage::writeSettings(path, SettingsRecord{});
    QCOMPARE(storage::readSettings(path), SettingsRecord{});
    QDir(configDir).removeRecursively();
}

// ---------------------------------------------------------------- object position files

void TestStorage::objectAccepted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RA and Dec") << QByteArray("[RA]\r\nHour=1\r\n[Dec]\r\nDeg=2\r\n") << true;
    QTest::newRow("names in lower case") << QByteArray("[ra]\r\nhour=1\r\n[dec]\r\ndeg=2\r\n") << true;
    QTest::newRow("unknown keys count") << QByteArray("[RA]\r\nfoo=1\r\n[Dec]\r\nbar=\r\n") << true;
    QTest::newRow("RA without Dec") << QByteArray("[RA]\r\nHour=1\r\n") << false;
    QTest::newRow("Dec header without keys") << QByteArray("[RA]\r\nHour=1\r\n[Dec]\r\n\r\n") << false;
    QTest::newRow("Dec with a comment only") << QByteArray("[RA]\r\nHour=1\r\n[Dec]\r\n;Deg=2\r\n") << false;
    QTest::newRow("RA header without keys") << QByteArray("[RA]\r\n[Dec]\r\nDeg=2\r\n") << false;
    QTest::newRow("Dec without RA") << QByteArray("[Dec]\r\nDeg=2\r\n") << false;
    QTest::newRow("keys before any header") << QByteArray("Hour=1\r\nDeg=2\r\n[RA]\r\n[Dec]\r\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("binary file") << bytesOf("\x7f" "ELF\x02\x01\x01\x00\x00\x00[\x81]=\xff\xfe") << false;
    QTest::newRow("other INI file") << QByteArray("[Desktop Entry]\r\nName=x\r\n") << false;
}

void TestStorage::objectAccepted()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath("object.ini");
    QVERIFY(writeBytes(path, content));
    QCOMPARE(storage::readObjectFile(path).has_value(), accepted);
    QCOMPARE(readBytes(path), content);
}

void TestStorage::objectKeysMissing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.ini");
    QVERIFY(writeBytes(path, "[RA]\r\nSec=1\r\n[Dec]\r\nMark=0\r\n"));
    const auto r = storage::readObjectFile(path);
    QVERIFY(r);
    QCOMPARE(*r, (ObjectRecord{"00", "00", "00", true, false, "00", "00", ""}));
}

void TestStorage::objectFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m31.ini");
    storage::writeObjectFile(path, ObjectRecord{"00", "42", "74", false, true, "41", "16", kMemo});
    QCOMPARE(readBytes(path), QByteArray("[RA]\r\nHour=00\r\nMin1=42\r\nMin2=74\r\nSec=0\r\n"
                                         "[Dec]\r\nMark=1\r\nDeg=41\r\nMin=16\r\n"
                                         "[Data]\r\nMemo=")
                                  + kMemoCp932 + "\r\n");
}

void TestStorage::objectSavedIntoOtherIni()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.ini");
    QVERIFY(writeBytes(path, "[Telescope]\r\nAperture=200\r\n\r\n"
                             "[RA]\r\nHour=99\r\nComment=kept\r\n"
                             "[Data]\r\nOwner=me\r\n"));
    storage::writeObjectFile(path, ObjectRecord{"5", "35", "17", true, false, "5", "23", ""});
    QCOMPARE(readBytes(path), QByteArray("[Telescope]\r\nAperture=200\r\n\r\n"
                                         "[RA]\r\nHour=5\r\nComment=kept\r\nMin1=35\r\nMin2=17\r\nSec=1\r\n"
                                         "[Data]\r\nOwner=me\r\nMemo=\r\n"
                                         "[Dec]\r\nMark=0\r\nDeg=5\r\nMin=23\r\n"));
    const auto r = storage::readObjectFile(path);
    QVERIFY(r);
    QCOMPARE(*r, (ObjectRecord{"5", "35", "17", true, false, "5", "23", ""}));
}

void TestStorage::objectRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("o.ini");
    const ObjectRecord first{"18", "36", "56", true, false, "38", "47", kMemo};
    storage::writeObjectFile(path, first);
    QCOMPARE(storage::readObjectFile(path).value_or(ObjectRecord{}), first);
    // Saving over it again replaces every value, sign and seconds flag included.
    const ObjectRecord second{"1", "2", "3", false, true, "4", "5", ""};
    storage::writeObjectFile(path, second);
    QCOMPARE(storage::readObjectFile(path).value_or(ObjectRecord{}), second);
}

// Files whose lines end in a lone CR open like CR LF files; a save rewrites them with
// CR LF line ends instead of adding a second copy of the data after the old text.
void TestStorage::objectCrOnlyLineEnds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("lastLineEnd"); // after the save
    QTest::newRow("CR after every line")
        << QByteArray("[RA]\rHour=05\rMin1=35\rMin2=17\rSec=1\r[Dec]\rMark=0\rDeg=5\rMin=23\r[Data]\rMemo=M42\r")
        << QByteArray("\r\n");
    QTest::newRow("no line end after the last line")
        << QByteArray("[RA]\rHour=05\rMin1=35\rMin2=17\rSec=1\r[Dec]\rMark=0\rDeg=5\rMin=23\r[Data]\rMemo=M42")
        << QByteArray();
    QTest::newRow("CR and CR LF mixed")
        << QByteArray("[RA]\r\nHour=05\rMin1=35\r\nMin2=17\rSec=1\r[Dec]\r\nMark=0\rDeg=5\rMin=23\r\n[Data]\rMemo=M42\r")
        << QByteArray("\r\n");
}

void TestStorage::objectCrOnlyLineEnds()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, lastLineEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath("cr.ini");
    QVERIFY(writeBytes(path, content));
    const ObjectRecord stored{"05", "35", "17", true, false, "5", "23", "M42"};
    QCOMPARE(storage::readObjectFile(path).value_or(ObjectRecord{}), stored);

    ObjectRecord changed = stored;
    changed.decDeg = "11";
    storage::writeObjectFile(path, changed);
    QCOMPARE(readBytes(path), QByteArray("[RA]\r\nHour=05\r\nMin1=35\r\nMin2=17\r\nSec=1\r\n"
                                         "[Dec]\r\nMark=0\r\nDeg=11\r\nMin=23\r\n[Data]\r\nMemo=M42")
                                  + lastLineEnd);
    QCOMPARE(storage::readObjectFile(path).value_or(ObjectRecord{}), changed);
}

void TestStorage::objectRefusedNonRegular()
{
    QTemporaryDir dir;
    QVERIFY(!storage::readObjectFile(dir.filePath("absent.ini")));
    QVERIFY(!storage::readObjectFile(dir.path()));
    // Over the size cap, sparse so it costs no disk: refused unread although its
    // first bytes are a valid object.
    const QString big = dir.filePath("big.ini");
    QVERIFY(writeBytes(big, "[RA]\r\nHour=1\r\n[Dec]\r\nDeg=2\r\n"));
    QCOMPARE(::truncate(QFile::encodeName(big).constData(), qint64(1) << 30), 0);
    QVERIFY(!storage::readObjectFile(big));
}

void TestStorage::objectWriteRefused()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    QVERIFY(writeBytes(plain, "content"));
    const QString path = plain + "/o.ini";
    try {
        storage::writeObjectFile(path, ObjectRecord{});
        QFAIL("the write was not refused");
    } catch (const platform::IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
    QCOMPARE(readBytes(plain), QByteArray("content"));
}

// ---------------------------------------------------------------- recent list

// Operations: "+path" adds, "-n" drops slot n (its file vanished).
void TestStorage::recentList_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("expectedSlots");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("A B C")
        << QStringList{"+/d/A.ini", "+/d/B.ini", "+/e/C.ini"}
        << QStringList{"/d/A.ini", "/d/B.ini", "/e/C.ini", "", ""}
        << QStringList{"&3 A.ini", "&2 B.ini", "&1 C.ini", "", ""};
    QTest::newRow("A B C, A again")
        << QStringList{"+/d/A.ini", "+/d/B.ini", "+/e/C.ini", "+/d/A.ini"}
        << QStringList{"/d/B.ini", "/e/C.ini", "/d/A.ini", "", ""}
        << QStringList{"&3 B.ini", "&2 C.ini", "&1 A.ini", "", ""};
    QTest::newRow("newest again changes nothing")
        << QStringList{"+/a", "+/b", "+/b"} << QStringList{"/a", "/b", "", "", ""}
        << QStringList{"&2 a", "&1 b", "", "", ""};
    QTest::newRow("six files, the first drops out")
        << QStringList{"+/1", "+/2", "+/3", "+/4", "+/5", "+/6"} << QStringList{"/2", "/3", "/4", "/5", "/6"}
        << QStringList{"&5 2", "&4 3", "&3 4", "&2 5", "&1 6"};
    QTest::newRow("full list, oldest again")
        << QStringList{"+/1", "+/2", "+/3", "+/4", "+/5", "+/1"} << QStringList{"/2", "/3", "/4", "/5", "/1"}
        << QStringList{"&5 2", "&4 3", "&3 4", "&2 5", "&1 1"};
    QTest::newRow("letter case makes two entries")
        << QStringList{"+/d/m31.ini", "+/d/M31.INI"} << QStringList{"/d/m31.ini", "/d/M31.INI", "", "", ""}
        << QStringList{"&2 m31.ini", "&1 M31.INI", "", "", ""};
    QTest::newRow("same name in two folders")
        << QStringList{"+/x/m.ini", "+/y/m.ini"} << QStringList{"/x/m.ini", "/y/m.ini", "", "", ""}
        << QStringList{"&2 m.ini", "&1 m.ini", "", "", ""};
    // A menu takes "&" for the access key: doubled, it shows as written.
    QTest::newRow("ampersand doubled")
        << QStringList{"+/d/R&D.ini"} << QStringList{"/d/R&D.ini", "", "", "", ""}
        << QStringList{"&1 R&&D.ini", "", "", "", ""};
    QTest::newRow("drop the middle of three")
        << QStringList{"+/d/A.ini", "+/d/B.ini", "+/d/C.ini", "-1"}
        << QStringList{"/d/A.ini", "/d/C.ini", "", "", ""} << QStringList{"&2 A.ini", "&1 C.ini", "", "", ""};
    QTest::newRow("drop the only one") << QStringList{"+/a", "-0"} << QStringList{"", "", "", "", ""}
                                       << QStringList{"", "", "", "", ""};
    QTest::newRow("add after a drop")
        << QStringList{"+/a", "+/b", "+/c", "-0", "+/d"} << QStringList{"/b", "/c", "/d", "", ""}
        << QStringList{"&3 b", "&2 c", "&1 d", "", ""};
}

void TestStorage::recentList()
{
    QFETCH(QStringList, ops);
    QFETCH(QStringList, expectedSlots);
    QFETCH(QStringList, captions);
    RecentList list;
    for (const QString &op : ops) {
        if (op.startsWith('+'))
            list.add(op.mid(1));
        else
            list.drop(op.mid(1).toInt());
    }
    const auto held = list.entries();
    QCOMPARE(QStringList(held.begin(), held.end()), expectedSlots);
    QCOMPARE(list.count(), static_cast<int>(expectedSlots.size() - expectedSlots.count(QString())));
    QStringList shown;
    for (int i = 0; i < RecentList::capacity; ++i)
        shown << list.caption(i);
    QCOMPARE(shown, captions);
    for (int i = 0; i < list.count(); ++i)
        QCOMPARE(list.find(list.path(i)), i);
    QCOMPARE(list.find("/never"), -1);
}

void TestStorage::recentRemoveKeepsCount()
{
    RecentList list;
    list.add("/a");
    list.add("/b");
    list.add("/c");
    list.remove(0);
    QCOMPARE(list.count(), 3);
    const auto held = list.entries();
    QCOMPARE(QStringList(held.begin(), held.end()), (QStringList{"/b", "/c", "", "", ""}));
    QCOMPARE(list.caption(0), QStringLiteral("&3 b"));
    QCOMPARE(list.caption(2), QString());
}

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
