// The command line as a script meets it: the built program, run in a folder of its
// own with a settings file, without a display; and the same values in the windows.
#include <cmath>
#include <csignal>

#include <QtTest>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>

#include "app/ryxMain.h"
#include "core/horizon.h"
#include "core/hourangle.h"
#include "core/night.h"
#include "core/place.h"
#include "core/sidereal.h"
#include "core/timevalue.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxList.h"
#include "dialogs/ryxPolar.h"
#include "guitest.h"
#include "platform/cp932.h"
#include "platform/widgets.h"
#include "testfiles.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file: the LST(0) row as "hh mm xx", the right ascension the same way
// (with " sec" when its third field holds seconds), the declination as "+dd mm" or
// "-dd mm", then any further sections.
QString settings(const QString &lst0, const QString &ra, const QString &dec, const QString &more = {})
{
    // The rows are split at single spaces, so both need at least three fields: l[2] and r[2] are
    // read unconditionally. Two spaces in a row would give an empty field and shift the rest.
    const QStringList l = lst0.split(' '), r = ra.split(' ');
    // The first character is taken as the sign whatever it is, so a declination must carry one:
    // "+20 00" gives "+" and the fields "20" and "00", while "20 00" would lose its first digit.
    const QString sign = dec.left(1);
    const QStringList d = dec.mid(1).split(' ');
    // A fourth word in the right ascension sets Sec: "05 35 18 sec" splits into four parts, "05 35
    // 30" into three. Any sign but "-" gives Mark=1. The further text follows the [Dec] keys
    // directly, so it has to open with a section header of its own, or its keys would land in
    // [Dec].
    return "[LST(0)]\nHour=" + l[0] + "\nMin1=" + l[1] + "\nMin2=" + l[2] + "\n[RA]\nHour=" + r[0] + "\nMin1=" + r[1]
           + "\nMin2=" + r[2] + "\nSec=" + (r.size() > 3 ? "1" : "0") + "\n[Dec]\nMark=" + (sign == "-" ? "0" : "1")
           + "\nDeg=" + d[0] + "\nMin=" + d[1] + "\n" + more;
}

// The almanac example: LST(0) 06 40 50, the object at 05 35 30 and +20 00.
QString almanac(const QString &more = "[Data]\nMemo=設定の天体\n")
{
    // An argument replaces the default memo rather than adding to it: almanac("") has no [Data]
    // section, and a test that wants both the memo and other sections has to pass both.
    return settings("06 40 50", "05 35 30", "+20 00", more);
}

// Files as the program writes them: CP932 with CR LF line ends.
QByteArray iniBytes(const QString &text)
{
    // The line ends are put in last and every LF gets a CR, so the text must come with bare LF; a
    // CR LF in it would turn into CR CR LF.
    QByteArray bytes = platform::toCp932(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

struct Output {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList lines() const { return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts); }
    // Standard error less the notes on a typed LST(0) row: used or stepped on another
    // date than today's (the tests run on any day), or not the day's value.
    QByteArray errBesidesNote() const
    {
        QByteArray rest;
        for (const QByteArray &line : err.split('\n'))
            if (!line.isEmpty() && !line.contains("LST(0) は入力された値のまま") && !line.contains("日分の自動更新で約")
                && !line.contains("LST(0) の入力値はこの日の値と"))
                rest += line + '\n';
        return rest;
    }
    // The value of the line "label: value", or a null text when there is none.
    QString value(const QString &label) const
    {
        for (const QString &line : lines())
            if (line.startsWith(label + ": "))
                return line.mid(label.size() + 2);
        return {};
    }
};

// Every file and folder below a folder, with the files' bytes. The program itself,
// tens of megabytes in the sanitizer build and read before and after every run, is
// known by its size and time of change.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile())
            all.insert(p, "<folder>");
        else if (info.fileName() == "ryx" && info.isExecutable())
            all.insert(p, QByteArray::number(info.size()) + ' '
                              + QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
        else
            all.insert(p, testfiles::readBytes(p));
    }
    return all;
}

// A program folder: the built program, a settings file and a few object files.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString &settingsText)
    {
        QVERIFY(testfiles::placeProgram(RYX_EXECUTABLE, path("ryx")));
        write("ryx.ini", settingsText);
        write("m42.ini", "[RA]\nHour=05\nMin1=35\nMin2=17\nSec=1\n[Dec]\nMark=0\nDeg=05\nMin=23\n"
                         "[Data]\nMemo=M42 オリオン大星雲\n");
        write("-odd.ini", "[RA]\nHour=12\nMin1=00\nMin2=00\n[Dec]\nDeg=10\nMin=00\n[Data]\nMemo=odd\n");
        write("refused.ini", "[RA]\nHour=05\nMin1=35\n[Data]\nMemo=no Dec\n");
        // Horizons: a garden's (trees east, a house's wall south-west), a level one,
        // and one with a line that holds no point.
        write("garden.hrz", "# 庭\n0 6\n60 8\n95 22\n130 8\n200 6\n200 24\n240 24\n240 6\n300 10\n");
        write("level.hrz", "0 0\n180 0\n");
        write("bad.hrz", "0 5\n90 5\n180 high\n");
        QVERIFY(QDir(m_dir.path()).mkdir("folder.ini"));
    }

    // An empty name gives the folder itself, which is how the window and the started program are
    // pointed at it.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the program in its folder with the zone tz, with no display at all.
    Output run(const QStringList &args, const QString &tz,
               const QProcessEnvironment &more = QProcessEnvironment()) const
    {
        QProcess ryx;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These values replace those of the test's own environment but come before the removals
        // and the two fixed insertions below, so a caller can set HOME and the like, while the
        // display, TZ and LC_ALL stay as run() decides.
        env.insert(more);
        // The platform variable goes as well as the displays; left in, an "offscreen" set for the
        // tests themselves would let a command that opens a window pass unnoticed.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("TZ", tz);
        // Output is UTF-8 whatever the locale says.
        env.insert("LC_ALL", "C");
        ryx.setProcessEnvironment(env);
        // File names in the arguments are relative to this folder, also when setProgram() has put
        // the program somewhere else.
        ryx.setWorkingDirectory(m_dir.path());
        ryx.start(m_program, args);
        // waitForFinished() is false both when the program could not be started and when 30
        // seconds pass. A crash does finish, and is told apart by its exit status. If the program
        // still runs on return, the QProcess ends it in its destructor.
        const bool ended = ryx.waitForFinished(30000) && ryx.exitStatus() == QProcess::NormalExit;
        Output o;
        o.exitCode = ended ? ryx.exitCode() : -1; // -1: crashed or hung
        o.out = ryx.readAllStandardOutput();
        o.err = ryx.readAllStandardError();
        return o;
    }

    // Runs the program installed elsewhere, from this folder.
    void setProgram(const QString &program) { m_program = program; }

    QMap<QString, QByteArray> contents() const { return contentsOf(m_dir.path()); }

private:
    void write(const QString &name, const QString &text) { QVERIFY(testfiles::writeBytes(path(name), iniBytes(text))); }

    // This has to be declared before m_program, whose initialiser calls path() and so needs the
    // folder to exist; members are initialised in the order of their declaration.
    QTemporaryDir m_dir;
    QString m_program = path("ryx");
};

// The program in a folder that cannot be written, as when it is installed for all
// users: a read-only file system of its own (or, for a user other than root, a folder
// without write permission).
class InstalledProgram {
public:
    // Each step that fails returns with m_ready still false, and the test is then skipped rather
    // than failed: mounting can be forbidden even to root, for instance in a container.
    InstalledProgram()
    {
        const QByteArray at = QFile::encodeName(m_dir.path());
        // Root may write regardless of permission bits, so taking the write permission away would
        // prove nothing for it. Hence the file system of its own.
        if (::geteuid() == 0) {
            if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64m") != 0)
                return;
            // Noted as soon as the mount holds, so that the destructor takes it off again even
            // when the copy below fails.
            m_mounted = at;
        }
        // The copy has to come before the folder is closed to writing.
        if (!QFile::copy(RYX_EXECUTABLE, program()))
            return;
        // An empty m_mounted means the way without root. The owner then keeps read and execute
        // permission on the folder, enough to find and start the program but not to create
        // anything beside it. A mounted folder is remounted read-only instead.
        m_ready = m_mounted.isEmpty()
                      ? QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner)
                      : ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // This body runs before m_dir is destroyed, and it has to: QTemporaryDir removes the folder
    // next, which works only once the mount is gone or the write permission is back. MNT_DETACH
    // takes the mount off even while something still uses it.
    ~InstalledProgram()
    {
        if (!m_mounted.isEmpty())
            ::umount2(m_mounted.constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_dir.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // To be asked before the program is run; when it is false there may be no program at that path
    // or the folder may still be writable.
    bool ready() const { return m_ready; }
    QString program() const { return m_dir.filePath("ryx"); }

private:
    QTemporaryDir m_dir;
    // The encoded path of the mount, or empty when nothing was mounted. The constructor and the
    // destructor both choose their way by it.
    QByteArray m_mounted;
    bool m_ready = false;
};

// Runs --print and checks that it changed nothing in its folder.
Output printQuietly(const ProgramFolder &folder, const QStringList &args, const QString &tz)
{
    // A changed folder turns the result into a default Output with exit code -1, so the caller's
    // ordinary check of the exit code reports it. The warning lists paths only; when a file was
    // merely rewritten, both lists look the same.
    const auto before = folder.contents();
    const Output o = folder.run(args, tz);
    const auto after = folder.contents();
    if (after != before)
        qWarning() << "the folder changed:" << before.keys() << "->" << after.keys();
    return after == before ? o : Output{};
}

// Altitude and azimuth (from south towards west) worked out here, apart from the
// program: the hour angle in hours, declination and latitude in degrees.
std::pair<double, double> altAzOf(double haHours, double dec, double lat)
{
    // An hour is 15 degrees. For 3 hours, declination 20 and latitude 34.26 the sine of the
    // altitude is 0.5629 * 0.3420 + 0.8265 * 0.9397 * 0.7071 = 0.7417, which is 47.877 degrees.
    const double rad = M_PI / 180.0;
    const double h = haHours * 15.0 * rad, d = dec * rad, p = lat * rad;
    const double alt = std::asin(std::sin(p) * std::sin(d) + std::cos(p) * std::cos(d) * std::cos(h));
    // The sine of the hour angle comes first, so the azimuth grows from the south towards the
    // west. atan2 gives -180 to 180 degrees, and adding 360 before fmod brings that to 0 up to
    // 360: for 21 hours, -82.17 becomes 277.83.
    const double az =
        std::atan2(std::cos(d) * std::sin(h), std::sin(p) * std::cos(d) * std::cos(h) - std::cos(p) * std::sin(d));
    return {alt / rad, std::fmod(az / rad + 360.0, 360.0)};
}

// The main window over a program folder, in a zone, at a pinned instant: where the
// command line ran. The zone, the folder and the clock are put back when it goes.
class WindowOver {
public:
    WindowOver(const ProgramFolder &folder, const QString &tz, const QDateTime &wallClock) : m_oldTz(qgetenv("TZ"))
    {
        // The zone, the folder and the clock are all in place before the window is built, so that
        // what it reads while it is built already comes from them.
        qputenv("TZ", tz.toUtf8());
        platform::setProgramDirOverride(folder.path(""));
        platform::setFakeClock(wallClock.toMSecsSinceEpoch());
        m_window = std::make_unique<TRYX>();
    }
    ~WindowOver()
    {
        // The window goes first, while the zone, the folder and the clock are still overridden, so
        // that anything it does on its way out still happens in the program folder and not in the
        // real one.
        m_window.reset();
        platform::setFakeClock(std::nullopt);
        platform::setProgramDirOverride({});
        qputenv("TZ", m_oldTz);
    }
    TRYX *operator->() const { return m_window.get(); }

private:
    QByteArray m_oldTz;
    std::unique_ptr<TRYX> m_window;
};

// Each label whose printed value is not the one a window shows, with both.
QStringList disagreements(const Output &printed, const QList<std::pair<QString, QString>> &shown)
{
    // All the differences are gathered instead of stopping at the first, so one failing run shows
    // every value that is off. An empty list means the two agree.
    QStringList found;
    for (const auto &[label, value] : shown)
        if (printed.value(label) != value)
            found << label + ": printed " + printed.value(label) + ", shown " + value;
    return found;
}

// In a POSIX zone string the number is what must be added to local time to get UT, so zones east
// of Greenwich are negative: JST-9 is nine hours ahead of UT.
const QString japan = "JST-9";
const QString greenwich = "UTC0";
// Central Europe with its summer time, which the calculation leaves out.
const QString europe = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void printed_data();
    void printed();
    void json_data();
    void json();
    void windowAgrees_data();
    void windowAgrees();
    void fileAfterDoubleDashOpensInTheWindow();
    void installedProgram_data();
    void installedProgram();
    void lst0OnOtherDates_data();
    void lst0OnOtherDates();
    void transitStamps_data();
    void transitStamps();
    void fileProblems_data();
    void fileProblems();
    void catalogueOptions_data();
    void catalogueOptions();
    void findObjects_data();
    void findObjects();
    void objectNames_data();
    void objectNames();
    void polar_data();
    void polar();
    void polarJson();
    void polarWindowAgrees_data();
    void polarWindowAgrees();
    void nightJson_data();
    void nightJson();
    void nightText_data();
    void nightText();
    void nightTable_data();
    void nightTable();
    void nightTransitAgreesWithPrint_data();
    void nightTransitAgreesWithPrint();
    void seenOnTheHorizonAtRiseAndSet_data();
    void seenOnTheHorizonAtRiseAndSet();
    void zonesAndRanges_data();
    void zonesAndRanges();
    void localMeanTime();
    void moonRisesOnce();
    void lst0Checks_data();
    void lst0Checks();
    void lst0SteppedFarFromToday();
    void lst0DriftCountsTheCutHundredths();
    void unreadableZoneIsSaid_data();
    void unreadableZoneIsSaid();
    void list_data();
    void list();
    void listJson();
    void horizonAgreesWithTheWindow_data();
    void horizonAgreesWithTheWindow();
    void horizonOfTheSettingsGone();
    void listAgreesWithPrintAndTheWindow_data();
    void listAgreesWithPrintAndTheWindow();
};

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outLines"); // whole lines of standard output
    QTest::addColumn<QStringList>("errParts"); // texts in standard error

    const QString at = "2026-12-16 21:00";
    const QStringList usage{"使い方:"};
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QStringList();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QStringList();
    QTest::newRow("--help before others") << QStringList{"--print", "--help", "m42.ini"} << 0 << usage << QStringList();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"RYX 2.8.5.0"} << QStringList();

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QStringList()
                                    << QStringList{"不明なオプションです: --bogus", "使い方:"};
    QTest::newRow("unknown short option") << QStringList{"-x", "m42.ini"} << 2 << QStringList()
                                          << QStringList{"不明なオプションです: -x", "使い方:"};
    QTest::newRow("file name with a dash, without --")
        << QStringList{"-odd.ini"} << 2 << QStringList() << QStringList{"-odd.ini", "使い方:"};
    QTest::newRow("unknown option with --print")
        << QStringList{"--print", "--bogus"} << 2 << QStringList() << QStringList{"--bogus"};
    QTest::newRow("--at without --print") << QStringList{"--at", at} << 2 << QStringList() << QStringList{"--print"};
    QTest::newRow("--json without --print") << QStringList{"--json", "m42.ini"} << 2 << QStringList()
                                            << QStringList{"--print"};
    QTest::newRow("--at without a value") << QStringList{"--print", "--at"} << 2 << QStringList()
                                          << QStringList{"--at", "使い方:"};
    QTest::newRow("value for an option without one")
        << QStringList{"--print=1"} << 2 << QStringList() << QStringList{"--print=1", "使い方:"};
    for (const char *bad : {"2026-12-16", "2026-02-30 21:00", "2026-12-16 24:00", "2026-12-16 21:60",
                            "2026-12-16 21:00:60", "16.12.2026 21:00", "２０２６-12-16 21:00", "tonight", ""})
        QTest::addRow("--at \"%s\"", bad) << QStringList{"--print", "--at", bad} << 2 << QStringList()
                                          << QStringList{"--at", "使い方:"};
    QTest::newRow("two files") << QStringList{"--print", "m42.ini", "m42.ini"} << 2 << QStringList()
                               << QStringList{"使い方:"};

    QTest::newRow("missing file") << QStringList{"--print", "nowhere.ini"} << 1 << QStringList()
                                  << QStringList{"nowhere.ini"};
    QTest::newRow("refused file") << QStringList{"--print", "refused.ini"} << 1 << QStringList()
                                  << QStringList{"refused.ini", "[Dec]"};
    QTest::newRow("a folder") << QStringList{"--print", "folder.ini"} << 1 << QStringList()
                              << QStringList{"folder.ini"};

    QTest::newRow("object from the settings")
        << QStringList{"--print", "--at", at} << 0
        << QStringList{"赤経: 05h35.30m", "赤緯: ＋20ﾟ00'", "メモ: 設定の天体"} << QStringList();
    QTest::newRow("object from a file")
        << QStringList{"--print", "--at", at, "m42.ini"} << 0
        << QStringList{"LST(0): 06h40.50m", "赤経: 05h35m17s", "赤緯: －05ﾟ23'", "メモ: M42 オリオン大星雲"}
        << QStringList();
    QTest::newRow("file first, options after")
        << QStringList{"m42.ini", "--at", at, "--print"} << 0 << QStringList{"メモ: M42 オリオン大星雲"}
        << QStringList();
    QTest::newRow("-- before a file name with a dash")
        << QStringList{"--print", "--at", at, "--", "-odd.ini"} << 0
        << QStringList{"赤経: 12h00.00m", "メモ: odd"} << QStringList();
    QTest::newRow("--at=value") << QStringList{"--print", "--at=" + at} << 0 << QStringList{"現在時刻: 21：00：00"}
                                << QStringList();
    QTest::newRow("--at with seconds") << QStringList{"--print", "--at", "2026-12-16 21:00:30"} << 0
                                       << QStringList{"日付: 2026/12/16(水)", "現在時刻: 21：00：30"} << QStringList();
    // Without --at the clock decides; only the shape of the lines is certain.
    QTest::newRow("now") << QStringList{"--print"} << 0 << QStringList{"メモ: 設定の天体"} << QStringList();

    QTest::newRow("--polar") << QStringList{"--polar", "--at", at} << 0 << QStringList{"星: 北極星 (α UMi)"}
                             << QStringList();
    QTest::newRow("--polar now") << QStringList{"--polar"} << 0 << QStringList{"星: 北極星 (α UMi)"} << QStringList();
    QTest::newRow("--polar takes no file") << QStringList{"--polar", "m42.ini"} << 2 << QStringList()
                                           << QStringList{"ファイルを指定できません", "使い方:"};
    QTest::newRow("--polar takes no object") << QStringList{"--polar", "--object", "Vega"} << 2 << QStringList()
                                             << QStringList{"--object", "使い方:"};
    QTest::newRow("--polar with --print") << QStringList{"--polar", "--print"} << 2 << QStringList()
                                          << QStringList{"どれか一つだけ"};

    // Options that would do nothing, or be silently overruled, are refused.
    QTest::newRow("--at twice") << QStringList{"--print", "--at", at, "--at", "2026-12-17 21:00"} << 2
                                << QStringList() << QStringList{"--at は一度だけ", "使い方:"};
    QTest::newRow("--object twice") << QStringList{"--print", "--object", "M42", "--object", "M31"} << 2
                                    << QStringList() << QStringList{"--object は一度だけ"};
    QTest::newRow("--find twice") << QStringList{"--find", "M42", "--find", "M31"} << 2 << QStringList()
                                  << QStringList{"--find は一度だけ"};
    for (const char *blank : {"", "   "})
        QTest::addRow("--find \"%s\"", blank) << QStringList{"--find", blank} << 2 << QStringList()
                                               << QStringList{"--find の後に探す名前がありません"};
    QTest::newRow("--table with --json") << QStringList{"--night", "--table", "5", "--json"} << 2 << QStringList()
                                         << QStringList{"--json とは一緒に使えません"};
    // The observer's horizon for one run.
    const QStringList horizonWith{"--print, --night, --list と一緒に使います", "使い方:"};
    QTest::newRow("--horizon alone") << QStringList{"--horizon", "garden.hrz"} << 2 << QStringList() << horizonWith;
    QTest::newRow("--horizon with --polar") << QStringList{"--polar", "--horizon", "garden.hrz"} << 2 << QStringList()
                                            << horizonWith;
    QTest::newRow("--horizon twice") << QStringList{"--print", "--horizon", "garden.hrz", "--horizon", "level.hrz"}
                                     << 2 << QStringList() << QStringList{"--horizon は一度だけ"};
    QTest::newRow("--horizon without a file") << QStringList{"--print", "--horizon"} << 2 << QStringList()
                                              << QStringList{"--horizon の後に値がありません"};
    QTest::newRow("--horizon \"\"") << QStringList{"--print", "--horizon", ""} << 2 << QStringList()
                                    << QStringList{"--horizon の後に地平線ファイルがありません"};
    QTest::newRow("--horizon, a file missing") << QStringList{"--print", "--at", at, "--horizon", "nowhere.hrz"} << 1
                                               << QStringList() << QStringList{"ファイルが見つかりません: nowhere.hrz"};
    QTest::newRow("--horizon, a folder") << QStringList{"--night", "--at", at, "--horizon", "folder.ini"} << 1
                                         << QStringList() << QStringList{"通常のファイルではありません", "folder.ini"};
    QTest::newRow("--horizon, a line refused")
        << QStringList{"--list", "--at", at, "--horizon", "bad.hrz"} << 1 << QStringList()
        << QStringList{"地平線ファイル bad.hrz の 3 行目を読めません: 180 high"};
    for (const char *action : {"--polar", "--find"})
        for (const char *option : {"--j2000", "--refraction"}) {
            QStringList args{action, option};
            if (QString(action) == "--find")
                args.insert(1, "M42");
            QTest::addRow("%s %s", action, option) << args << 2 << QStringList()
                                                   << QStringList{"--print か --night と一緒に使います"};
        }
}

// One body serves successes and failures. Texts for standard output must be whole lines, those for
// standard error may be any part of it.
void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errParts);
    ProgramFolder folder(almanac());
    // Refused command lines are held to the same rule as good ones: if the folder changes, the
    // exit code becomes -1, which no row expects.
    const Output o = printQuietly(folder, args, japan);
    QVERIFY2(o.exitCode == exitCode, qPrintable(QString("exit %1, stderr: %2").arg(o.exitCode).arg(o.err)));
    for (const QString &line : outLines)
        QVERIFY2(o.lines().contains(line), qPrintable(line + " not in:\n" + o.out));
    for (const QString &part : errParts)
        QVERIFY2(QString::fromUtf8(o.err).contains(part), qPrintable(part + " not in:\n" + o.err));
    // A failure says nothing on standard output; a success nothing on standard error.
    QCOMPARE(exitCode == 0 ? o.errBesidesNote() : o.out, QByteArray());
}

void TestCommandLine::printed_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QStringList>("lines");

    // The almanac example, worked by hand: UT 12:00, LST 27h 43m 04.28s, HA 22h 07m
    // 46.28s; the meridian is 1h 52m 13.72s of sidereal time away, 1h 51m 55.33s of
    // clock time; there the object stands 90 - 34.26 + 20 degrees high.
    QTest::newRow("almanac example, 21:00 in Japan")
        << almanac("[Data]\nMemo=M42\n") << japan << "2026-12-16 21:00"
        << QStringList{"日付: 2026/12/16(水)",
                       "現在時刻: 21：00：00",
                       "LST(0): 06h40.50m",
                       "地方恒星時: 03h 43m 04s",
                       "赤経: 05h35.30m",
                       "赤緯: ＋20ﾟ00'",
                       "時角: 22h 07m 46s",
                       "時角(下): 10h 07m 46s",
                       "高度: 61.391ﾟ",
                       "方位角: 292.61ﾟ",
                       "メモ: M42",
                       "南中時刻: 2026/12/16(水) 22：51：55",
                       "南中高度: 75.74ﾟ"};
    // Two hours on the object is past the meridian: the next transit is tomorrow, when
    // the row, typed for today and not stepped on, is a day behind: as the window will
    // show it then.
    QTest::newRow("transit tomorrow") << almanac() << japan << "2026-12-16 23:00"
                                      << QStringList{"南中時刻: 2026/12/17(木) 22：51：55"};
    // UT is negative before 09:00 in Japan: the local sidereal time wraps below zero.
    QTest::newRow("just after midnight in Japan")
        << settings("00 00 00", "23 59 99", "+00 00") << japan << "2026-12-16 00:00:30"
        << QStringList{"地方恒星時: 23h 59m 37s", "時角: 23h 59m 38s", "時角(下): 11h 59m 38s",
                       "南中時刻: 2026/12/16(水) 00：00：52", "南中高度: 55.74ﾟ"};
    // Summer time is taken out: 22:00 on the wall clock is 21:00 standard time, UT 20:00.
    QTest::newRow("summer time") << almanac() << europe << "2026-07-01 22:00"
                                 << QStringList{"日付: 2026/07/01(水)", "現在時刻: 22：00：00",
                                                "地方恒星時: 11h 44m 23s", "時角: 06h 09m 05s", "時角(下): 18h 09m 05s"};

    // Altitude and azimuth at latitude 34.26 and declination +20 00, for the hour
    // angles 3, 6, 15 and 21 hours: at Greenwich at 0h UT the local sidereal time is
    // LST(0), so the hour angle is LST(0) less a right ascension of 0.
    const QString greenwichPoint = "[Point]\nLongitude=0\nLatitude=34.26\n";
    const struct {
        const char *lst0, *ha, *altitude, *azimuth;
    } altAz[] = {{"03 00 00", "03h 00m 00s", "47.877ﾟ", "82.169ﾟ"},
                 {"06 00 00", "06h 00m 00s", "11.101ﾟ", "106.74ﾟ"},
                 {"15 00 00", "15h 00m 00s", "-20.89ﾟ", "225.33ﾟ"},
                 {"21 00 00", "21h 00m 00s", "47.877ﾟ", "277.83ﾟ"}};
    for (const auto &c : altAz)
        QTest::addRow("hour angle %s", c.ha)
            << settings(c.lst0, "00 00 00", "+20 00", greenwichPoint) << greenwich << "2026-12-16 00:00"
            << QStringList{QString("時角: ") + c.ha, QString("高度: ") + c.altitude, QString("方位角: ") + c.azimuth};
    // On the meridian the transit is the instant itself, at the altitude shown.
    QTest::newRow("on the meridian") << settings("05 35 30", "05 35 30", "+20 00", greenwichPoint) << greenwich
                                     << "2026-12-16 00:00"
                                     << QStringList{"時角: 00h 00m 00s", "高度: 75.74ﾟ",
                                                    "南中時刻: 2026/12/16(水) 00：00：00", "南中高度: 75.74ﾟ"};

    // Fields a reading clears show empty, as on the window after 計算.
    QTest::newRow("cleared fields") << settings("06 60 50", "24 35 30", "+90 00") << japan << "2026-12-16 21:00"
                                    << QStringList{"LST(0): 06h.50m", "赤経: h35.30m", "赤緯: ＋ﾟ00'"};
    QTest::newRow("seconds and the minus sign")
        << settings("06 40 50", "05 35 18 sec", "-05 23") << japan << "2026-12-16 21:00"
        << QStringList{"赤経: 05h35m18s", "赤緯: －05ﾟ23'", "時角: 22h 07m 46s"};
    // A memo is text, never a command to the terminal.
    QTest::newRow("control characters in the memo")
        << almanac("[Data]\nMemo=\x1b[2Jred\x07\n") << japan << "2026-12-16 21:00"
        << QStringList{"メモ: \uFFFD[2Jred\uFFFD"};
    // A longitude out of range counts as the default, as in the window.
    QTest::newRow("longitude out of range") << almanac("[Point]\nLongitude=200\n") << japan << "2026-12-16 21:00"
                                            << QStringList{"地方恒星時: 03h 43m 04s"};
}

void TestCommandLine::printed()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QString, at);
    QFETCH(QStringList, lines);
    // Nothing but the settings text, the zone and the --at time varies between rows, so a row can
    // name just the lines it is about; the list of labels below covers the rest of the output.
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, {"--print", "--at", at}, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QCOMPARE(o.errBesidesNote(), QByteArray());
    for (const QString &line : lines)
        QVERIFY2(o.lines().contains(line), qPrintable(line + " not in:\n" + o.out));
    // Every item on a line of its own, labelled, in the windows' order.
    QStringList labels;
    // The text before the first ": " is the label. Comparing the whole list catches a line that is
    // missing, repeated, new or out of place, so a new item in the output has to be added here
    // too.
    for (const QString &line : o.lines())
        labels << line.section(": ", 0, 0);
    QCOMPARE(labels, (QStringList{"日付", "現在時刻", "LST(0)", "地方恒星時", "赤経", "赤緯", "時角", "時角(下)", "高度",
                                  "方位角", "メモ", "南中時刻", "南中高度"}));
}

void TestCommandLine::json_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("at");
    QTest::addColumn<double>("declination");
    QTest::addColumn<double>("lstHours");
    QTest::addColumn<double>("haHours");
    QTest::addColumn<QString>("transit");

    // The hand-worked values of the text output.
    QTest::newRow("almanac example") << almanac() << "2026-12-16 21:00" << 20.0 << 3 + 43 / 60.0 + 4.2816 / 3600
                                     << 22 + 7 / 60.0 + 46.2816 / 3600 << "2026-12-16T22:51:55+09:00";
    // Values a little below zero come out just below 24 hours.
    QTest::newRow("below zero") << settings("00 00 00", "23 59 99", "-10 30") << "2026-12-16 00:00:30" << -10.5
                                << 24 - 22.62906 / 3600 << 24 - 21.62906 / 3600 << "2026-12-16T00:00:52+09:00";
}

void TestCommandLine::json()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, at);
    QFETCH(double, declination);
    QFETCH(double, lstHours);
    QFETCH(double, haHours);
    QFETCH(QString, transit);
    ProgramFolder folder(settingsText);
    const Output text = printQuietly(folder, {"--print", "--at", at}, japan);
    const Output o = printQuietly(folder, {"--print", "--json", "--at", at}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QJsonParseError error;
    const QJsonObject j = QJsonDocument::fromJson(o.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    // The texts are those of the text output.
    const QList<std::pair<QString, QString>> shown{
        {"date", "日付"},     {"time", "現在時刻"}, {"lst0", "LST(0)"},      {"lst", "地方恒星時"},
        {"ra", "赤経"},       {"dec", "赤緯"},      {"ha", "時角"},          {"ha_lower", "時角(下)"},
        {"altitude", "高度"}, {"azimuth", "方位角"}, {"memo", "メモ"}, {"transit_altitude", "南中高度"}};
    QStringList keys{"transit",     "transit_utc",  "transit_above_horizon", "lst0_source",
                     "lst_hours",   "ha_hours",     "altitude_deg",          "azimuth_deg",
                     "transit_altitude_deg", "ra_apparent", "dec_apparent", "ra_apparent_hours",
                     "dec_apparent_deg", "object", "j2000", "refraction", "lst0_error_s", "lst0_drift_s"};
    for (const auto &[key, label] : shown) {
        keys << key;
        QVERIFY2(j.value(key).isString(), qPrintable(key));
        QCOMPARE(j.value(key).toString(), text.value(label));
    }
    keys.sort();
    QCOMPARE(j.keys(), keys);
    QCOMPARE(j.value("transit").toString(), transit);
    QVERIFY(j.value("transit_above_horizon").toBool());
    // Without J2000 the place the calculation took is the rows as typed.
    QVERIFY(!j.value("j2000").toBool() && !j.value("refraction").toBool() && j.value("object").isNull());
    QCOMPARE(j.value("dec_apparent_deg").toDouble(), declination);

    // The numbers behind the texts.
    QVERIFY2(std::abs(j.value("lst_hours").toDouble() - lstHours) < 1e-6, qPrintable(o.out));
    QVERIFY2(std::abs(j.value("ha_hours").toDouble() - haHours) < 1e-6, qPrintable(o.out));
    const auto [altitude, azimuth] = altAzOf(j.value("ha_hours").toDouble(), declination, 34.26);
    QVERIFY2(std::abs(j.value("altitude_deg").toDouble() - altitude) < 1e-9, qPrintable(o.out));
    QVERIFY2(std::abs(j.value("azimuth_deg").toDouble() - azimuth) < 1e-9, qPrintable(o.out));
    QVERIFY2(std::abs(j.value("transit_altitude_deg").toDouble() - (90 - 34.26 + declination)) < 1e-9,
             qPrintable(o.out));
}

void TestCommandLine::windowAgrees_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QDateTime>("wallClock"); // with the offset from UTC it has then

    const QDateTime japan2100(QDate(2026, 12, 16), QTime(21, 0), QTimeZone(9 * 3600));
    QTest::newRow("almanac example") << almanac() << japan << japan2100;
    QTest::newRow("seconds and the minus sign")
        << settings("06 40 50", "05 35 18 sec", "-05 23") << japan << japan2100;
    QTest::newRow("cleared fields") << settings("06 60 7", "24 35 5", "+90 61") << japan << japan2100;
    QTest::newRow("point of one's own") << almanac("[Point]\nLongitude=-70.4\nLatitude=-24.6\n") << japan
                                        << japan2100;
    QTest::newRow("point out of range") << almanac("[Point]\nLongitude=200\nLatitude=-91\n") << japan << japan2100;
    QTest::newRow("LST(0) from the date") << almanac("[Option]\nLst0FromDate=1\n") << japan << japan2100;
    QTest::newRow("J2000 and refraction") << almanac("[Option]\nJ2000=1\nRefraction=1\n") << japan << japan2100;
    QTest::newRow("linked M42") << settings("06 40 50", "05 35 17 sec", "-05 23", "[Option]\nJ2000=1\n[Object]\nName=M42\n")
                                << japan << japan2100;
    QTest::newRow("linked Jupiter") << almanac("[Option]\nLst0FromDate=1\n[Object]\nName=木星\n") << japan << japan2100;
    QTest::newRow("summer time") << almanac() << europe
                                 << QDateTime(QDate(2026, 7, 1), QTime(22, 0, 15), QTimeZone(2 * 3600));
    // Every option on and off: the window and --print form their input with the same
    // code from the same file. A stepped row belongs to today for the command line,
    // to the window's start for the window: those rows are taken today.
    const QDateTime today(QDateTime::currentDateTimeUtc().toOffsetFromUtc(9 * 3600).date(), QTime(21, 0),
                          QTimeZone(9 * 3600));
    const char *const names[] = {"date", "J2000", "refraction", "auto step", "seconds"};
    for (int on = 0; on < 32; ++on) {
        QString option = "[Option]\n";
        option += (on & 1) ? "Lst0FromDate=1\n" : "";
        option += (on & 2) ? "J2000=1\n" : "";
        option += (on & 4) ? "Refraction=1\n" : "";
        QString text = settings("06 40 50", (on & 16) ? "05 35 18 sec" : "05 35 30", "-05 23", option);
        if (on & 8)
            text.replace("[LST(0)]\n", "[LST(0)]\nAuto=1\n");
        QStringList which;
        for (int i = 0; i < 5; ++i)
            if (on & (1 << i))
                which << names[i];
        QTest::addRow("options: %s", which.isEmpty() ? "none" : qPrintable(which.join(", ")))
            << text << japan << ((on & 8) ? today : japan2100);
    }
}

void TestCommandLine::windowAgrees()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QDateTime, wallClock);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, {"--print", "--at", wallClock.toString("yyyy-MM-dd HH:mm:ss")}, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());

    // The window over the same folder, zone and instant, after 計算.
    QList<std::pair<QString, QString>> shown;
    double lstHours = 0, haHours = 0, altitude = 0;
    {
        const WindowOver w(folder, tz, wallClock);
        w->OpenFeature(FeatureAltAz);
        w->B_CalcClick();
        QVERIFY(FrmExp);
        lstHours = w->lastObservation().hourAngle.lstValue;
        haHours = w->lastObservation().hourAngle.hourAngleValue;
        altitude = w->lastObservation().altitude;
        const QString decSign = w->Dec_Minus->isChecked() ? w->Dec_Minus->text() : w->Dec_Plus->text();
        shown = {{"日付", w->NowDate->text()},
                 {"現在時刻", w->NowTime->text()},
                 {"LST(0)", w->Lst0_Hour->text() + w->Lst0_h->text() + w->Lst0_Min1->text() + w->Lst0_point->text()
                                + w->Lst0_Min2->text() + w->Lst0_m->text()},
                 {"地方恒星時", w->LST->text()},
                 {"赤経", w->RA_Hour->text() + w->RA_h->text() + w->RA_Min1->text() + w->RA_point->text()
                              + w->RA_Min2->text() + w->RA_m->text()},
                 {"赤緯", decSign + w->Dec_Deg->text() + w->L_Dec_deg->text() + w->Dec_Min->text()
                              + w->L_Dec_min->text()},
                 {"時角", w->HA->text()},
                 {"時角(下)", w->HA_2->text()},
                 {"高度", FrmExp->Lbl_h->text()},
                 {"方位角", FrmExp->Lbl_A->text()},
                 {"メモ", w->GetMemo()}};
    }
    const QStringList apart = disagreements(o, shown);
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join('\n')));
    // And the numbers behind the texts, to the last bit.
    const Output j = printQuietly(folder, {"--print", "--json", "--at", wallClock.toString("yyyy-MM-dd HH:mm:ss")}, tz);
    const QJsonObject json = QJsonDocument::fromJson(j.out).object();
    auto hours = [](double days) { return (days - std::floor(days)) * 24.0; };
    QCOMPARE(json.value("lst_hours").toDouble(), hours(lstHours));
    QCOMPARE(json.value("ha_hours").toDouble(), hours(haHours));
    QCOMPARE(json.value("altitude_deg").toDouble(), altitude);
}

void TestCommandLine::fileAfterDoubleDashOpensInTheWindow()
{
    ProgramFolder folder(almanac());
    QProcess ryx;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This run needs a window, unlike those through ProgramFolder::run(), so it gets a platform
    // that draws without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ryx.setProcessEnvironment(env);
    ryx.setWorkingDirectory(folder.path(""));
    ryx.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    ryx.start(folder.path("ryx"), {"--", "-odd.ini"});
    QVERIFY(ryx.waitForStarted());
    // The window is up once the program catches SIGTERM; then it ends in order on it.
    QTRY_VERIFY_WITH_TIMEOUT(guitest::catches(ryx.processId(), SIGTERM), 20000);
    // Sent any earlier, the signal would end the process by its default action, with no orderly
    // end in which to write the settings read below.
    QCOMPARE(::kill(static_cast<pid_t>(ryx.processId()), SIGTERM), 0);
    QVERIFY(ryx.waitForFinished(20000));
    QCOMPARE(ryx.exitCode(), 0);
    // The file was opened: it is the newest recent file, and its object was kept.
    const QByteArray ini = testfiles::readBytes(folder.path("ryx.ini"));
    QVERIFY2(ini.contains("Recent0=" + QFile::encodeName(folder.path("-odd.ini")) + "\r\n"), ini.constData());
    // The settings began with hour 05 and another memo, so 12 and "odd" can only have come from
    // the file named after "--".
    QVERIFY2(ini.contains("[RA]\r\nHour=12\r\n") && ini.contains("Memo=odd\r\n"), ini.constData());
}

// With no settings file the LST(0) row prints as zeros, which the first row uses as proof that
// none was found.
void TestCommandLine::installedProgram_data()
{
    QTest::addColumn<bool>("userSettings");
    QTest::addColumn<QString>("lst0");
    QTest::newRow("no settings yet") << false << "00h00.00m";
    QTest::newRow("settings in the user's folder") << true << "06h40.50m";
}

void TestCommandLine::installedProgram()
{
    QFETCH(bool, userSettings);
    QFETCH(QString, lst0);
    InstalledProgram installed;
    if (!installed.ready())
        QSKIP("no folder that cannot be written can be made here");
    // The settings are then where the window keeps them, in the user's configuration
    // folder; reading them creates nothing there.
    QTemporaryDir home;
    if (userSettings) {
        QVERIFY(QDir(home.path()).mkpath(".config/RYX"));
        QVERIFY(testfiles::writeBytes(home.filePath(".config/RYX/ryx.ini"), iniBytes(almanac())));
    }
    // Both variables point into the temporary home, so the user's real settings are out of reach
    // whichever of them the program goes by.
    QProcessEnvironment env;
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    // The working folder holds a settings file too, with LST(0) at 06 40 50. If the program read
    // that one instead of looking in the user's folder, the row without user settings would print
    // 06h40.50m rather than zeros.
    ProgramFolder folder(almanac("[Data]\nMemo=not this one\n"));
    folder.setProgram(installed.program());
    // printQuietly() watches the program folder, so the home folder is compared by hand here. With
    // no settings in it, it must stay empty: not even the configuration folder may appear.
    const auto before = contentsOf(home.path());
    const Output o = folder.run({"--print", "--at", "2026-12-16 21:00"}, japan, env);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QCOMPARE(o.value("LST(0)"), lst0);
    QCOMPARE(contentsOf(home.path()), before);
}

// The three sources are the row used as it stands, the row stepped day by day, and a row computed
// from the date. The note on standard error belongs to the first alone, and only when the date is
// not today's.
void TestCommandLine::lst0OnOtherDates_data()
{
    QTest::addColumn<bool>("autoStep");
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<int>("days"); // from today to the --at date
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("note");
    QTest::newRow("today") << false << false << 0 << "typed" << false;
    QTest::newRow("today, stepping") << true << false << 0 << "typed" << false;
    QTest::newRow("another date, as typed") << false << false << 10 << "typed" << true;
    QTest::newRow("ten dates on, stepped") << true << false << 10 << "stepped" << false;
    QTest::newRow("three dates back, stepped back") << true << false << -3 << "stepped" << false;
    QTest::newRow("from the date") << false << true << 10 << "date" << false;
}

void TestCommandLine::lst0OnOtherDates()
{
    QFETCH(bool, autoStep);
    QFETCH(bool, fromDate);
    QFETCH(int, days);
    QFETCH(QString, source);
    QFETCH(bool, note);
    QString text = almanac(fromDate ? "[Option]\nLst0FromDate=1\n" : "");
    if (autoStep)
        text.replace("[LST(0)]\n", "[LST(0)]\nAuto=1\n");
    ProgramFolder folder(text);
    const QDate date = QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date().addDays(days);
    const QString at = date.toString("yyyy-MM-dd") + " 21:00";
    const Output o = printQuietly(folder, {"--print", "--json", "--at", at}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    QCOMPARE(j.value("lst0_source").toString(), source);
    QVERIFY2(o.err.contains("LST(0) は入力された値のまま") == note, o.err.constData());
    QCOMPARE(o.errBesidesNote(), QByteArray());

    // The row the window would show on that date: stepped once a date, or from the date.
    core::TimeRowText row{"06", "40", "50"};
    if (source == "stepped")
        for (int i = 0; i != days; i += days > 0 ? 1 : -1) {
            const core::TimeRowReading r = core::readTimeRow({row.hour, row.minute, row.third}, false);
            row = days > 0 ? core::advanceLst0(r) : core::retreatLst0(r);
        }
    if (source == "date")
        row = core::lst0FieldsOf(core::apparentSiderealTimeAt0hUT(date.year(), date.month(), date.day()));
    QCOMPARE(j.value("lst0").toString(), QString::fromStdString(row.hour + "h" + row.minute + "." + row.third + "m"));
    if (source == "stepped") {
        // The steps keep the sidereal time moving as it does from today to that date,
        // within their rounding of 0.4 s a day.
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date();
        const Output now = printQuietly(folder, {"--print", "--json", "--at", today.toString("yyyy-MM-dd") + " 21:00"}, japan);
        const double typed = QJsonDocument::fromJson(now.out).object().value("lst_hours").toDouble();
        auto gast = [](QDate d) {
            return core::apparentSiderealTime(QDateTime(d, QTime(21, 0), QTimeZone(9 * 3600)).toMSecsSinceEpoch());
        };
        const double moved = (j.value("lst_hours").toDouble() - typed) / 24.0;
        const double apart = std::fabs(std::remainder(moved - (gast(date) - gast(today)), 1.0)) * 86400.0;
        QVERIFY2(apart < 0.5 * std::abs(days) + 2.0, qPrintable(QStringLiteral("%1 s off the date's sidereal time").arg(apart)));
    }
}

void TestCommandLine::transitStamps_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("transit");
    QTest::addColumn<QString>("transitUtc");
    QTest::addColumn<QString>("altitudeLine");
    QTest::addColumn<bool>("above");
    QTest::newRow("Japan") << almanac() << japan << "2026-12-16 21:00" << "2026-12-16T22:51:55+09:00"
                           << "2026-12-16T13:51:55Z" << "南中高度: 75.74ﾟ" << true;
    QTest::newRow("summer time") << almanac() << europe << "2026-07-01 22:00" << "2026-07-02T15:51:55+02:00"
                                 << "2026-07-02T13:51:55Z" << "南中高度: 75.74ﾟ" << true;
    QTest::newRow("never rises") << settings("06 40 50", "05 35 30", "-70 00") << japan << "2026-12-16 21:00"
                                 << "2026-12-16T22:51:55+09:00" << "2026-12-16T13:51:55Z"
                                 << "南中高度: -14.26ﾟ（地平線下）" << false;
    // Just before 1970 in UTC the C library's -1 is an instant like any other.
    QTest::newRow("the last second of 1969") << almanac() << greenwich << "1969-12-31 23:59:59"
                                             << "1970-01-01T13:51:55+00:00" << "1970-01-01T13:51:55Z"
                                             << "南中高度: 75.74ﾟ" << true;
}

void TestCommandLine::transitStamps()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QString, at);
    QFETCH(QString, transit);
    QFETCH(QString, transitUtc);
    QFETCH(QString, altitudeLine);
    QFETCH(bool, above);
    ProgramFolder folder(settingsText);
    const Output text = printQuietly(folder, {"--print", "--at", at}, tz);
    QVERIFY2(text.exitCode == 0, text.err.constData());
    QVERIFY2(text.lines().contains(altitudeLine), qPrintable(text.out));
    const Output o = printQuietly(folder, {"--print", "--json", "--at", at}, tz);
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    QCOMPARE(j.value("transit").toString(), transit);
    QCOMPARE(j.value("transit_utc").toString(), transitUtc);
    // The default of true keeps a missing key from passing as false in the row where the object
    // never rises.
    QCOMPARE(j.value("transit_above_horizon").toBool(true), above);
}

// Every one of these ends with exit code 1; the rows tell the causes apart by the message.
void TestCommandLine::fileProblems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << "missing" << "ファイルが見つかりません: ";
    QTest::newRow("folder") << "folder" << "通常のファイルではありません";
    QTest::newRow("FIFO") << "fifo" << "通常のファイルではありません";
    QTest::newRow("device") << "device" << "通常のファイルではありません";
    QTest::newRow("over the cap") << "large" << "ファイルが大きすぎます";
    QTest::newRow("no [Dec]") << "refused" << "[RA] と [Dec] にキーがありません";
}

void TestCommandLine::fileProblems()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    ProgramFolder folder(almanac());
    // Two kinds need no preparation: "folder" meets the folder.ini that ProgramFolder makes, and
    // "missing" a name that nothing creates. The others are made, or renamed, below.
    QString name = kind + ".ini";
    // Nobody writes to the FIFO, so a program that simply opened it for reading would hang until
    // run() gives up with exit code -1. The large file starts with a good [RA] and [Dec], which
    // leaves its size as the reason to refuse it.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(folder.path(name)).constData(), 0600), 0);
    else if (kind == "device")
        name = "/dev/null";
    else if (kind == "large")
        QVERIFY(testfiles::writeBytes(folder.path(name), "[RA]\r\nHour=1\r\n[Dec]\r\nDeg=1\r\n;"
                                                           + QByteArray(1024 * 1024, 'x')));
    else if (kind == "refused")
        name = "refused.ini";
    // The name goes in as it stands, relative to the folder or absolute for the device, and the
    // message must repeat it.
    const Output o = folder.run({"--print", name}, japan);
    QCOMPARE(o.exitCode, 1);
    QVERIFY2(QString::fromUtf8(o.err).contains(said), o.err.constData());
    QVERIFY2(QString::fromUtf8(o.err).contains(name), o.err.constData());
}

// The labels work both ways: a row that does not list 視赤経 also claims that the line is absent, and
// the expected J2000 flag is worked out from the same list.
void TestCommandLine::catalogueOptions_data()
{
    QTest::addColumn<QString>("more");      // settings after the almanac example
    QTest::addColumn<QStringList>("args");  // after --print --json --at ...
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // labels of the text output that must be there
    QTest::addColumn<QString>("said");      // in standard error
    QTest::newRow("J2000 from the settings") << "[Option]\nJ2000=1\n" << QStringList() << 0
                                             << QStringList{"視赤経", "視赤緯"} << "";
    QTest::newRow("--j2000") << "" << QStringList{"--j2000"} << 0 << QStringList{"視赤経", "視赤緯"} << "";
    QTest::newRow("--refraction") << "" << QStringList{"--refraction"} << 0 << QStringList() << "";
    QTest::newRow("--object M42") << "" << QStringList{"--object", "M42"} << 0
                                  << QStringList{"視赤経", "視赤緯", "天体"} << "";
    QTest::newRow("--object the Moon") << "" << QStringList{"--object", "moon"} << 0
                                       << QStringList{"視赤経", "視赤緯", "天体"} << "";
    QTest::newRow("--object nothing") << "" << QStringList{"--object", "xyzzy"} << 1 << QStringList()
                                      << "天体が見つかりません: xyzzy";
    QTest::newRow("--object with a file") << "" << QStringList{"--object", "M42", "m42.ini"} << 2 << QStringList()
                                          << "--object";
}

void TestCommandLine::catalogueOptions()
{
    QFETCH(QString, more);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, said);
    // An argument to almanac() replaces its default memo, so the memo is given again here in front
    // of the row's own section.
    ProgramFolder folder(almanac("[Data]\nMemo=設定の天体\n" + more));
    const QStringList at{"--at", "2026-12-16 21:00"};
    const Output text = printQuietly(folder, QStringList{"--print"} + at + args, japan);
    QVERIFY2(text.exitCode == exitCode, text.err.constData());
    QVERIFY2(QString::fromUtf8(text.err).contains(said), text.err.constData());
    if (exitCode != 0)
        return;
    for (const QString &label : lines)
        QVERIFY2(!text.value(label).isNull(), qPrintable(label + " not in:\n" + text.out));
    // The apparent place is printed only when it differs in kind from the typed rows, so without
    // J2000 or a catalogue object the line must be missing and not merely empty.
    if (!lines.contains("視赤経"))
        QVERIFY(text.value("視赤経").isNull());

    const Output o = printQuietly(folder, QStringList{"--print", "--json"} + at + args, japan);
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    // The Moon has an apparent place without any J2000 coordinates to start from, so it prints the
    // two lines while the flag stays false.
    QCOMPARE(j.value("j2000").toBool(), lines.contains("視赤経") && !args.contains("moon"));
    QCOMPARE(j.value("refraction").toBool(), args.contains("--refraction"));
    // Where the text has no such line, the key is compared with itself, which holds whatever it
    // is; the comparison bites in the rows that print the apparent place.
    QCOMPARE(j.value("ra_apparent").toString(), text.value("視赤経").isNull() ? j.value("ra_apparent").toString()
                                                                               : text.value("視赤経"));
    if (args.contains("--refraction")) {
        // The observed altitude: the geometric one and ERFA's refraction of standard air.
        const auto [geometric, azimuth] = altAzOf(j.value("ha_hours").toDouble(), 20.0, 34.26);
        // The hour angle comes from the JSON, unrounded, and 20.0 and 34.26 are the almanac's
        // declination and the default latitude, so the geometric altitude can be worked out here
        // and the refraction added on top.
        QVERIFY(std::fabs(j.value("altitude_deg").toDouble() - geometric - core::refraction(geometric)) < 1e-9);
        // Refraction lifts the object straight up, so the azimuth must stay the geometric one.
        QVERIFY(std::fabs(j.value("azimuth_deg").toDouble() - azimuth) < 1e-9);
    }
    if (args.contains("M42")) {
        // The catalogue's label takes the place of the memo from the settings, in the text as well
        // as in the JSON.
        QCOMPARE(j.value("object").toString(), QString("M42 Orion Nebula"));
        QCOMPARE(text.value("メモ"), QString("M42 Orion Nebula"));
        // The apparent place of December 2026, some 1.3 minutes of time east of J2000.
        QVERIFY2(j.value("ra_apparent").toString().startsWith("05h 36m 3"), qPrintable(o.out));
    }
    // Asked for in English, the object answers with its Japanese name.
    if (args.contains("moon"))
        QCOMPARE(j.value("object").toString(), QString("月"));
}

void TestCommandLine::findObjects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("first");         // the first line's name, as the find list shows it
    QTest::addColumn<QString>("label");         // its catalogue label
    QTest::addColumn<QString>("constellation"); // its IAU abbreviation, empty for none
    QTest::newRow("m42") << "m42" << 0 << "オリオン大星雲  M42 Orion Nebula" << "M42 Orion Nebula" << "Ori";
    QTest::newRow("NGC 1976") << "NGC 1976" << 0 << "オリオン大星雲  M42 Orion Nebula" << "M42 Orion Nebula" << "Ori";
    QTest::newRow("Saturn") << "Saturn" << 0 << "土星" << "土星" << "";
    QTest::newRow("ベガ") << "ベガ" << 0 << "ベガ  Vega (α Lyr)" << "Vega (α Lyr)" << "Lyr";
    QTest::newRow("すばる") << "すばる" << 0 << "すばる  M45 Pleiades" << "M45 Pleiades" << "Tau";
    QTest::newRow("こと座") << "こと座" << 0 << "ベガ  Vega (α Lyr)" << "Vega (α Lyr)" << "Lyr";
    QTest::newRow("no Japanese name") << "NGC 7331" << 0 << "NGC 7331" << "NGC 7331" << "Peg";
    QTest::newRow("nothing") << "xyzzy" << 1 << "" << "" << "";
}

void TestCommandLine::findObjects()
{
    QFETCH(QString, text);
    QFETCH(int, exitCode);
    QFETCH(QString, first);
    QFETCH(QString, label);
    QFETCH(QString, constellation);
    ProgramFolder folder(almanac());
    const Output o = printQuietly(folder, {"--find", text}, japan);
    QCOMPARE(o.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(QString::fromUtf8(o.err).contains("天体が見つかりません: " + text), o.err.constData());
        return;
    }
    QVERIFY(o.lines().size() <= 50);
    const QStringList fields = o.lines().value(0).split('\t');
    QCOMPARE(fields.value(0), first);
    QCOMPARE(fields.size(), 6);
    const Output j = printQuietly(folder, {"--find", text, "--json"}, japan);
    const QJsonArray all = QJsonDocument::fromJson(j.out).array();
    QCOMPARE(all.size(), o.lines().size());
    const QJsonObject top = all.first().toObject();
    QCOMPARE(top.value("label").toString(), label);
    // The Japanese name is what the list shows before the label, else null.
    const QString nameJa = first == label ? QString() : first.section("  ", 0, 0);
    QCOMPARE(top.value("name_ja").isNull(), nameJa.isEmpty());
    QCOMPARE(top.value("name_ja").toString(), nameJa);
    QCOMPARE(top.value("constellation").toString(), constellation);
    QCOMPARE(top.value("constellation").isNull(), constellation.isEmpty());
    // The text's last field is the constellation's Japanese name.
    QCOMPARE(fields.value(5).isEmpty(), constellation.isEmpty());
    // The place, in both: a catalogue place, or for the Moon and the planets where they
    // are now, as --print finds them.
    QCOMPARE(fields.value(3), top.value("ra").toString());
    QCOMPARE(fields.value(4), top.value("dec").toString());
    QVERIFY2(!fields.value(3).isEmpty() && !fields.value(4).isEmpty(), qPrintable(o.lines().value(0)));
    if (top.value("moving").toBool()) {
        const Output p = printQuietly(folder, {"--print", "--json", "--object", top.value("name").toString()}, japan);
        const QJsonObject now = QJsonDocument::fromJson(p.out).object();
        QVERIFY2(std::abs(top.value("ra_hours").toDouble() - now.value("ra_apparent_hours").toDouble()) * 54000.0 < 1.0,
                 p.out.constData());
        QVERIFY2(std::abs(top.value("dec_deg").toDouble() - now.value("dec_apparent_deg").toDouble()) * 3600.0 < 1.0,
                 p.out.constData());
    }
    // An empty text would list anything: it is refused.
    const Output empty = printQuietly(folder, {"--find", ""}, japan);
    QCOMPARE(empty.exitCode, 2);
}

void TestCommandLine::objectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("object");  // JSON "object" when found
    QTest::addColumn<QStringList>("near"); // on standard error when not
    QTest::newRow("exact") << "M42" << 0 << "M42 Orion Nebula" << QStringList();
    QTest::newRow("another name") << "orion nebula" << 0 << "M42 Orion Nebula" << QStringList();
    QTest::newRow("Japanese name") << "ベガ" << 0 << "Vega (α Lyr)" << QStringList();
    QTest::newRow("traditional Japanese name") << "北極星" << 0 << "Polaris (α UMi)" << QStringList();
    QTest::newRow("Bayer letter after the constellation") << "こと座α" << 0 << "Vega (α Lyr)" << QStringList();
    QTest::newRow("the Moon") << "つき" << 0 << "月" << QStringList();
    QTest::newRow("the start of one name") << "sunflower" << 0 << "M63 Sunflower Galaxy" << QStringList();
    QTest::newRow("the Sun") << "sun" << 1 << "" << QStringList{"ひまわり銀河  M63 Sunflower Galaxy"};
    QTest::newRow("a digit") << "1" << 1 << "" << QStringList();
    QTest::newRow("the start of two names") << "polar" << 1 << ""
                                            << QStringList{"北極星  Polaris (α UMi)", "はちぶんぎ座σ星  Polaris Australis (σ Oct)"};
    QTest::newRow("a slip") << "Vegs" << 1 << "" << QStringList{"ベガ  Vega (α Lyr)"};
    QTest::newRow("inside a name only") << "lyr" << 1 << "" << QStringList{"ベガ  Vega (α Lyr)"};
}

// --object takes a name exactly, or the start of one object's name alone; anything
// else is refused with the objects it may have meant.
void TestCommandLine::objectNames()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, object);
    QFETCH(QStringList, near);
    ProgramFolder folder(almanac());
    const Output o = printQuietly(folder, {"--print", "--json", "--at", "2026-12-16 21:00", "--object", name}, japan);
    QVERIFY2(o.exitCode == exitCode, o.err.constData());
    const QString err = QString::fromUtf8(o.err);
    if (exitCode == 0) {
        QCOMPARE(QJsonDocument::fromJson(o.out).object().value("object").toString(), object);
        return;
    }
    QVERIFY2(err.contains("天体が見つかりません: " + name), o.err.constData());
    QVERIFY2(o.out.isEmpty(), o.out.constData());
    for (const QString &n : near)
        QVERIFY2(err.contains("\n  " + n + "\n") || err.endsWith("\n  " + n + "\n"), o.err.constData());
    QVERIFY2(err.count("\n  ") <= 5, o.err.constData());
}

void TestCommandLine::polar_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QStringList>("lines");

    // Worked apart from the program with ERFA (eraAtci13 less eraEo06a, eraGst06a).
    // Greenwich at 0h UT on 1 January 2025: sidereal time 6h 43m 35.9s, Polaris at
    // 3h 05m 05.5s, H = 3h 38m 30.4s; inverted 6 - H/2 = 4:10.8, upright 10:10.8.
    QTest::newRow("Polaris from Greenwich, sidereal time from the date")
        << almanac("[Option]\nLst0FromDate=1\n[Point]\nLongitude=0\nLatitude=51.48\n") << greenwich
        << "2025-01-01 00:00"
        << QStringList{"星: 北極星 (α UMi)", "時角: 03h 38m 30s", "極からの距離: 37.6′", "時計の位置（倒立）: 04:11",
                       "時計の位置（正立）: 10:11"};
    // The almanac's LST(0) row as typed: 3h 43m 04.3s at 21:00 in Japan, less Polaris'
    // 3h 08m 54.9s of that date.
    QTest::newRow("Polaris, LST(0) as typed, in Japan")
        << almanac() << japan << "2026-12-16 21:00"
        << QStringList{"星: 北極星 (α UMi)", "時角: 00h 34m 09s", "極からの距離: 37.2′", "時計の位置（倒立）: 05:43",
                       "時計の位置（正立）: 11:43"};
    // South of the equator σ Octantis, going round the other way: 6 + H/2 and H/2.
    QTest::newRow("σ Oct from Sydney")
        << almanac("[Option]\nLst0FromDate=1\n[Point]\nLongitude=151.21\nLatitude=-33.87\n") << greenwich
        << "2025-06-01 12:00"
        << QStringList{"星: はちぶんぎ座σ星 (σ Oct)", "時角: 17h 15m 45s", "極からの距離: 69.3′",
                       "時計の位置（倒立）: 02:38", "時計の位置（正立）: 08:38"};
}

void TestCommandLine::polar()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QString, at);
    QFETCH(QStringList, lines);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, {"--polar", "--at", at}, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QCOMPARE(o.errBesidesNote(), QByteArray());
    // These lines and no others, in this order.
    QCOMPARE(o.lines(), lines);
}

void TestCommandLine::polarJson()
{
    ProgramFolder folder(almanac());
    const QString at = "2026-12-16 21:00";
    const Output text = printQuietly(folder, {"--polar", "--at", at}, japan);
    const Output o = printQuietly(folder, {"--polar", "--json", "--at", at}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QJsonParseError error;
    const QJsonObject j = QJsonDocument::fromJson(o.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(j.keys(), (QStringList{"clock_inverted", "clock_inverted_hours", "clock_upright", "clock_upright_hours",
                                    "dec_deg", "distance_arcmin", "ha", "ha_hours", "lst0_drift_s", "lst0_error_s",
                                    "lst_hours", "ra_hours", "star"}));
    // The texts are those of the text output, the numbers those behind them.
    const QList<std::pair<QString, QString>> shown{{"star", "星"},
                                                   {"ha", "時角"},
                                                   {"clock_inverted", "時計の位置（倒立）"},
                                                   {"clock_upright", "時計の位置（正立）"}};
    for (const auto &[key, label] : shown)
        QCOMPARE(j.value(key).toString(), text.value(label));
    QCOMPARE(QString::number(j.value("distance_arcmin").toDouble(), 'f', 1) + "′", text.value("極からの距離"));
    const double ha = j.value("ha_hours").toDouble();
    QVERIFY2(std::abs(ha - (34 / 60.0 + 9.40 / 3600)) < 0.1 / 3600, qPrintable(o.out));
    QVERIFY2(std::abs(j.value("clock_inverted_hours").toDouble() - (6 - ha / 2)) < 1e-9, qPrintable(o.out));
    QVERIFY2(std::abs(j.value("clock_upright_hours").toDouble() - (12 - ha / 2)) < 1e-9, qPrintable(o.out));
    // The star's apparent place and the sidereal time, as --print has them for it, and
    // the hour angle between them.
    const Output p = printQuietly(folder, {"--print", "--json", "--at", at, "--object", "Polaris"}, japan);
    const QJsonObject printed = QJsonDocument::fromJson(p.out).object();
    for (const auto &[ours, theirs] : {std::pair{"ra_hours", "ra_apparent_hours"}, std::pair{"dec_deg", "dec_apparent_deg"},
                                       std::pair{"lst_hours", "lst_hours"}})
        QVERIFY2(std::abs(j.value(ours).toDouble() - printed.value(theirs).toDouble(99)) < 1e-9,
                 qPrintable(QString("%1: %2, --print's %3: %4").arg(ours).arg(j.value(ours).toDouble()).arg(theirs).arg(printed.value(theirs).toDouble())));
    const double apart = std::remainder(j.value("lst_hours").toDouble() - j.value("ra_hours").toDouble() - ha, 24.0);
    QVERIFY2(std::abs(apart) * 3600 < 0.01, qPrintable(o.out));
}

void TestCommandLine::polarWindowAgrees_data()
{
    // This brings the three columns as well as the rows, so the rows added below have to give the
    // same three values in the same order.
    windowAgrees_data();
    const QDateTime sydney(QDate(2025, 6, 1), QTime(22, 0, 7), QTimeZone(10 * 3600));
    QTest::newRow("σ Oct from Sydney, from the date")
        << almanac("[Option]\nLst0FromDate=1\n[Point]\nLongitude=151.21\nLatitude=-33.87\n") << "AEST-10"
        << sydney;
    // The kept view decides how the window opens. The command prints both clock positions either
    // way, so its output does not depend on it.
    QTest::newRow("upright view kept") << almanac("[Polar]\nView=1\n") << japan
                                       << QDateTime(QDate(2026, 12, 16), QTime(21, 0), QTimeZone(9 * 3600));
}

void TestCommandLine::polarWindowAgrees()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QDateTime, wallClock);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, {"--polar", "--at", wallClock.toString("yyyy-MM-dd HH:mm:ss")}, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());

    // The window over the same folder, zone and instant; both views.
    QList<std::pair<QString, QString>> shown;
    bool upright = false;
    {
        const WindowOver w(folder, tz, wallClock);
        w->OpenPolarWindow();
        QVERIFY(RYX->polarWindow());
        upright = RYX->polarWindow()->R_Upright->isChecked();
        const QString clock = RYX->polarWindow()->L_PolarClock->text();
        (upright ? RYX->polarWindow()->R_Inverted : RYX->polarWindow()->R_Upright)->click();
        shown = {{"星", RYX->polarWindow()->L_PolarStar->text()},
                 {"時角", RYX->polarWindow()->L_PolarHA->text()},
                 {"極からの距離", RYX->polarWindow()->L_PolarDist->text()},
                 {upright ? "時計の位置（正立）" : "時計の位置（倒立）", clock},
                 {upright ? "時計の位置（倒立）" : "時計の位置（正立）", RYX->polarWindow()->L_PolarClock->text()}};
    }
    QCOMPARE(upright, settingsText.contains("View=1"));
    const QStringList apart = disagreements(o, shown);
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join('\n')));
}

namespace {

// Settings for the night: the LST from the date (a typed LST(0) row belongs to one
// date), a point, and the options.
QString nightSettings(const QString &point, const QString &more = {})
{
    // The point's keys and the further ones each follow their header directly, so both have to be
    // whole lines that end with a line feed. Here the further text is keys of [Option], not
    // sections as in settings().
    return settings("00 00 00", "05 35 17 sec", "-05 23",
                    "[Point]\n" + point + "[Option]\nLst0FromDate=1\n" + more + "[Data]\nMemo=M42\n");
}
const QString tokyoPoint = "Longitude=139.77\nLatitude=35.68\n";
const QString tromsoPoint = "Longitude=18.94\nLatitude=69.65\n";
const QString norway = "CET-1CEST,M3.5.0,M10.5.0/3";

// The order is that of the events through a night, and nightJson() relies on it when it checks
// that the times rise from one key to the next.
const QStringList sunKeys{"sun_set",           "civil_dusk",    "nautical_dusk", "astronomical_dusk",
                          "astronomical_dawn", "nautical_dawn", "civil_dawn",    "sun_rise"};

// The offset in the text is taken into account, so times can be compared as instants.
qint64 msOf(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

void TestCommandLine::nightJson_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sunSet");    // "": null
    QTest::addColumn<QString>("rise");      // "": null
    QTest::addColumn<bool>("circumpolar");
    QTest::addColumn<bool>("neverRises");
    QTest::addColumn<QString>("sun");    // why the Sun's events are null: "up", "down", or "" (they are not)
    QTest::addColumn<QString>("object"); // "": null
    QTest::addColumn<QString>("lst0Source");
    // M42 from Tokyo on a December night: the times the Swiss Ephemeris and the core
    // tests stand behind, here as the command line writes them.
    const QString tokyo = nightSettings(tokyoPoint, "J2000=1\n");
    QTest::newRow("a date alone: that evening's night")
        << tokyo << japan << QStringList{"--at", "2026-12-16"} << "2026-12-16T16:29:00+09:00"
        << "2026-12-16T17:50:09+09:00" << false << false << "" << "" << "date";
    QTest::newRow("before noon: the night in progress")
        << tokyo << japan << QStringList{"--at", "2026-12-17 03:00"} << "2026-12-16T16:29:00+09:00"
        << "2026-12-16T17:50:09+09:00" << false << false << "" << "" << "date";
    QTest::newRow("at noon: the night ahead")
        << tokyo << japan << QStringList{"--at", "2026-12-17 12:00"} << "2026-12-17T16:29:21+09:00"
        << "2026-12-17T17:46:13+09:00" << false << false << "" << "" << "date";
    QTest::newRow("Polaris from Tokyo: circumpolar")
        << tokyo << japan << QStringList{"--at", "2026-12-16", "--object", "Polaris"} << "2026-12-16T16:29:00+09:00"
        << "" << true << false << "" << "Polaris (α UMi)" << "date";
    QTest::newRow("Tromsø at midsummer: no sunset, Fomalhaut never rises")
        << nightSettings(tromsoPoint) << norway << QStringList{"--at", "2026-06-21", "--object", "Fomalhaut"} << ""
        << "" << false << true << "up" << "Fomalhaut (α PsA)" << "date";
    QTest::newRow("Tromsø at midwinter: no sunrise, Polaris up all night")
        << nightSettings(tromsoPoint) << norway << QStringList{"--at", "2026-12-21", "--object", "Polaris"} << ""
        << "" << true << false << "down" << "Polaris (α UMi)" << "date";
    // The almanac's row belongs to another point: the whole night is an hour off.
    QTest::newRow("a typed LST(0) row")
        << settings("06 40 50", "05 35 17 sec", "-05 23", "[Point]\n" + tokyoPoint + "[Option]\nJ2000=1\n") << japan << QStringList{"--at", "2026-12-16"}
                                        << "2026-12-16T15:27:06+09:00" << "2026-12-16T16:48:26+09:00" << false
                                        << false << "" << "" << "typed";
}

void TestCommandLine::nightJson()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QStringList, args);
    QFETCH(QString, sunSet);
    QFETCH(QString, rise);
    QFETCH(bool, circumpolar);
    QFETCH(bool, neverRises);
    QFETCH(QString, sun);
    QFETCH(QString, object);
    QFETCH(QString, lst0Source);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, QStringList{"--night", "--json"} + args, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QCOMPARE(o.errBesidesNote(), QByteArray());
    QJsonParseError error;
    const QJsonObject j = QJsonDocument::fromJson(o.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    QStringList keys = sunKeys + QStringList{"sun",         "rise",             "rise_azimuth_deg", "transit",
                                             "transit_utc", "transit_altitude_deg", "set",          "set_azimuth_deg",
                                             "circumpolar", "never_rises",      "moon_rise",        "moon_set",
                                             "moon_illumination", "object",     "lst0_source"};
    // The typed row's error, as --print gives it; nothing to check with the date.
    if (lst0Source != "date")
        keys << "lst0_error_s" << "lst0_drift_s";
    keys.sort();
    QCOMPARE(j.keys(), keys);
    QCOMPARE(j.value("sun_set").toString(), sunSet);
    QVERIFY2(j.value("sun_set").isNull() == sunSet.isEmpty(), qPrintable(o.out));
    QCOMPARE(j.value("rise").toString(), rise);
    QVERIFY2(j.value("rise").isNull() == rise.isEmpty(), qPrintable(o.out));
    // The same things as --print says them.
    QCOMPARE(j.value("sun").toString(), sun);
    QVERIFY2(j.value("sun").isNull() == sun.isEmpty(), qPrintable(o.out));
    if (!sun.isEmpty())
        QVERIFY2(j.value("sun_set").isNull() && j.value("sun_rise").isNull(), qPrintable(o.out));
    QCOMPARE(j.value("object").toString(), object);
    QVERIFY2(j.value("object").isNull() == object.isEmpty(), qPrintable(o.out));
    QCOMPARE(j.value("lst0_source").toString(), lst0Source);
    QCOMPARE(QDateTime::fromString(j.value("transit_utc").toString(), Qt::ISODate), QDateTime::fromString(j.value("transit").toString(), Qt::ISODate));
    QVERIFY2(j.value("transit_utc").toString().endsWith('Z'), qPrintable(o.out));
    // --print at the night's noon, where a date alone puts --night.
    QStringList printArgs = args;
    if (printArgs[1].size() == 10)
        printArgs[1] += " 12:00";
    const Output p = printQuietly(folder, QStringList{"--print", "--json"} + printArgs, tz);
    QVERIFY2(p.exitCode == 0, p.err.constData());
    const QJsonObject printed = QJsonDocument::fromJson(p.out).object();
    for (const char *key : {"object", "lst0_source", "lst0_error_s", "lst0_drift_s"})
        QVERIFY2(printed.value(key) == j.value(key), qPrintable(QString("%1: --night %2, --print %3").arg(key, o.out, p.out)));
    QCOMPARE(j.value("rise_azimuth_deg").isNull(), rise.isEmpty());
    QCOMPARE(j.value("circumpolar").toBool(), circumpolar);
    QCOMPARE(j.value("never_rises").toBool(), neverRises);

    // The Sun's events that happen come in their order through the night, each an ISO
    // time with the offset.
    qint64 last = 0;
    const int month = args[1].mid(5, 2).toInt();
    const QString offset = tz == japan ? "+09:00" : month >= 4 && month <= 10 ? "+02:00" : "+01:00";
    for (const QString &key : sunKeys) {
        const QJsonValue v = j.value(key);
        if (v.isNull())
            continue;
        QVERIFY2(v.toString().endsWith(offset), qPrintable(key + ": " + v.toString()));
        QVERIFY2(msOf(v) > last, qPrintable(key + " out of order: " + o.out));
        last = msOf(v);
    }
    // The transit lies between the rise and the set of a December night, at the
    // altitude the latitude and declination give.
    if (!rise.isEmpty()) {
        QVERIFY2(msOf(j.value("rise")) < msOf(j.value("transit")) && msOf(j.value("transit")) < msOf(j.value("set")),
                 qPrintable(o.out));
        QVERIFY2(std::abs(j.value("transit_altitude_deg").toDouble() - (90 - 35.68 - 5.38)) < 0.2, qPrintable(o.out));
        QVERIFY2(j.value("rise_azimuth_deg").toDouble() > 270 && j.value("set_azimuth_deg").toDouble() < 90,
                 qPrintable(o.out));
    }
    const double illuminated = j.value("moon_illumination").toDouble(-1);
    QVERIFY2(illuminated >= 0 && illuminated <= 1, qPrintable(o.out));
}

void TestCommandLine::nightText_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // This is the night of the JSON test, so the sunset and the rise must be the same instants in
    // the other notation. The object's name is the memo of the file.
    QTest::newRow("M42 from Tokyo")
        << nightSettings(tokyoPoint, "J2000=1\n") << japan << QStringList{"--at", "2026-12-16", "m42.ini"}
        << QStringList{"夜: 2026/12/16(水) 12：00：00 から 2026/12/17(木) 12：00：00",
                       "日の入り: 2026/12/16(水) 16：29：00", "天体: M42 オリオン大星雲",
                       "出: 2026/12/16(水) 17：50：09  方位角 276.20ﾟ", "月の輝面比: 44%"};
    // An event of the Sun that does not happen reads なし, while a rise or set that an object lacks
    // says why: it never goes down.
    QTest::newRow("Tromsø at midsummer, Polaris")
        << nightSettings(tromsoPoint) << norway << QStringList{"--at", "2026-06-21", "--object", "Polaris"}
        << QStringList{"日の入り: なし", "天文薄明の終わり: なし", "日の出: なし", "天体: Polaris (α UMi)", "出: 沈まない",
                       "入: 沈まない"};
}

void TestCommandLine::nightText()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, QStringList{"--night"} + args, tz);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    for (const QString &line : lines)
        QVERIFY2(o.lines().contains(line), qPrintable(line + " not in:\n" + o.out));
    QStringList labels;
    for (const QString &line : o.lines())
        labels << line.section(": ", 0, 0);
    // The labels stay the same on every night, in this order; what does not happen keeps its line.
    QCOMPARE(labels, (QStringList{"夜", "日の入り", "市民薄明の終わり", "航海薄明の終わり", "天文薄明の終わり",
                                  "天文薄明の始まり", "航海薄明の始まり", "市民薄明の始まり", "日の出", "天体", "出",
                                  "南中", "入", "月の出", "月の入り", "月の輝面比"}));
}

void TestCommandLine::nightTable_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("pastMidnight");
    // With the LST from the date the rows agree with --print all night. A typed LST(0)
    // row belongs to the date asked for: the night counts UT on from that date's 0h,
    // where --print at an instant after midnight takes the row as the next date's.
    QTest::newRow("M42, J2000, refraction, every 30 minutes")
        << nightSettings(tokyoPoint, "J2000=1\nRefraction=1\n") << QStringList{"m42.ini"} << 30 << true;
    // Seven minutes do not divide a day: 1440 / 7 gives 205 whole steps, so the last row stands at
    // 11:55 and not at noon. The 30-minute table does end at noon.
    QTest::newRow("the almanac's rows, every 7 minutes") << almanac() << QStringList() << 7 << false;
}

void TestCommandLine::nightTable()
{
    QFETCH(QString, settingsText);
    QFETCH(QStringList, args);
    QFETCH(int, step);
    QFETCH(bool, pastMidnight);
    ProgramFolder folder(settingsText);
    const Output o = printQuietly(folder, QStringList{"--night", "--at", "2026-12-16", "--table", QString::number(step)} + args,
                                  japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    const QStringList rows = o.lines();
    QCOMPARE(rows.value(0), QString("local_time,hour_angle_h,altitude_deg,azimuth_deg"));
    // From noon to noon inclusive.
    QCOMPARE(rows.size(), 1 + 24 * 60 / step + 1);
    QCOMPARE(rows.value(1).section(',', 0, 0), QString("2026-12-16T12:00:00+09:00"));
    // Each row is what --print gives at that instant.
    const int lastBeforeMidnight = 1 + (12 * 60 - 1) / step;
    // Row i lies i - 1 steps after noon, so the last one before midnight is row 24 at 23:30 for 30
    // minutes and row 103 at 23:54 for 7. Without pastMidnight the final choice falls back to row
    // 1.
    for (const int i : {1, 2, lastBeforeMidnight, pastMidnight ? int(rows.size()) - 1 : 1}) {
        const QStringList f = rows[i].split(',');
        QCOMPARE(f.size(), 4);
        const QDateTime t = QDateTime::fromString(f[0], Qt::ISODate);
        // --at takes a wall clock time without a zone, so the row's time is first put at Japan's
        // offset. The row's own arguments go along, so that both commands work on the same object.
        const Output p = printQuietly(folder, QStringList{"--print", "--json", "--at",
                                                          t.toOffsetFromUtc(9 * 3600).toString("yyyy-MM-dd hh:mm:ss")} + args,
                                      japan);
        const QJsonObject j = QJsonDocument::fromJson(p.out).object();
        const double ha = j.value("ha_hours").toDouble(), alt = j.value("altitude_deg").toDouble(),
                     az = j.value("azimuth_deg").toDouble();
        // 1e-4 hours are 0.36 s of hour angle, and 1e-3 degrees 3.6 arc seconds; the table's
        // values are texts with a limited number of decimals, so they cannot match the JSON more
        // closely than their last digit.
        QVERIFY2(std::abs(f[1].toDouble() - ha) < 1e-4 && std::abs(f[2].toDouble() - alt) < 1e-3
                     && std::abs(f[3].toDouble() - az) < 1e-3,
                 qPrintable(QString("row %1: %2; --print: %3 h, %4°, %5°").arg(i).arg(rows[i]).arg(ha).arg(alt).arg(az)));
    }
}

void TestCommandLine::nightTransitAgreesWithPrint_data()
{
    // Typed rows from Tokyo, LST(0) from the date or typed: the night's transit is where
    // --print finds the object on the meridian, and with the date the instant ERFA
    // gives. A typed LST(0) row is used as typed on every date, as the window does
    // without the automatic step, whatever today's date is.
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<QString>("ra");
    QTest::addColumn<QString>("truth"); // from the date
    const struct {
        const char *ra, *truth;
    } rows[] = {{"05 35 17", "2026-12-16T23:35:04+09:00"},
                {"20 00 00", "2026-12-16T14:01:29+09:00"},
                {"09 00 00", "2026-12-17T02:59:21+09:00"},
                {"12 00 00", "2026-12-17T05:58:51+09:00"}};
    for (const bool fromDate : {true, false})
        for (const auto &row : rows)
            QTest::addRow("%s, RA %s", fromDate ? "from the date" : "typed", row.ra) << fromDate << row.ra << row.truth;
}

void TestCommandLine::nightTransitAgreesWithPrint()
{
    QFETCH(bool, fromDate);
    QFETCH(QString, ra);
    QFETCH(QString, truth);
    const core::TimeRowText almanacRow = core::lst0FieldsForDay(core::daysFromCivil(2026, 12, 16));
    const QString lst0 = QString::fromStdString(almanacRow.hour + " " + almanacRow.minute + " " + almanacRow.third);
    ProgramFolder folder(
        settings(lst0, ra, "-05 23", "[Point]\n" + tokyoPoint + (fromDate ? "[Option]\nLst0FromDate=1\n" : "")));
    const Output night = printQuietly(folder, {"--night", "--json", "--at", "2026-12-16"}, japan);
    QVERIFY2(night.exitCode == 0, night.err.constData());
    const QJsonValue transit = QJsonDocument::fromJson(night.out).object().value("transit");
    QVERIFY2(transit.isString(), night.out.constData());
    if (fromDate)
        QCOMPARE(transit.toString(), truth);
    const QString at = QDateTime::fromString(transit.toString(), Qt::ISODate)
                           .toOffsetFromUtc(9 * 3600)
                           .toString("yyyy-MM-dd hh:mm:ss");
    const Output print = printQuietly(folder, {"--print", "--json", "--at", at}, japan);
    QVERIFY2(print.exitCode == 0, print.err.constData());
    double ha = QJsonDocument::fromJson(print.out).object().value("ha_hours").toDouble(-1);
    if (ha > 12)
        ha -= 24;
    QVERIFY2(std::abs(ha) * 3600 < 1.0, qPrintable(QString("--print at %1: %2 s of hour angle").arg(at).arg(ha * 3600)));
}

void TestCommandLine::seenOnTheHorizonAtRiseAndSet_data()
{
    // With refraction on, an object stands on the horizon at the rise and the set that
    // --night prints: --print gives 0 deg there, within 1'.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("event");
    QTest::newRow("M42 rises") << "M42" << "rise";
    QTest::newRow("M42 sets") << "M42" << "set";
    QTest::newRow("Jupiter rises") << "木星" << "rise";
    QTest::newRow("Canopus, low in the south, sets") << "Canopus" << "set";
}

void TestCommandLine::seenOnTheHorizonAtRiseAndSet()
{
    QFETCH(QString, object);
    QFETCH(QString, event);
    ProgramFolder folder(nightSettings(tokyoPoint));
    const QStringList options{"--refraction", "--object", object};
    const Output night = printQuietly(folder, QStringList{"--night", "--json", "--at", "2026-12-16"} + options, japan);
    QVERIFY2(night.exitCode == 0, night.err.constData());
    const QJsonValue at = QJsonDocument::fromJson(night.out).object().value(event);
    QVERIFY2(at.isString(), night.out.constData());
    const QString local = QDateTime::fromString(at.toString(), Qt::ISODate).toOffsetFromUtc(9 * 3600).toString("yyyy-MM-dd hh:mm:ss");
    const Output print = printQuietly(folder, QStringList{"--print", "--json", "--at", local} + options, japan);
    QVERIFY2(print.exitCode == 0, print.err.constData());
    const double altitude = QJsonDocument::fromJson(print.out).object().value("altitude_deg").toDouble(99);
    QVERIFY2(std::abs(altitude) * 60 < 1.0, qPrintable(QString("%1 at %2: seen at %3'").arg(event, local).arg(altitude * 60, 0, 'f', 2)));
}

void TestCommandLine::zonesAndRanges_data()
{
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // the night's first line, or a part of the error
    // Samoa moved across the date line and skipped 30 December 2011: the night of the
    // 29th runs to the next noon there is, and the skipped date is named as such.
    QTest::newRow("the night before a skipped date")
        << "Pacific/Apia" << QStringList{"--night", "--at", "2011-12-29"} << 0
        << "夜: 2011/12/29(木) 12：00：00 から 2011/12/31(土) 12：00：00";
    QTest::newRow("a skipped date") << "Pacific/Apia" << QStringList{"--print", "--at", "2011-12-30 21:00"} << 2
                                    << "\"2011-12-30\" はこのタイムゾーンにはありません";
    QTest::newRow("Kwajalein's skipped date")
        << "Pacific/Kwajalein" << QStringList{"--night", "--at", "1993-08-21"} << 2 << "このタイムゾーンにはありません";
    // The first and the last nights of the calendar are whole nights, noon to noon.
    QTest::newRow("the last night") << japan << QStringList{"--night", "--at", "9999-12-31"} << 0
                                    << "夜: 9999/12/31(金) 12：00：00 から 10000/01/01(土) 12：00：00";
    QTest::newRow("the first morning") << japan << QStringList{"--night", "--at", "0001-01-01 11:00"} << 0
                                       << "夜: 0000/12/31(日) 12：00：00 から 0001/01/01(月) 12：00：00";
}

void TestCommandLine::zonesAndRanges()
{
    QFETCH(QString, tz);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    ProgramFolder folder(nightSettings(tokyoPoint));
    const Output o = printQuietly(folder, args, tz);
    QVERIFY2(o.exitCode == exitCode, qPrintable(QString("exit %1, stderr: %2").arg(o.exitCode).arg(o.err)));
    if (exitCode == 0)
        QVERIFY2(o.lines().value(0) == said, qPrintable(o.out));
    else
        QVERIFY2(QString::fromUtf8(o.err).contains(said), o.err.constData());
}

void TestCommandLine::localMeanTime()
{
    // Berlin kept local mean time, 53 min 28 s east, until 1893: every stamp names the
    // same instant as its UTC twin.
    ProgramFolder folder(nightSettings(tokyoPoint));
    const Output o = printQuietly(folder, {"--print", "--json", "--at", "1890-01-01 21:00"}, "Europe/Berlin");
    QVERIFY2(o.exitCode == 0, o.err.constData());
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    const QString transit = j.value("transit").toString();
    QVERIFY2(transit.endsWith("+00:53:28"), qPrintable(transit));
    const QDateTime local = QDateTime::fromString(transit.left(19), Qt::ISODate);
    const QDateTime utc = QDateTime::fromString(j.value("transit_utc").toString(), Qt::ISODate);
    QCOMPARE(local.toSecsSinceEpoch() - utc.toSecsSinceEpoch() + utc.offsetFromUtc(), qint64(53 * 60 + 28));
}

void TestCommandLine::moonRisesOnce()
{
    // The Moon as the object rises and sets on the Moon's own horizon.
    ProgramFolder folder(nightSettings(tokyoPoint));
    const Output o = printQuietly(folder, {"--night", "--json", "--at", "2026-12-20", "--object", "月"}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    QVERIFY2(j.value("rise").isString() || j.value("set").isString(), o.out.constData());
    QCOMPARE(j.value("rise"), j.value("moon_rise"));
    QCOMPARE(j.value("set"), j.value("moon_set"));
}

void TestCommandLine::lst0Checks_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("warning"); // a part of the line on standard error; "": none
    QTest::addColumn<double>("error");    // lst0_error_s; NaN: no such key
    QTest::addColumn<double>("drift");    // lst0_drift_s
    const core::TimeRowText day = core::lst0FieldsForDay(core::daysFromCivil(2026, 12, 16));
    const QString right = QString::fromStdString(day.hour + " " + day.minute + " " + day.third);
    const QString at = "2026-12-16 21:00";
    const double none = std::nan("");
    // Out of the box the row is 00h00.00m: hours off, and said so in every mode.
    const double dayValue = core::apparentSiderealTimeAt0hUT(2026, 12, 16) * 86400.0;
    for (const char *mode : {"--print", "--polar", "--night"})
        QTest::addRow("the default row, %s", mode)
            << settings("00 00 00", "05 35 17", "-05 23") << QStringList{mode, "--at", at} << "この日の値と 5h38m 違います"
            << -dayValue << 0.0;
    // A slip in the hundredths: half a minute off.
    const QString slip = right.left(6) + QString::number((std::stoi(day.third) + 50) % 100).rightJustified(2, '0');
    QTest::newRow("a slip in the hundredths") << settings(slip, "05 35 17", "-05 23") << QStringList{"--print", "--at", at}
                                              << "この日の値と 30s 違います" << std::nan("") << 0.0;
    QTest::newRow("the day's own row") << settings(right, "05 35 17", "-05 23") << QStringList{"--print", "--at", at}
                                       << "" << 0.0 << 0.0;
    QTest::newRow("from the date: nothing to check")
        << nightSettings(tokyoPoint) << QStringList{"--print", "--at", at} << "" << none << none;
}

void TestCommandLine::lst0Checks()
{
    QFETCH(QString, settingsText);
    QFETCH(QStringList, args);
    QFETCH(QString, warning);
    QFETCH(double, error);
    QFETCH(double, drift);
    ProgramFolder folder(settingsText);
    const Output text = printQuietly(folder, args, japan);
    QVERIFY2(text.exitCode == 0, text.err.constData());
    const bool warned = text.err.contains("LST(0) の入力値はこの日の値と");
    QVERIFY2(warned == !warning.isEmpty() && QString::fromUtf8(text.err).contains(warning), text.err.constData());
    const Output o = printQuietly(folder, args + QStringList{"--json"}, japan);
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    if (std::isnan(drift)) {
        QVERIFY2(!j.contains("lst0_error_s") && !j.contains("lst0_drift_s"), o.out.constData());
        return;
    }
    // The typed row less the day's true value, which the warning shows too.
    const double e = j.value("lst0_error_s").toDouble(1e9);
    QVERIFY2(std::isnan(error) ? std::abs(e) > 5 : std::abs(e - error) < 1.0,
             qPrintable(QString("lst0_error_s %1").arg(e)));
    QCOMPARE(j.value("lst0_drift_s").toDouble(-1), drift);
}

void TestCommandLine::lst0SteppedFarFromToday()
{
    // A row stepped on for more than three days is off by the step's own error, 0.445 s
    // a day: said on standard error, with its figure in the JSON.
    QString text = almanac();
    text.replace("[LST(0)]\n", "[LST(0)]\nAuto=1\n");
    ProgramFolder folder(text);
    const QDate today = QDate::currentDate();
    const QString at = today.addDays(400).toString("yyyy-MM-dd") + " 21:00";
    const Output o = printQuietly(folder, {"--print", "--json", "--at", at}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QVERIFY2(o.err.contains("日分の自動更新で約") && o.err.contains("Lst0FromDate"), o.err.constData());
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    QCOMPARE(j.value("lst0_source").toString(), QString("stepped"));
    const double drift = j.value("lst0_drift_s").toDouble();
    // 400 days, give or take the date changing while the test runs, in the zone.
    QVERIFY2(drift > 398 * 0.44 && drift < 402 * 0.45, qPrintable(QString::number(drift)));
    // Three days from today: no note.
    const Output near = printQuietly(folder, {"--print", "--at", today.addDays(2).toString("yyyy-MM-dd") + " 21:00"}, japan);
    QVERIFY2(!near.err.contains("日分の自動更新で約"), near.err.constData());
}

void TestCommandLine::lst0DriftCountsTheCutHundredths()
{
    // Each step reads the row's hundredths as whole seconds and writes them back cut:
    // 06h40.07m is read as 06h40m04s, stepped to 06h44m01s, written 06h44.01m and read
    // as 06h44m00s, a second lost. The drift and its note count it.
    QString text = settings("06 40 07", "05 35 17", "-05 23");
    text.replace("[LST(0)]\n", "[LST(0)]\nAuto=1\n");
    ProgramFolder folder(text);
    const QDate today = QDateTime::currentDateTimeUtc().toOffsetFromUtc(9 * 3600).date();
    const Output o = printQuietly(folder, {"--print", "--json", "--at", today.addDays(10).toString("yyyy-MM-dd") + " 21:00"}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    const QJsonObject j = QJsonDocument::fromJson(o.out).object();
    // The stepped row as printed ("07h19.55m"), read as the calculation reads a row.
    const QString row = j.value("lst0").toString();
    const int stepped = row.left(2).toInt() * 3600 + row.mid(3, 2).toInt() * 60 + row.mid(6, 2).toInt() * 60 / 100;
    const int typed = 6 * 3600 + 40 * 60 + 4;
    const double drift = j.value("lst0_drift_s").toDouble(1e9);
    // Ten days, or eleven if the date turned while the test ran.
    bool matched = false;
    for (const int days : {10, 11})
        matched = matched || std::abs(drift - std::remainder(stepped - typed - days * 236.5554, 86400.0)) < 1e-6;
    QVERIFY2(matched, qPrintable(QString("lst0_drift_s %1 for the row %2").arg(drift).arg(row)));
    QVERIFY2(std::abs(drift - 10 * 0.4446) > 0.5 && std::abs(drift - 11 * 0.4446) > 0.5, qPrintable(o.out));
    QVERIFY2(QString::fromUtf8(o.err).contains(QString("約 %1 秒ずれます").arg(std::abs(drift), 0, 'f', 1)), o.err.constData());
}

void TestCommandLine::unreadableZoneIsSaid_data()
{
    QTest::addColumn<QString>("tz");
    QTest::addColumn<bool>("said");
    // Names the C library finds neither as a zone file nor as a rule: it computes in
    // UTC, and says nothing.
    QTest::newRow("garbage") << "garbage" << true;
    QTest::newRow("an empty TZ") << "" << true;
    QTest::newRow("a zone that does not exist") << "Nowhere/Else" << true;
    QTest::newRow("a name too short for a rule") << "A" << true;
    QTest::newRow("a rule") << japan << false;
    QTest::newRow("a rule with its name in brackets") << "<+0530>-5:30" << false;
    // The library reads the hours as scanf reads a number, a second sign and all.
    QTest::newRow("a rule with two signs") << "JST--9" << false;
    QTest::newRow("a zone") << "Europe/Berlin" << false;
    QTest::newRow("a zone after a colon") << ":Asia/Tokyo" << false;
    QTest::newRow("UTC itself") << "UTC" << false;
}

void TestCommandLine::unreadableZoneIsSaid()
{
    QFETCH(QString, tz);
    QFETCH(bool, said);
    ProgramFolder folder(nightSettings(tokyoPoint));
    const QByteArray note = "TZ「" + tz.toUtf8() + "」を読めません。UTC として計算します";
    for (const QStringList &args : {QStringList{"--print", "--json", "--at", "2026-12-16 21:00"},
                                    QStringList{"--night", "--json", "--at", "2026-12-16"}, QStringList{"--polar"}}) {
        const Output o = printQuietly(folder, args, tz);
        QVERIFY2(o.exitCode == 0, o.err.constData());
        // Once, whatever the action computes.
        QVERIFY2(o.err.count(note) == (said ? 1 : 0) && o.err.count("TZ「") == (said ? 1 : 0),
                 qPrintable(args.join(' ') + ": " + o.err));
        if (said && args.contains("--json"))
            QVERIFY2(QJsonDocument::fromJson(o.out).object().value("transit").toString().endsWith("+00:00"), o.out.constData());
    }
}

void TestCommandLine::list_data()
{
    QTest::addColumn<QByteArray>("listText"); // ryxlist.txt; null: none
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outLines"); // whole lines of standard output
    QTest::addColumn<QStringList>("errParts"); // texts in standard error

    const QString at = "2026-12-16 21:00";
    const QString header = "名前\t種類\t等級\t赤経(J2000)\t赤緯(J2000)\t高度\t時角\t出\t南中\t入\t南中高度\t限界まで";
    const QByteArray stars = "# tonight\nSirius\nM42\n";
    QTest::newRow("the list beside ryx.ini")
        << stars << QStringList{"--list", "--at", at} << 0
        << QStringList{"夜: 2026/12/16(水) 12：00：00 から 2026/12/17(木) 12：00：00", header} << QStringList();
    QTest::newRow("a list named, a date alone")
        << QByteArray() << QStringList{"--list", "--at", "2026-12-16", "orion.txt"} << 0 << QStringList{header}
        << QStringList();
    QTest::newRow("lines skipped, by number")
        << QByteArray("M42\nxyzzy\n\nVega\nNGC\n") << QStringList{"--list", "--at", at} << 0 << QStringList{header}
        << QStringList{"ryxlist.txt:2: 読めない行を飛ばしました: xyzzy", "ryxlist.txt:5: 読めない行を飛ばしました: NGC"};
    QTest::newRow("a skipped line of 3 MB, cut")
        << "M42\n" + QByteArray(3'000'000, 'x') + "\nVega\n" << QStringList{"--list", "--at", at} << 0 << QStringList{header}
        << QStringList{"ryxlist.txt:2: 読めない行を飛ばしました: " + QString(199, 'x') + "…\n"};
    QTest::newRow("no object") << QByteArray("# nothing yet\nxyzzy\n") << QStringList{"--list", "--at", at} << 1
                               << QStringList()
                               << QStringList{"ryxlist.txt:2: 読めない行を飛ばしました", "リストに天体がありません"};
    QTest::newRow("no list file") << QByteArray() << QStringList{"--list", "--at", at} << 1 << QStringList()
                                  << QStringList{"ファイルが見つかりません", "ryxlist.txt"};
    QTest::newRow("a folder") << stars << QStringList{"--list", "folder.ini"} << 1 << QStringList()
                              << QStringList{"通常のファイルではありません", "folder.ini"};
    QTest::newRow("with --print") << stars << QStringList{"--list", "--print"} << 2 << QStringList()
                                  << QStringList{"どれか一つだけ"};
    QTest::newRow("takes no object") << stars << QStringList{"--list", "--object", "M42"} << 2 << QStringList()
                                     << QStringList{"--object", "使い方:"};
    QTest::newRow("one list") << stars << QStringList{"--list", "a.txt", "b.txt"} << 2 << QStringList()
                              << QStringList{"指定できるファイルは一つだけです"};
    QTest::newRow("no table") << stars << QStringList{"--list", "--table", "5"} << 2 << QStringList()
                              << QStringList{"--table は --night と一緒に使います"};
    QTest::newRow("no refraction of its own") << stars << QStringList{"--list", "--refraction"} << 2 << QStringList()
                                              << QStringList{"--print か --night と一緒に使います"};
    QTest::newRow("a time that is none") << stars << QStringList{"--list", "--at", "2026-12-16 25:00"} << 2
                                         << QStringList() << QStringList{"--at の日時が正しくありません"};
}

void TestCommandLine::list()
{
    QFETCH(QByteArray, listText);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errParts);
    ProgramFolder folder(nightSettings(tokyoPoint));
    if (!listText.isNull())
        QVERIFY(testfiles::writeBytes(folder.path("ryxlist.txt"), listText));
    QVERIFY(testfiles::writeBytes(folder.path("orion.txt"), "Betelgeuse\nRigel\n"));
    const Output o = printQuietly(folder, args, japan);
    QVERIFY2(o.exitCode == exitCode, qPrintable(QString("exit %1, stderr: %2").arg(o.exitCode).arg(o.err)));
    for (const QString &line : outLines)
        QVERIFY2(o.lines().contains(line), qPrintable(line + " not in:\n" + o.out));
    for (const QString &part : errParts)
        QVERIFY2(QString::fromUtf8(o.err).contains(part), qPrintable(part + " not in:\n" + o.err));
    if (exitCode != 0)
        QCOMPARE(o.out, QByteArray());
    if (errParts.isEmpty())
        QCOMPARE(o.errBesidesNote(), QByteArray());
}

void TestCommandLine::listJson()
{
    ProgramFolder folder(nightSettings(tokyoPoint));
    QVERIFY(testfiles::writeBytes(folder.path("ryxlist.txt"), "Sirius\nAchernar\nM42\nPolaris\n木星\n"));
    const Output o = printQuietly(folder, {"--list", "--json", "--at", "2026-12-16 21:00"}, japan);
    QVERIFY2(o.exitCode == 0, o.err.constData());
    QJsonParseError error;
    const QJsonArray all = QJsonDocument::fromJson(o.out, &error).array();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // In the order of transit from the night's noon; Achernar never rises in Tokyo.
    QStringList order;
    for (const QJsonValue &v : all)
        order << v.toObject().value("name").toString();
    QCOMPARE(order, (QStringList{"Polaris", "M42", "Sirius", "木星", "Achernar"}));
    QStringList keys{"name",          "ra_hours", "dec_deg",     "altitude_deg", "ha_hours",   "rise",
                     "transit",       "set",      "transit_altitude_deg", "never_rises", "circumpolar", "limit_in_s"};
    keys.sort();
    for (const QJsonValue &v : all) {
        const QJsonObject e = v.toObject();
        QCOMPARE(e.keys(), keys);
        for (const char *stamp : {"rise", "transit", "set"})
            QVERIFY2(e.value(stamp).isNull() || e.value(stamp).toString().endsWith("+09:00"), qPrintable(o.out));
    }
    const QJsonObject polaris = all[0].toObject(), m42 = all[1].toObject(), jupiter = all[3].toObject(),
                      achernar = all[4].toObject();
    // Never sets: no rise, no set; on the meridian at 21:09, nine minutes on.
    QVERIFY(polaris.value("circumpolar").toBool() && polaris.value("rise").isNull() && polaris.value("set").isNull());
    QCOMPARE(polaris.value("transit").toString().left(16), QString("2026-12-16T21:09"));
    QVERIFY2(std::abs(polaris.value("limit_in_s").toDouble() - (msOf(polaris.value("transit")) - msOf(QString("2026-12-16T21:00:00+09:00"))) / 1000.0) < 2,
             qPrintable(o.out));
    // M42 at its catalogue place; rise, transit and set as --night has them.
    QVERIFY(std::abs(m42.value("ra_hours").toDouble() - (5 + 35 / 60.0 + 16.5 / 3600)) < 1e-4);
    QCOMPARE(m42.value("rise").toString(), QString("2026-12-16T17:50:09+09:00"));
    QCOMPARE(m42.value("transit").toString(), QString("2026-12-16T23:36:32+09:00"));
    // Below the horizon all night, yet culminating, with no limit tonight.
    QVERIFY(achernar.value("never_rises").toBool() && !achernar.value("circumpolar").toBool());
    QVERIFY(achernar.value("rise").isNull() && !achernar.value("transit").isNull());
    QVERIFY(achernar.value("transit_altitude_deg").toDouble() < 0 && achernar.value("limit_in_s").isNull());
    // Jupiter at its place of the date then, as --print has it.
    const Output p = printQuietly(folder, {"--print", "--json", "--at", "2026-12-16 21:00", "--object", "木星"}, japan);
    const QJsonObject printed = QJsonDocument::fromJson(p.out).object();
    QVERIFY2(std::abs(jupiter.value("ra_hours").toDouble() - printed.value("ra_apparent_hours").toDouble()) < 1e-6
                 && std::abs(jupiter.value("dec_deg").toDouble() - printed.value("dec_apparent_deg").toDouble()) < 1e-5,
             qPrintable(o.out + p.out));

    // With a typed LST(0) row every row says how far the row is off, as --print does.
    ProgramFolder typed(almanac());
    QVERIFY(testfiles::writeBytes(typed.path("ryxlist.txt"), "Sirius\nM42\n"));
    const Output t = printQuietly(typed, {"--list", "--json", "--at", "2026-12-16 21:00"}, japan);
    const Output tp = printQuietly(typed, {"--print", "--json", "--at", "2026-12-16 21:00"}, japan);
    const QJsonObject typedPrint = QJsonDocument::fromJson(tp.out).object();
    QVERIFY2(typedPrint.contains("lst0_error_s") && typedPrint.contains("lst0_drift_s"), tp.out.constData());
    const QJsonArray typedRows = QJsonDocument::fromJson(t.out).array();
    QVERIFY2(typedRows.size() == 2, t.out.constData());
    for (const QJsonValue &v : typedRows)
        for (const char *key : {"lst0_error_s", "lst0_drift_s"})
            QVERIFY2(v.toObject().value(key) == typedPrint.value(key), qPrintable(QString("%1: %2").arg(key, t.out)));
}

void TestCommandLine::listAgreesWithPrintAndTheWindow_data()
{
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QDateTime>("wallClock");
    const QDateTime japan2100(QDate(2026, 12, 16), QTime(21, 0), QTimeZone(9 * 3600));
    QTest::newRow("LST from the date") << nightSettings(tokyoPoint) << japan << japan2100;
    QTest::newRow("refraction, the hour-angle limit")
        << nightSettings(tokyoPoint, "Refraction=1\n[Telescope]\nHaLimit=45\n") << japan << japan2100;
    QTest::newRow("a typed LST(0) row") << almanac("[Point]\nLongitude=139.77\nLatitude=35.68\n") << japan
                                        << japan2100;
    QTest::newRow("summer time") << nightSettings("Longitude=10.75\nLatitude=59.91\n") << europe
                                 << QDateTime(QDate(2026, 7, 1), QTime(23, 30), QTimeZone(2 * 3600));
}

void TestCommandLine::listAgreesWithPrintAndTheWindow()
{
    QFETCH(QString, settingsText);
    QFETCH(QString, tz);
    QFETCH(QDateTime, wallClock);
    ProgramFolder folder(settingsText);
    QVERIFY(testfiles::writeBytes(folder.path("ryxlist.txt"), "M42\nPolaris\n木星\n月\nSirius\nVega\n"));
    const QString at = wallClock.toString("yyyy-MM-dd HH:mm:ss");
    const Output json = printQuietly(folder, {"--list", "--json", "--at", at}, tz);
    const Output text = printQuietly(folder, {"--list", "--at", at}, tz);
    QVERIFY2(json.exitCode == 0 && text.exitCode == 0, json.err.constData());
    const QJsonArray all = QJsonDocument::fromJson(json.out).array();
    const QStringList rows = text.lines().mid(2);
    QCOMPARE(rows.size(), all.size());

    // Each object's altitude and hour angle are what --print gives for it then.
    for (int i = 0; i < all.size(); ++i) {
        const QJsonObject e = all[i].toObject();
        const QString name = e.value("name").toString();
        const Output p = printQuietly(folder, {"--print", "--json", "--at", at, "--object", name}, tz);
        const QJsonObject printed = QJsonDocument::fromJson(p.out).object();
        QVERIFY2(std::abs(e.value("altitude_deg").toDouble() - printed.value("altitude_deg").toDouble()) < 1e-5
                     && std::abs(e.value("ha_hours").toDouble() - printed.value("ha_hours").toDouble()) < 1e-6,
                 qPrintable(name + ": " + QJsonDocument(e).toJson() + p.out));
        const QStringList cells = rows[i].split('\t');
        QCOMPARE(cells.value(5), printed.value("altitude").toString());
        QCOMPARE(cells.value(6), printed.value("ha").toString());
    }

    // The window over the same folder, zone and instant shows the same rows.
    QStringList shown;
    {
        const WindowOver w(folder, tz, wallClock);
        w->OpenListWindow();
        QVERIFY(RYX->listWindow());
        const QAbstractItemModel *m = RYX->listWindow()->T_List->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(row, c).data().toString();
            shown << cells.join('\t');
        }
    }
    QCOMPARE(shown, rows);
}

void TestCommandLine::horizonAgreesWithTheWindow_data()
{
    QTest::addColumn<QString>("kept");     // [Horizon] File of the settings, in the folder
    QTest::addColumn<QStringList>("args"); // and the options of the run
    QTest::addColumn<QString>("horizon");  // the file in force
    QTest::newRow("the settings' horizon") << "garden.hrz" << QStringList() << "garden.hrz";
    QTest::newRow("--horizon for one run, over the settings'")
        << "level.hrz" << QStringList{"--horizon", "garden.hrz"} << "garden.hrz";
    QTest::newRow("--horizon with none kept") << "" << QStringList{"--horizon", "level.hrz"} << "level.hrz";
}

void TestCommandLine::horizonAgreesWithTheWindow()
{
    QFETCH(QString, kept);
    QFETCH(QStringList, args);
    QFETCH(QString, horizon);
    const QString settingsText = nightSettings(tokyoPoint, "J2000=1\n");
    ProgramFolder folder(settingsText);
    QVERIFY(testfiles::writeBytes(folder.path("ryx.ini"),
                                  iniBytes(settingsText + (kept.isEmpty() ? QString() : "[Horizon]\nFile=" + folder.path(kept) + "\n"))));
    QVERIFY(testfiles::writeBytes(folder.path("ryxlist.txt"), "M42\nPolaris\n木星\nVega\n"));
    const QDateTime wallClock(QDate(2026, 12, 16), QTime(21, 0), QTimeZone(9 * 3600));
    const QString at = wallClock.toString("yyyy-MM-dd HH:mm:ss");
    const Output nightJson = printQuietly(folder, QStringList{"--night", "--json", "--at", at} + args, japan);
    const Output nightText = printQuietly(folder, QStringList{"--night", "--at", at} + args, japan);
    const Output print = printQuietly(folder, QStringList{"--print", "--json", "--at", at} + args, japan);
    const Output printText = printQuietly(folder, QStringList{"--print", "--at", at} + args, japan);
    const Output list = printQuietly(folder, QStringList{"--list", "--at", at} + args, japan);
    const Output listJson = printQuietly(folder, QStringList{"--list", "--json", "--at", at} + args, japan);
    for (const Output *o : {&nightJson, &nightText, &print, &printText, &list, &listJson}) {
        QVERIFY2(o->exitCode == 0, o->err.constData());
        QCOMPARE(o->errBesidesNote(), QByteArray());
    }
    const QJsonObject night = QJsonDocument::fromJson(nightJson.out).object();
    const QJsonObject printed = QJsonDocument::fromJson(print.out).object();
    const QJsonArray rows = QJsonDocument::fromJson(listJson.out).array();
    QVERIFY2(night.value("visible").isArray(), nightJson.out.constData());

    // The window over the same folder, with the same horizon in force.
    const WindowOver w(folder, japan, wallClock);
    if (horizon != kept)
        QCOMPARE(w->model().openHorizon(folder.path(horizon)), QString());
    QCOMPARE(w->model().horizonFile(), folder.path(horizon));
    const std::shared_ptr<const core::HorizonProfile> profile = w->model().horizon();
    QVERIFY(profile);

    // The chart's spans are those of --night, to the second of its stamps.
    w->OpenChartWindow();
    const core::Night &n = RYX->chartWindow()->W_Chart->night().night;
    QCOMPARE(RYX->chartWindow()->L_ChartVisible->text(), "見える: " + nightText.value("見える"));
    const QJsonArray spans = night.value("visible").toArray();
    QCOMPARE(spans.size(), qsizetype(n.visible.size()));
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const core::VisibleSpan &v = n.visible[std::size_t(i)];
        QCOMPARE(msOf(spans[i].toObject().value("from")), v.fromUtcMs / 1000 * 1000);
        QCOMPARE(msOf(spans[i].toObject().value("to")), v.toUtcMs / 1000 * 1000);
    }

    // --print's horizon is the main window's calculation's.
    w->B_CalcClick();
    const core::AltAzResult place = w->lastObservation().altAz;
    QCOMPARE(printed.value("horizon_deg").toDouble(), core::horizonAltitudeAt(*profile, place));
    QCOMPARE(printed.value("behind_horizon").toBool(), core::behindHorizon(*profile, place));
    QVERIFY2(printText.value("地平線").startsWith(QString::fromStdString(core::degreeText(core::horizonAltitudeAt(*profile, place)))),
             printText.out.constData());

    // The list's 見える column, in the window and in the text; the spans in the JSON.
    w->OpenListWindow();
    const QAbstractItemModel *m = RYX->listWindow()->T_List->model();
    QCOMPARE(m->headerData(m->columnCount() - 1, Qt::Horizontal).toString(), QString("見える"));
    const QStringList lines = list.lines().mid(2);
    QCOMPARE(list.lines().value(1).section('\t', -1), QString("見える"));
    QCOMPARE(lines.size(), m->rowCount());
    QCOMPARE(rows.size(), m->rowCount());
    for (int row = 0; row < m->rowCount(); ++row) {
        QCOMPARE(m->index(row, m->columnCount() - 1).data().toString(), lines[row].section('\t', -1));
        QVERIFY2(rows[row].toObject().value("visible").isArray(), listJson.out.constData());
    }
    QCOMPARE(rows[0].toObject().value("name").toString(), QString("Vega"));
}

// A horizon file the settings keep that is gone is said, and the run goes on with
// the level horizon: the same output as without one.
void TestCommandLine::horizonOfTheSettingsGone()
{
    const QString settingsText = nightSettings(tokyoPoint, "J2000=1\n");
    ProgramFolder folder(settingsText);
    const QString at = "2026-12-16 21:00";
    const Output level = printQuietly(folder, {"--print", "--json", "--at", at}, japan);
    QVERIFY(testfiles::writeBytes(folder.path("ryxlist.txt"), "M42\n"));
    QVERIFY(testfiles::writeBytes(folder.path("ryx.ini"),
                                  iniBytes(settingsText + "[Horizon]\nFile=" + folder.path("gone.hrz") + "\n")));
    for (const QString &action : {"--print", "--night", "--list"}) {
        const Output o = printQuietly(folder, {action, "--json", "--at", at}, japan);
        QVERIFY2(o.exitCode == 0, o.err.constData());
        QCOMPARE(QString::fromUtf8(o.errBesidesNote()),
                 "ryx: ファイルが見つかりません: " + folder.path("gone.hrz") + "（地平線なしで計算します）\n");
        QVERIFY2(!o.out.contains("visible") && !o.out.contains("horizon_deg"), o.out.constData());
        if (action == "--print")
            QCOMPARE(o.out, level.out);
    }
}

// The windows that some tests build need a QApplication, which this macro creates; the guiless
// main of the clock tests would not do here.
QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
