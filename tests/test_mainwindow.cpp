// The main window as a user meets it: typing, calculating, the clock, the menu,
// the settings file, object files, the recent list and dropped files.
#include <memory>
#include <optional>

#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>

#include "app/ryxMain.h"
#include "dialogs/ryxExp.h"
#include "guitest.h"
#include "testfiles.h"
#include "platform/inifile.h"
#include "core/hourangle.h"
#include "core/sidereal.h"
#include "platform/widgets.h"
#include "storage/settings.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace guitest;

namespace {

// QVERIFY returns from the function it stands in, here this helper: a failed write marks the
// running test as failed, but the test itself goes on with its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(testfiles::writeBytes(path, bytes));
}

using testfiles::readBytes;

// Builds the bytes of an object file. ra and dec are whole key lines that bring their own line
// ends, so one argument can hold several keys: "Hour=11\r\n" and "Mark=0\r\n" with the memo "from
// file" give [RA] Hour=11, [Dec] Mark=0 and [Data] Memo=from file. Without a memo the Memo key is
// still written, with nothing after it.
QByteArray objectFile(const char *ra, const char *dec, const char *memo = "")
{
    return QByteArray("[RA]\r\n") + ra + "[Dec]\r\n" + dec + "[Data]\r\nMemo=" + memo + "\r\n";
}

// Lists the captions from the top of the menu down. The menu holds M_Recent4 above M_Recent0 while
// slot 0 keeps the oldest file, so the result runs from the newest file to the oldest.
// QAction::isVisible() does not need the menu to be open.
QStringList visibleRecentCaptions(TRYX *w)
{
    QStringList captions;
    for (QAction *a : w->M_File->actions())
        if (a->objectName().startsWith("M_Recent") && a->isVisible())
            captions << a->text();
    return captions;
}

} // namespace

// Drives a real main window in a program folder of its own, with a clock that stands still until a
// test moves it. Qt Test calls init() and cleanup() around each test function, and around each row
// of those with data, so a test starts without a settings file in that folder and sets up what it
// needs before it calls create(). A restart of the program is played by resetting m_window and
// calling create() again on the same folder.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithDefaults();
    void textsFitTheirControls();
    void longMemoKeepsTheWindowSize();
    void outsideTextIsPlain_data();
    void outsideTextIsPlain();
    void autoLabelShowsItsUnderline();
    void dataFolderOfAnInstalledProgram();
    void settingsOfAMarkedInstall();
    void typingIsFiltered();
    void calculation_data();
    void calculation();
    void badFieldsAreCleared();
    void enterCalculates();
    void secondsUnit();
    void realTimeMode();
    void lst0AdvanceOnRequest();
    void midnight_data();
    void midnight();
    void daylightSavingUsesStandardTime();
    void dateStepsOnlyForward();
    void zonesWithMinutes_data();
    void zonesWithMinutes();
    void everySecondShownOnce();
    void lst0FromTheDate();
    void lst0FromTheDateInSummer();
    void typedRowAfterTheClockWentBack();
    void missingDesktopPrograms();
    void menuTree();
    void tabOrder();
    void settingsRoundTrip();
    void settingsEdgeCases();
    void closeFailureKeepsWindowOpen();
    void unwritableSettingsMayBeLeft();
    void commandLine_data();
    void commandLine();
    void commandLineAndRecentList_data();
    void commandLineAndRecentList();
    void objectFiles();
    void openAndSaveDialogs();
    void recentFiles();
    void vanishedRecentFile();
    void recentFileThatIsNoFile();
    void droppedFiles();
    void altAzWindowLifecycle();
    void missingDocument();
    void doubleClicksOpenDialogs_data();
    void doubleClicksOpenDialogs();

private:
    TRYX *create(const QStringList &args = {});
    // The name has to be relative: QTemporaryDir::filePath() answers an absolute one with an empty
    // string.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Stays after cleanup() until the next init() replaces it, and that deletes the folder with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so it is destroyed first and a window still open at the end goes
    // before its folder does.
    std::unique_ptr<TRYX> m_window;
};

// When a check in initTestCase() fails, Qt Test runs none of the test functions, so nothing gets
// as far as writing to a wrong home.
void TestMainWindow::initTestCase()
{
    // The tests run with a home of their own, never the user's.
    QCOMPARE(QDir::homePath(), QStringLiteral(RYX_TEST_HOME));
    // Checked apart from the home folder, because XDG_CONFIG_HOME can put the settings elsewhere
    // even when HOME is right.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation).startsWith(RYX_TEST_HOME));
}

// Sets everything a window reads while it is constructed: the program folder, the zone and the
// clock, 21:00 on 15 December 2026 in Japan. Tests that need another moment or zone change it
// afterwards. The hook reports each document as opened without starting a program.
void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    platform::setProgramDirOverride(m_dir->path());
    useJapan();
    setJapanClock(2026, 12, 15, 21, 0, 0);
    platform::setOpenHook([](const QUrl &) { return true; });
}

// The window goes first, so that it spends its whole life under the test's clock and hook. The
// zone is not put back here; the next init() asks for Japan's again.
void TestMainWindow::cleanup()
{
    m_window.reset();
    platform::setFakeClock(std::nullopt);
    platform::setOpenHook({});
}

// The new window is constructed before the assignment destroys the old one, so the two would exist
// together for a moment. Tests that play a restart therefore call m_window.reset() first, which
// also lets go of the old window's hold on its files.
TRYX *TestMainWindow::create(const QStringList &args)
{
    m_window = std::make_unique<TRYX>(args);
    return m_window.get();
}

// No ryx.ini exists in the new folder, so each value here is the program's own default, and the
// date and time are those init() has set.
void TestMainWindow::startsWithDefaults()
{
    TRYX *w = create();
    for (QLineEdit *e : {(QLineEdit *)w->Lst0_Hour, (QLineEdit *)w->Lst0_Min1, (QLineEdit *)w->Lst0_Min2,
                         (QLineEdit *)w->RA_Hour, (QLineEdit *)w->RA_Min1, (QLineEdit *)w->RA_Min2,
                         (QLineEdit *)w->Dec_Deg, (QLineEdit *)w->Dec_Min})
        QCOMPARE(e->text(), QString("00"));
    QVERIFY(w->Dec_Plus->isChecked());
    QVERIFY(!w->Dec_Minus->isChecked());
    QCOMPARE(w->L_longitude->text(), QString("135.15"));
    QCOMPARE(w->L_latitude->text(), QString("34.26"));
    // The data folder falls back to the program's folder when no other is stored and that folder
    // can be written. Both carry a trailing slash, which the next line spells out.
    QCOMPARE(w->DataDir, w->ProgramDir);
    QCOMPARE(w->ProgramDir, m_dir->path() + "/");
    QCOMPARE(w->RecentCount(), 0);
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0"));
    QCOMPARE(w->statusText(), QString("メモ： "));
    QCOMPARE(w->NowDate->text(), QString("2026/12/15(火)"));
    QCOMPARE(w->NowTime->text(), QString("21：00：00"));
    QCOMPARE(w->LST->text(), QString("  h   m   s"));
    QVERIFY(!w->L_Auto->isVisible());
    QCOMPARE(w->B_Calc->text(), QString("計算"));
    QCOMPARE(w->B_Calc->toolTip(), QString("時角を計算します"));
    QVERIFY(!w->M_Sec->isChecked() && !w->M_Lst0->isChecked() && !w->M_Real->isChecked() && !w->M_DD->isChecked()
            && !w->M_Exp->isChecked());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->centralWidget()->size(), QSize(332, 384));
    QCOMPARE(w->SBar->height(), 20);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
}

// Switches on the modes that change captions before it measures: M_Lst0 brings up <Auto>, M_Real
// turns the button to STOP, and one tick replaces the blanks of the result labels with digits.
void TestMainWindow::textsFitTheirControls()
{
    // The substitute faces must not cut any caption the window shows.
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->M_Lst0->trigger();
    w->M_Real->trigger();
    // The tests call the timer's slot themselves instead of waiting for it, so a tick comes
    // exactly when the test wants one, at the time the fake clock shows.
    w->TimerTimer();
    for (QLabel *l : w->centralWidget()->findChildren<QLabel *>()) {
        const int advance = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(advance <= l->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                .arg(l->objectName(), l->text()).arg(advance).arg(l->contentsRect().width())));
    }
    // A button's frame takes part of its width, so a caption has to stay more than 8 px narrower
    // than the button.
    for (QPushButton *b : w->centralWidget()->findChildren<QPushButton *>())
        QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width() - 8);
}

// 600 full-width characters are far wider than the 332 px window, so a status bar that asked for
// room for its whole text would stretch it.
void TestMainWindow::longMemoKeepsTheWindowSize()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QSize size = w->size();
    w->SetMemo(QString(600, QChar(u'星')));
    // A change of size would arrive through the event loop, so the loop gets time to run before
    // the sizes are compared.
    QTest::qWait(50);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->SBar->width(), 332);
}

void TestMainWindow::outsideTextIsPlain_data()
{
    QTest::addColumn<QByteArray>("memo");
    QTest::newRow("markup") << QByteArray("<b>x</b>");
    // Laid out as rich text, this would make the label open the FIFO and wait for ever.
    QTest::newRow("image from a FIFO") << QByteArray("<img src=\"FIFO\">");
}

// Puts hostile-looking markup into the memo through the settings file, then walks the windows and
// dialogs for labels that would interpret it.
void TestMainWindow::outsideTextIsPlain()
{
    QFETCH(QByteArray, memo);
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The word FIFO in the row's data stands for a path that is known only now. The row without
    // that word passes through unchanged.
    memo.replace("FIFO", fifo);
    writeFile(path("ryx.ini"), "[Data]\r\nMemo=" + memo + "\r\n");
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->statusText(), "メモ： " + QString::fromLatin1(memo));
    w->grab(); // lays the window out and paints it
    // Every label of every window shows its text as it stands.
    QStringList notPlain;
    // Collects the offenders instead of failing at the first, so one run names every label that
    // needs its text format set.
    auto check = [&](QWidget *window) {
        for (const QLabel *l : window->findChildren<QLabel *>())
            if (l->textFormat() != Qt::PlainText)
                notPlain << window->objectName() + "." + l->objectName();
    };
    check(w);
    w->OpenFeature(FeatureAltAz);
    check(FrmExp);
    for (void (TRYX::*open)() : {&TRYX::M_PointClick, &TRYX::M_VersionClick, &TRYX::M_MemoClick}) {
        // Armed before the dialog is opened, because the call that opens a modal dialog does not
        // return until the dialog is closed.
        whenModal(check);
        (w->*open)();
    }
    QVERIFY2(notPlain.isEmpty(), qPrintable(notPlain.join(", ")));
}

// Looks for the underline in the painted pixels, since a label's text or font does not prove that
// the line is drawn inside the label and not cut off below it.
void TestMainWindow::autoLabelShowsItsUnderline()
{
    writeFile(path("ryx.ini"), "[LST(0)]\r\nAuto=1\r\n");
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->L_Auto->isVisible());
    // The underline is a dark row near the label's bottom, under most of the text.
    const QImage image = w->L_Auto->grab().toImage();
    int longest = 0;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            // Counts neighbouring dark pixels and starts again at a light one: dark, dark, light,
            // dark counts 1, 2, 0, 1 and leaves a longest run of 2. Letters break a row into short
            // runs, so 30 px in one piece can only come from a line.
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    QVERIFY2(longest >= 30, qPrintable(QStringLiteral("longest dark run %1 px").arg(longest)));
}

// Covers both halves of the choice of data folder: the user's home when the program's folder
// cannot be written, and a stored folder in its place when there is one that exists.
void TestMainWindow::dataFolderOfAnInstalledProgram()
{
    // The program's folder cannot be written, as when it is installed system-wide.
    const QString programDir = path("installed");
    QVERIFY(QDir().mkpath(programDir));
    std::optional<testfiles::TmpfsMount> readOnly;
    // Permission bits do not stop root from writing, so under root the folder has to be a
    // read-only mount. For an ordinary user taking away the write permission is enough.
    if (::geteuid() == 0) {
        // Held in an optional declared outside the branch, so that the mount lasts to the end of
        // the test and is not made at all for an ordinary user.
        readOnly.emplace(programDir, MS_RDONLY, "size=16k");
        if (!readOnly->mounted())
            QSKIP("mounting a tmpfs is not permitted here");
    } else {
        QVERIFY(QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Replaces the folder init() has set, and must come before create(), which works out the data
    // folder.
    platform::setProgramDirOverride(programDir);
    TRYX *w = create();
    QCOMPARE(w->DataDir, QDir::homePath() + "/");
    // A stored folder that exists still counts.
    m_window.reset();
    // The settings of a program in a read-only folder have to live elsewhere, so the test asks the
    // program's own function for the path. Writing there must work although the program's folder
    // refuses it.
    writeFile(storage::settingsFilePath(programDir + "/"),
              "[Data]\r\nPath=" + QFile::encodeName(m_dir->path()) + "\r\n");
    // A stored path is taken as it was written: it has no trailing slash here, unlike the default
    // folder above.
    QCOMPARE(create()->DataDir, m_dir->path());
    m_window.reset();
    // This file lies outside the test's temporary folder and would outlast it. The next test
    // expects the home folder as its data folder, so no stored Path may be left behind for it.
    QFile::remove(storage::settingsFilePath(programDir + "/"));
    // The result is not checked: on the root branch the folder is still a read-only mount, where
    // the call changes nothing.
    QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The presence of ryx.installed makes the difference; its content is empty. The program's folder
// is writable here, so the data folder and the settings path can only have moved because of the
// mark.
void TestMainWindow::settingsOfAMarkedInstall()
{
    // Installed, the program keeps its settings in the user's folder even where it
    // could write its own (root): the installed folder stays as installed.
    writeFile(path("ryx.installed"), "");
    TRYX *w = create();
    QCOMPARE(w->DataDir, QDir::homePath() + "/");
    w->Lst0_Hour->setText("07");
    QVERIFY(w->close());
    m_window.reset();
    // Spelled out here rather than asked of the program, so the test pins the place itself:
    // ryx.ini in Qt's AppConfigLocation.
    const QString userSettings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/ryx.ini";
    QVERIFY(!QFile::exists(path("ryx.ini")));
    QVERIFY2(readBytes(userSettings).startsWith("[LST(0)]\r\nHour=07\r\n"), qPrintable(userSettings));
    // The test home is shared by all tests of the run, so the file has to go, or later windows
    // could start with its values.
    QVERIFY(QFile::remove(userSettings));
}

// Tells three ways into an entry field apart: typed characters are filtered and limited, pasted
// text is limited but not filtered, and text set by the program is neither.
void TestMainWindow::typingIsFiltered()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    platform::Edit *e = w->RA_Hour;
    e->clear();
    e->setFocus();
    QTest::keyClicks(e, "a -+.");
    // keyClicks() sends each character as Latin-1, which has no full-width five, so this key event
    // carries its text explicitly. The filter has to refuse it although Unicode calls it a digit.
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("５"), Qt::NoModifier);
    QTest::keyClicks(e, "1");
    QCOMPARE(e->text(), QString("1"));
    QTest::keyClicks(e, "234");
    QCOMPARE(e->text(), QString("12")); // two characters at most
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QString("1"));

    // Pasted text is not filtered, only cut to the room that is left.
    e->clear();
    QGuiApplication::clipboard()->setText("x5678");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    // Two places were free, so the first two characters of the clipboard go in, the letter
    // included. Whoever reads the field must therefore be ready for text that is no number.
    QCOMPARE(e->text(), QString("x5"));

    // Texts the program sets itself are kept whole.
    e->setText("123");
    QCOMPARE(e->text(), QString("123"));
    e->end(false);
    // The field already holds more than its two characters, so there is no room for a typed digit,
    // and typing must not cut the longer text back either.
    QTest::keyClicks(e, "4");
    QCOMPARE(e->text(), QString("123"));
    // A field that took drops would swallow files dropped over it; refusing them lets the window
    // have them. With the input method off, composed text does not arrive past the key filter.
    QVERIFY(!e->acceptDrops());
    QVERIFY(!e->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestMainWindow::calculation_data()
{
    QTest::addColumn<QStringList>("lst0");
    QTest::addColumn<QStringList>("ra");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QStringList>("results");
    // The third field counts hundredths of a minute. 06h 40.50m is 6h 40m 30s; 21:00 in Japan is
    // 12h UT, which makes 12h 01m 58s sidereal; 135.15° adds 9h 00m 36s. The sum, 27h 43m 04s,
    // shows as 03h 43m 04s. Less the right ascension of 5h 35m 18s it is −1h 52m 14s, shown as 22h
    // 07m 46s, and the last result lies 12 hours from that.
    QTest::newRow("evening") << QStringList{"06", "40", "50"} << QStringList{"05", "35", "30"} << QTime(21, 0)
                             << QStringList{"03h 43m 04s", "22h 07m 46s", "10h 07m 46s"};
    // Shortly after midnight UT is counted as −8h 59m 30s from the clock's own date, not as
    // 15:00:30 of the day before. Times 1.002738 and with the longitude added, that leaves about
    // −22.6 s, or 23h 59m 37s with the fraction cut off. 99 hundredths are 59.4 s, cut to 59 s,
    // which gives the hour angle its 38 s.
    QTest::newRow("after midnight") << QStringList{"00", "00", "00"} << QStringList{"23", "59", "99"}
                                    << QTime(0, 0, 30) << QStringList{"23h 59m 37s", "23h 59m 38s", "11h 59m 38s"};
}

void TestMainWindow::calculation()
{
    QFETCH(QStringList, lst0);
    QFETCH(QStringList, ra);
    QFETCH(QTime, clock);
    QFETCH(QStringList, results);
    TRYX *w = create();
    // The clock is moved after the window exists: a calculation has to read the time at the click,
    // not the time at start-up.
    setJapanClock(2026, 12, 15, clock.hour(), clock.minute(), clock.second());
    w->Lst0_Hour->setText(lst0[0]);
    w->Lst0_Min1->setText(lst0[1]);
    w->Lst0_Min2->setText(lst0[2]);
    w->RA_Hour->setText(ra[0]);
    w->RA_Min1->setText(ra[1]);
    w->RA_Min2->setText(ra[2]);
    // The offset is in seconds and positive to the west, so Japan, nine hours east, has −32400.
    QCOMPARE(w->GetTimeZoneOffset(), -32400);
    w->B_Calc->click();
    QCOMPARE((QStringList{w->LST->text(), w->HA->text(), w->HA_2->text()}), results);
    // The clock has not moved since the click, so asking for the hour angle again must give the
    // very value that was stored.
    QCOMPARE(w->GetHourAngle(), w->HourAngleValue);
}

// An entry out of range is emptied when it is read, not when it is typed, so what is cleared
// depends on which reader has run.
void TestMainWindow::badFieldsAreCleared()
{
    TRYX *w = create();
    w->Lst0_Hour->setText("24");
    w->Lst0_Min1->setText("ab");
    w->Lst0_Min2->setText("-1"); // truncates to 0 s and stays
    w->RA_Min1->setText("60");
    // 90 degrees is already out of range, as 24 is for the hours and 60 for the minutes.
    w->Dec_Deg->setText("90");
    w->B_Calc->click();
    QCOMPARE(w->Lst0_Hour->text(), QString());
    QCOMPARE(w->Lst0_Min1->text(), QString());
    QCOMPARE(w->Lst0_Min2->text(), QString("-1"));
    QCOMPARE(w->RA_Min1->text(), QString());
    QCOMPARE(w->Dec_Deg->text(), QString("90")); // the calculation does not read the declination
    // Reading the declination is what empties its field. The call gives 0 for the bad entry, so
    // the check that the text still stands has to come before it.
    QCOMPARE(w->GetDeclination(), 0.0);
    QCOMPARE(w->Dec_Deg->text(), QString());
}

void TestMainWindow::enterCalculates()
{
    TRYX *w = create();
    w->show();
    // Active and not just exposed: the keyboard focus the key press relies on needs the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Lst0_Min2->setFocus();
    QTest::keyClick(w->Lst0_Min2, Qt::Key_Return);
    QVERIFY(w->LST->text() != QString("  h   m   s"));
}

// Fifty hundredths of a minute are 30 seconds, and 30 seconds are fifty hundredths again, so this
// value survives the change of unit both ways. The captions move along: "." and "m" become "m" and
// "s".
void TestMainWindow::secondsUnit()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->RA_Min2->setText("50");
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier); // Ctrl+S toggles the unit; it does not save
    QVERIFY(w->M_Sec->isChecked());
    QCOMPARE(w->RA_Min2->text(), QString("30"));
    QCOMPARE(w->RA_point->text(), QString("m"));
    QCOMPARE(w->RA_m->text(), QString("s"));
    QVERIFY(!QFile::exists(path("ryx.ini")));
    w->M_Sec->trigger();
    QVERIFY(!w->M_Sec->isChecked());
    QCOMPARE(w->RA_Min2->text(), QString("50"));
    QCOMPARE(w->RA_point->text(), QString("."));
    QCOMPARE(w->RA_m->text(), QString("m"));
    QCOMPARE(w->Lst0_point->text(), QString(".")); // the LST(0) row never changes unit
}

// Switching the mode on only changes the button; results come with the ticks. The same button then
// leaves the mode, so its click must not calculate.
void TestMainWindow::realTimeMode()
{
    TRYX *w = create();
    w->M_Real->trigger();
    QVERIFY(w->M_Real->isChecked());
    QCOMPARE(w->B_Calc->text(), QString("STOP"));
    QCOMPARE(w->B_Calc->toolTip(), QString("リアルタイム計算を中止します"));
    QCOMPARE(w->LST->text(), QString("  h   m   s")); // nothing until the next tick
    w->TimerTimer();
    const QString lst = w->LST->text();
    QVERIFY(lst != QString("  h   m   s"));
    platform::advanceFakeClock(1000);
    w->TimerTimer();
    QVERIFY(w->LST->text() != lst);

    const QString last = w->LST->text();
    platform::advanceFakeClock(5000);
    // Five seconds have passed since the last result. Had the click calculated, the text would
    // differ, so an unchanged text shows that it did not.
    w->B_Calc->click(); // STOP leaves the mode without calculating
    QVERIFY(!w->M_Real->isChecked());
    QCOMPARE(w->B_Calc->text(), QString("計算"));
    QCOMPARE(w->LST->text(), last);
    // Once the mode is off a tick must leave the results alone as well.
    w->TimerTimer();
    QCOMPARE(w->LST->text(), last);
}

// One day's step is 3 min 57 s. 40.01 min is read as 40 min and 0.6 s, cut to 0 s, so the step
// gives 43 min 57 s, written as 43 and 95 hundredths. Answering No leaves the row as typed.
void TestMainWindow::lst0AdvanceOnRequest()
{
    TRYX *w = create();
    w->Lst0_Hour->setText("06");
    w->Lst0_Min1->setText("40");
    w->Lst0_Min2->setText("01");
    QString text, title;
    // The answer has to be arranged before the signal is emitted, because the question box holds
    // up the emit until it is closed.
    answerBox(QMessageBox::No, &text, &title);
    emit w->L_Lst0->doubleClicked();
    QCOMPARE(text, QString("LST(0)を更新しますか？"));
    QCOMPARE(title, QString("RYX"));
    QCOMPARE(w->Lst0_Min1->text(), QString("40"));
    answerBox(QMessageBox::Yes);
    emit w->L_Lst0->doubleClicked();
    QCOMPARE((QStringList{w->Lst0_Hour->text(), w->Lst0_Min1->text(), w->Lst0_Min2->text()}),
             (QStringList{"06", "43", "95"}));
}

// In the first row the tick after midnight still falls in the second 00:00:00. In the second row
// the ticks are at 23:59:59.999 and 00:00:01.001, so a program that waited to see 00:00:00 would
// miss the new day; the change has to be found by comparing dates.
void TestMainWindow::midnight_data()
{
    QTest::addColumn<int>("lastMsBefore"); // last tick before midnight, ms into 23:59:59
    QTest::addColumn<int>("firstMsAfter"); // first tick after midnight, ms after 00:00:00
    QTest::newRow("tick at 00:00:00.400") << 400 << 400;
    QTest::newRow("tick skips 00:00:00") << 999 << 1001;
}

void TestMainWindow::midnight()
{
    QFETCH(int, lastMsBefore);
    QFETCH(int, firstMsAfter);
    setJapanClock(2026, 12, 15, 23, 59, 58, 0);
    TRYX *w = create();
    // Has to exist before the tick that beeps, as it counts beeps from here on.
    BeepCounter beeps;
    w->M_Lst0->trigger();
    // isVisibleTo() asks whether the label would show with its window. This window is not shown,
    // so isVisible() would say no in any case.
    QVERIFY(w->L_Auto->isVisibleTo(w));
    w->Lst0_Hour->setText("23");
    w->Lst0_Min1->setText("58");
    w->Lst0_Min2->setText("50");

    setJapanClock(2026, 12, 15, 23, 59, 59, lastMsBefore);
    w->TimerTimer();
    QCOMPARE(beeps.count, 0);
    QCOMPARE(w->NowDate->text(), QString("2026/12/15(火)"));

    // The rest of the last second plus the time after midnight: 1000 − 999 + 1001 moves the clock
    // by 1002 ms in the second row, and by 1000 ms in the first.
    platform::advanceFakeClock(1000 - lastMsBefore + firstMsAfter);
    w->TimerTimer();
    QCOMPARE(w->NowDate->text(), QString("2026/12/16(水)"));
    QCOMPARE(beeps.count, 1);
    // 23h 58m 30s and 3 min 57 s make 24h 02m 27s. The hours wrap to 00, and 27 s are 45
    // hundredths of a minute.
    QCOMPARE((QStringList{w->Lst0_Hour->text(), w->Lst0_Min1->text(), w->Lst0_Min2->text()}),
             (QStringList{"00", "02", "45"}));

    // A later tick on the same date must neither step the row nor beep again.
    platform::advanceFakeClock(1000);
    w->TimerTimer();
    QCOMPARE(beeps.count, 1);
    QCOMPARE(w->Lst0_Min2->text(), QString("45"));
}

// The longitude keeps its default of 135.15° although the zone is Berlin: the zone settles UT and
// nothing else in the sum.
void TestMainWindow::daylightSavingUsesStandardTime()
{
    // Berlin in summer: the wall clock reads 21:00 CEST, standard time is 20:00 CET,
    // the offset stays the standard one (one hour east), so UT is 19:00.
    qputenv("TZ", "Europe/Berlin");
    platform::setFakeClock(instant(2026, 7, 1, 21, 0, 0, 0, 2 * 3600));
    TRYX *w = create();
    QCOMPARE(w->GetTimeZoneOffset(), -3600);
    QCOMPARE(w->NowTime->text(), QString("21：00：00"));
    w->B_Calc->click();
    // LST = LST(0) 0 + 1.002738 × 19 h + 135.15°/15: 19h 03m 07s + 9h 00m 36s.
    QCOMPARE(w->LST->text(), QString("04h 03m 43s"));

    // In winter the same wall-clock time is standard time already.
    platform::setFakeClock(instant(2026, 1, 15, 21, 0, 0, 0, 1 * 3600));
    // The window is the same one as before, so the offset is worked out anew for the current
    // instant and not kept from start-up. 21:00 is now 20h UT, one hour more than in July.
    QCOMPARE(w->GetTimeZoneOffset(), -3600);
    w->B_Calc->click();
    QCOMPARE(w->LST->text(), QString("05h 03m 53s"));
}

// The row belongs to the latest date it was stepped to. Going back leaves it alone, and coming
// forward again steps it only for dates beyond that one.
void TestMainWindow::dateStepsOnlyForward()
{
    setJapanClock(2026, 12, 15, 23, 59, 59, 500);
    TRYX *w = create();
    BeepCounter beeps;
    w->M_Lst0->trigger();
    w->Lst0_Hour->setText("06");
    w->Lst0_Min1->setText("40");
    w->Lst0_Min2->setText("50");
    // Reads the row as it stands at each call, so one lambda serves all the checks below.
    auto row = [w] { return QStringList{w->Lst0_Hour->text(), w->Lst0_Min1->text(), w->Lst0_Min2->text()}; };

    setJapanClock(2026, 12, 16, 0, 0, 1);
    w->TimerTimer();
    QCOMPARE(row(), (QStringList{"06", "44", "45"}));
    QCOMPARE(beeps.count, 1);

    // The clock is set back over midnight and comes forward again: no second step.
    setJapanClock(2026, 12, 15, 23, 59, 58);
    // The date shown goes back with the clock, but the stepped row does not, so from here on the
    // two stand for different dates.
    w->TimerTimer();
    QCOMPARE(w->NowDate->text(), QString("2026/12/15(火)"));
    setJapanClock(2026, 12, 16, 0, 0, 2);
    w->TimerTimer();
    QCOMPARE(w->NowDate->text(), QString("2026/12/16(水)"));
    QCOMPARE(row(), (QStringList{"06", "44", "45"}));
    QCOMPARE(beeps.count, 1);

    // Asleep over three midnights: three steps, one beep.
    setJapanClock(2026, 12, 19, 7, 30, 0);
    // From the 16th to the 19th is three steps of 3 min 57 s, 11 min 51 s in all: 44 min 27 s
    // becomes 56 min 18 s, that is 30 hundredths. The beep marks the change and not each step.
    w->TimerTimer();
    QCOMPARE(w->NowDate->text(), QString("2026/12/19(土)"));
    QCOMPARE(row(), (QStringList{"06", "56", "30"}));
    QCOMPARE(beeps.count, 2);

    // A step by hand is as it was.
    answerBox(QMessageBox::Yes);
    // 56 min 18 s and 3 min 57 s make 60 min 15 s, so the minute carries into the hour: 07h 00m
    // and 25 hundredths.
    emit w->L_Lst0->doubleClicked();
    QCOMPARE(row(), (QStringList{"07", "00", "25"}));
}

// In a POSIX zone string the sign counts westward, so IST-5:30 lies 5 h 30 min east, 19800 s. Each
// Asian offset comes both as such a string and as a named zone, because the C library finds the
// two in different ways.
void TestMainWindow::zonesWithMinutes_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<int>("eastSeconds");
    QTest::newRow("IST-5:30") << QByteArray("IST-5:30") << 19800;
    QTest::newRow("Asia/Kolkata") << QByteArray("Asia/Kolkata") << 19800;
    QTest::newRow("NPT-5:45") << QByteArray("NPT-5:45") << 20700;
    QTest::newRow("Asia/Kathmandu") << QByteArray("Asia/Kathmandu") << 20700;
    // Newfoundland keeps its standard offset in summer.
    QTest::newRow("NST3:30NDT in summer") << QByteArray("NST3:30NDT") << -12600;
}

// The instant is the same for all rows, so the sidereal time must be too. A zone cut to whole
// hours would shift it by half an hour or more.
void TestMainWindow::zonesWithMinutes()
{
    QFETCH(QByteArray, tz);
    QFETCH(int, eastSeconds);
    qputenv("TZ", tz);
    // 2026-07-01 12:00:00 UT, whatever the zone.
    platform::setFakeClock(instant(2026, 7, 1, 12, 0, 0, 0, 0));
    TRYX *w = create();
    QCOMPARE(w->GetTimeZoneOffset(), -eastSeconds);
    w->B_Calc->click();
    // UT 12:00: LST = 1.002738 × 12 h + 135.15°/15 = 12h 01m 58s + 9h 00m 36s.
    QCOMPARE(w->LST->text(), QString("21h 02m 34s"));
}

// Each tick has to set the timer anew, aimed into the next second. With a fixed 1000 ms the first
// step would go from 21:00:00.998, with 3 ms of delay, to 21:00:02.001, and the second 01 would
// never be shown.
void TestMainWindow::everySecondShownOnce()
{
    // The first tick falls just before a whole second; ticks then come a few
    // milliseconds early or late, as a loaded machine delivers them.
    setJapanClock(2026, 12, 15, 21, 0, 0, 998);
    TRYX *w = create();
    const int jitter[] = {3, -4, 8, 0, 6, -2, 1, 7, -3, 5};
    QTime shown = QTime::fromString(w->NowTime->text(), "hh：mm：ss");
    // The pattern has full-width colons, as the label has. A text of another form would give an
    // invalid time and make the comparisons below meaningless.
    QVERIFY(shown.isValid());
    for (int i = 0; i < 40; ++i) {
        QVERIFY(w->Timer->isActive());
        // Moves the clock by what the window itself has asked for, plus the row's error, and so
        // plays the event loop without waiting. The interval is read afresh each time, because the
        // tick before may have changed it.
        platform::advanceFakeClock(w->Timer->interval() + jitter[i % 10]);
        w->TimerTimer();
        const QTime now = QTime::fromString(w->NowTime->text(), "hh：mm：ss");
        QVERIFY2(now == shown.addSecs(1), qPrintable(QStringLiteral("tick %1: %2 after %3")
                                                           .arg(i)
                                                           .arg(now.toString(), shown.toString())));
        shown = now;
    }
}

// Follows the option through its whole life: switched on, used for a calculation, carried over
// midnight, switched off, and kept over a restart.
void TestMainWindow::lst0FromTheDate()
{
    // 21:00 in Tokyo on 1 April 2017: LST(0) of that date is 12h 38m 10.54s.
    setJapanClock(2017, 4, 1, 21, 0, 0);
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Captured by reference, because w is pointed at a second window after the restart below and
    // the lambda has to read that one then.
    auto row = [&w] { return QStringList{w->Lst0_Hour->text(), w->Lst0_Min1->text(), w->Lst0_Min2->text()}; };
    w->Lst0_Hour->setText("06");
    w->Lst0_Min1->setText("40");
    w->Lst0_Min2->setText("50");
    w->M_Lst0->trigger();
    QVERIFY(!w->M_Lst0Date->isChecked());
    QCOMPARE(w->L_Auto->text(), QString("<Auto>"));

    // Ctrl+G works from an entry field.
    w->Lst0_Hour->setFocus();
    QTest::keyClick(w->Lst0_Hour, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(w->M_Lst0Date->isChecked());
    // 10.54 s are 17.57 hundredths of a minute and are rounded to 18. What was typed before is
    // overwritten.
    QCOMPARE(row(), (QStringList{"12", "38", "18"}));
    QVERIFY(w->Lst0_Hour->isReadOnly() && w->Lst0_Min1->isReadOnly() && w->Lst0_Min2->isReadOnly());
    QVERIFY(!w->Lst0_Min2->toolTip().isEmpty());
    QTest::keyClicks(w->Lst0_Hour, "5");
    QCOMPARE(w->Lst0_Hour->text(), QString("12"));
    // The automatic step has nothing to do while the row comes from the date, so its entry is
    // greyed. Its check mark stays, so that switching back restores the earlier choice.
    QVERIFY(!w->M_Lst0->isEnabled() && w->M_Lst0->isChecked());
    QVERIFY(w->L_Auto->isVisible());
    QCOMPARE(w->L_Auto->text(), QString("<日付>"));
    QVERIFY(w->L_Auto->fontMetrics().horizontalAdvance(w->L_Auto->text()) <= w->L_Auto->contentsRect().width());

    // The local sidereal time of the instant, from ERFA, plus the longitude.
    const qint64 now = instant(2017, 4, 1, 21, 0, 0, 0, 9 * 3600);
    w->B_Calc->click();
    // Values are fractions of a full turn, the longitude adding 135.15/360. The result has to come
    // from the instant itself: worked out from the row, it would carry the rounding to a hundredth
    // of a minute.
    QCOMPARE(w->LstValue, double(core::apparentSiderealTime(now) + (long double)(135.15L / 360.0L)));

    // A new date refills the row instead of stepping it, without the beep.
    BeepCounter beeps;
    setJapanClock(2017, 4, 2, 0, 0, 0, 300);
    w->TimerTimer();
    // At midnight in Japan it is still 15:00 UT on 1 April, yet the row is that of 0h UT on 2
    // April: the date shown on the clock decides.
    const core::TimeRowText april2 = core::lst0FieldsOf(core::apparentSiderealTimeAt0hUT(2017, 4, 2));
    QCOMPARE(row(), (QStringList{QString::fromStdString(april2.hour), QString::fromStdString(april2.minute),
                                 QString::fromStdString(april2.third)}));
    QCOMPARE(beeps.count, 0);
    // A double-click on the caption fills the row again, with no question.
    w->Lst0_Hour->setText("00");
    setJapanClock(2017, 4, 1, 21, 0, 0);
    // No answer is arranged here, since in this mode no question may come up. In the typed mode
    // the same double-click asks first.
    emit w->L_Lst0->doubleClicked();
    QCOMPARE(row(), (QStringList{"12", "38", "18"}));

    // Off again: typeable, the last value kept, M_Lst0 as it was, the almanac formula.
    w->M_Lst0Date->trigger();
    QVERIFY(!w->Lst0_Hour->isReadOnly());
    QCOMPARE(row(), (QStringList{"12", "38", "18"}));
    QVERIFY(w->M_Lst0->isEnabled() && w->M_Lst0->isChecked());
    QCOMPARE(w->L_Auto->text(), QString("<Auto>"));
    w->B_Calc->click();
    // Repeats the calculation from the row's rounded texts, with the clock as a fraction of a day
    // and the zone in seconds west. Agreement shows that the option's own path is no longer in
    // use.
    core::HourAngleInput in;
    in.lst0 = core::readTimeRow({"12", "38", "18"}, false);
    in.zoneOffset = -32400;
    in.clock = 21.0 / 24.0;
    in.longitude = 135.15;
    QCOMPARE(w->LstValue, core::calculateHourAngle(in).lstValue);

    // Kept in ryx.ini after the described entries, and in force at the next start.
    w->M_Lst0Date->trigger();
    QVERIFY(w->close());
    m_window.reset();
    // The new section has to stay behind the Recent entries, at the very end of the file.
    QVERIFY(readBytes(path("ryx.ini")).endsWith("Recent4=\r\n[Option]\r\nLst0FromDate=1\r\n"));
    setJapanClock(2017, 4, 1, 22, 0, 0);
    w = create();
    QVERIFY(w->M_Lst0Date->isChecked());
    QVERIFY(w->Lst0_Hour->isReadOnly());
    QCOMPARE(row(), (QStringList{"12", "38", "18"}));
    QVERIFY(!w->M_Lst0->isEnabled() && w->M_Lst0->isChecked());
}

void TestMainWindow::lst0FromTheDateInSummer()
{
    // Berlin in summer: the row follows the date the clock shows, whose 0h UT the
    // almanac formula counts from, also in the first hour of the day, which is still
    // the day before in standard time.
    qputenv("TZ", "Europe/Berlin");
    // No other key is stored, so the row can only have been filled from the date, at start-up and
    // before any tick.
    writeFile(path("ryx.ini"), "[Option]\r\nLst0FromDate=1\r\n");
    platform::setFakeClock(instant(2026, 7, 1, 23, 59, 59, 500, 2 * 3600));
    TRYX *w = create();
    auto row = [w] { return QStringList{w->Lst0_Hour->text(), w->Lst0_Min1->text(), w->Lst0_Min2->text()}; };
    auto lst0Of = [](int day) {
        const core::TimeRowText f = core::lst0FieldsOf(core::apparentSiderealTimeAt0hUT(2026, 7, day));
        return QStringList{QString::fromStdString(f.hour), QString::fromStdString(f.minute),
                           QString::fromStdString(f.third)};
    };
    QCOMPARE(row(), lst0Of(1));
    // Half past midnight in summer time is 23:30 of the day before in standard time and 22:30 UT
    // on 1 July. Of the possible dates only the one on the wall clock is 2 July.
    const qint64 halfPastMidnight = instant(2026, 7, 2, 0, 30, 0, 0, 2 * 3600);
    platform::setFakeClock(halfPastMidnight);
    w->TimerTimer();
    QCOMPARE(w->NowDate->text(), QString("2026/07/02(木)"));
    // A fixed figure beside the computed one below, so that an error shared by the program and
    // lst0Of() would still show.
    QCOMPARE(row(), (QStringList{"18", "40", "20"}));
    QCOMPARE(row(), lst0Of(2));

    // Turned off in that hour, the row it leaves gives the almanac formula the right
    // sidereal time, within the row's hundredth of a minute.
    w->M_Lst0Date->trigger();
    // With the option off, the formula counts −1h 30m from 0h UT of 2 July, which fits the row of
    // that date. The row of 1 July would put the result almost four minutes off.
    w->B_Calc->click();
    const double exact = core::apparentSiderealTime(halfPastMidnight) + 135.15 / 360.0;
    // std::remainder() takes out whole turns, so values just either side of 0h count as close
    // together. The factor turns the fraction of a turn into seconds. Rounding the row costs up to
    // 0.3 s, well below the limit of one second.
    const double apart = std::fabs(std::remainder(w->LstValue - exact, 1.0)) * 86400.0;
    QVERIFY2(apart < 1.0, qPrintable(QStringLiteral("%1 s off").arg(apart)));

    // The clock set back over that midnight takes the row back too.
    w->M_Lst0Date->trigger();
    // A row that comes from the date follows the clock backwards, unlike a typed row, which keeps
    // its steps.
    platform::setFakeClock(instant(2026, 7, 1, 23, 59, 0, 0, 2 * 3600));
    w->TimerTimer();
    QCOMPARE(row(), lst0Of(1));
}

// After the clock goes back, the row is 6h 44m 27s and belongs to the 16th, so 23:59 on the 15th
// has to count as −9h 01m UT. That gives 6h 42m 34.1s against 6h 42m 33.7s before: the two agree
// within half a second although the row has changed.
void TestMainWindow::typedRowAfterTheClockWentBack()
{
    // Japan, the automatic step on: at midnight the row steps to the new date's; with
    // the clock set back over midnight the stepped row still belongs to the new date,
    // and the local sidereal time stays right instead of jumping 3 min 57 s ahead.
    setJapanClock(2026, 12, 15, 23, 59, 0);
    TRYX *w = create();
    w->M_Lst0->trigger();
    w->Lst0_Hour->setText("06");
    w->Lst0_Min1->setText("40");
    w->Lst0_Min2->setText("50");
    w->B_Calc->click();
    QCOMPARE(w->LST->text(), QString("06h 42m 33s"));
    const double before = w->LstValue;
    setJapanClock(2026, 12, 16, 0, 0, 1);
    w->TimerTimer();
    QCOMPARE(w->Lst0_Min1->text(), QString("44"));
    setJapanClock(2026, 12, 15, 23, 59, 0);
    w->TimerTimer();
    w->B_Calc->click();
    const double apart = std::fabs(std::remainder(w->LstValue - before, 1.0)) * 86400.0;
    QVERIFY2(apart < 1.0, qPrintable(w->LST->text()));
}

void TestMainWindow::missingDesktopPrograms()
{
    TRYX *w = create();
    // No date and time settings program on the PATH.
    const QByteArray savedPath = qgetenv("PATH");
    // The temporary folder holds no programs, so looking for one on this PATH finds nothing.
    qputenv("PATH", QFile::encodeName(m_dir->path()));
    QString text, title;
    answerBox(QMessageBox::Ok, &text, &title);
    emit w->L_NowTime->doubleClicked();
    // Put back before the checks, because a failing check leaves the function at once and would
    // hand the changed PATH to the tests after it.
    qputenv("PATH", savedPath);
    QCOMPARE(text, QString("日付と時刻の設定を開くプログラムが見つかりません。"));
    QCOMPARE(title, QString("RYX"));

    // No program to open a document.
    platform::setOpenHook([](const QUrl &) { return false; });
    // The document has to exist, or the message would be about a missing file and not about a
    // missing program.
    writeFile(path("ryx.txt"), "readme");
    // Emptied so that the next check cannot pass on the text of the message before.
    text.clear();
    answerBox(QMessageBox::Ok, &text, &title);
    w->M_ReadMe->trigger();
    QCOMPARE(text, QString("ファイルを開くプログラムが見つかりません。"));
    QCOMPARE(title, QString("RYX"));
    // A missing document still says so.
    answerBox(QMessageBox::Ok, &text);
    w->M_History->trigger();
    QCOMPARE(text, QString("ファイルが見つかりません。"));
}

// Pins names, order, captions, shortcuts and check marks of each menu. An entry that is added or
// moved in the program has to be added or moved here as well.
void TestMainWindow::menuTree()
{
    TRYX *w = create();
    const QList<QAction *> top = w->menuBar()->actions();
    QCOMPARE(top.size(), 5);
    QCOMPARE(top[0]->text(), QString("ファイル(&F)"));
    QCOMPARE(top[1]->text(), QString("オプション(&O)"));
    QCOMPARE(top[2]->text(), QString("天体(&T)"));
    QCOMPARE(top[2]->objectName(), QString("M_Sky"));
    QCOMPARE(top[3]->text(), QString("望遠鏡(&S)"));
    QCOMPARE(top[3]->objectName(), QString("M_Scope"));
    QCOMPARE(top[4]->text(), QString("ヘルプ(&H)"));

    // An empty caption means that the text is not compared, as for separators and unused recent
    // slots. The shortcut and the check mark are compared for each entry.
    struct Item {
        const char *name;
        const char *caption;
        const char *shortcut;
        bool checkable;
    };
    // Listed in menu order, with the recent slots running from 4 down to 0 so that the newest file
    // comes out on top. Ctrl+S belongs to the unit of seconds; M_Save has no shortcut.
    const QList<QList<Item>> menus = {
        {{"M_Open", "開く (&O)...", "", false},
         {"M_Save", "保存 (&S)...", "", false},
         {"M_DD", "Ｄ＆Ｄ (&D)", "", true},
         {"M_Line2", "", "", false},
         {"M_Recent4", "", "", false},
         {"M_Recent3", "", "", false},
         {"M_Recent2", "", "", false},
         {"M_Recent1", "", "", false},
         {"M_Recent0", "", "", false},
         {"M_Line4", "", "", false},
         {"M_Exit", "終了 (&X)", "", false}},
        {{"M_Point", "観測地点 (&P)...", "Ctrl+P", false},
         {"M_Exp", "高度・方位角 (&E)...", "Ctrl+E", true},
         {"M_Memo", "天体メモ (&M)...", "Ctrl+M", false},
         {"M_Line1", "", "", false},
         {"M_Sec", "赤経を秒単位 (&S)", "Ctrl+S", true},
         {"M_Lst0", "LST(0)自動更新 (&L)", "Ctrl+L", true},
         {"M_Lst0Date", "LST(0)を日付から計算 (&G)", "Ctrl+G", true},
         {"M_J2000", "赤経・赤緯はJ2000 (&J)", "Ctrl+J", true},
         {"M_Refract", "大気差を補正 (&A)", "", true},
         {"M_Real", "リアルタイム計算 (&R)", "Ctrl+R", true},
         {"M_NightMode", "夜間モード (&N)", "Ctrl+N", true}},
        {{"M_Find", "天体を探す (&F)...", "Ctrl+F", false},
         {"M_Polar", "極軸合わせ (&K)...", "Ctrl+K", false},
         {"M_Chart", "今夜の高度 (&N)...", "Ctrl+T", false},
         {"M_List", "観測リスト (&L)...", "Ctrl+B", false},
         {"M_Horizon", "地平線 (&H)...", "Ctrl+H", false}},
        {{"M_Connect", "接続 (&C)...", "", false},
         {"M_ScopeWindow", "望遠鏡の位置 (&W)...", "Ctrl+I", false},
         {"M_Goto", "導入 (&G)", "", false},
         {"M_Sync", "同期 (&Y)", "", false},
         {"M_Abort", "停止 (&A)", "", false},
         {"M_Park", "パーク (&P)", "", false},
         {"M_Unpark", "パーク解除 (&U)", "", false}},
        {{"M_ReadMe", "ReadMe (&R)...", "", false},
         {"M_History", "更新履歴 (&H)...", "", false},
         {"M_Line3", "", "", false},
         {"M_Version", "バージョン情報 (&A)...", "", false}},
    };
    for (int m = 0; m < 5; ++m) {
        const QList<QAction *> actions = top[m]->menu()->actions();
        // Compared before the loop, which uses the menu's own count as an index into the expected
        // list.
        QCOMPARE(actions.size(), menus[m].size());
        for (int i = 0; i < actions.size(); ++i) {
            const Item &it = menus[m][i];
            QCOMPARE(actions[i]->objectName(), QString(it.name));
            if (*it.caption)
                QCOMPARE(actions[i]->text(), QString::fromUtf8(it.caption));
            QCOMPARE(actions[i]->shortcut().toString(), QString(it.shortcut));
            QCOMPARE(actions[i]->isCheckable(), it.checkable);
        }
    }
    // Before any recent file: Open, Save, D&D, one separator and Exit.
    QStringList visible;
    for (QAction *a : w->M_File->actions())
        if (a->isVisible())
            visible << a->objectName();
    // The empty recent slots are hidden and so is the separator below them, which would otherwise
    // stand right next to M_Line2.
    QCOMPARE(visible, (QStringList{"M_Open", "M_Save", "M_DD", "M_Line2", "M_Exit"}));
}

void TestMainWindow::tabOrder()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Lst0_Hour->setFocus();
    const QStringList expected{"Lst0_Hour", "Lst0_Min1", "Lst0_Min2", "RA_Hour", "RA_Min1", "RA_Min2",
                               "Dec_Plus", "Dec_Deg", "Dec_Min", "B_Calc", "B_Clear"};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        // Asks for the focused widget again at each step and sends Tab to it, so the list records
        // the path the focus really takes.
        seen << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The two sign buttons form one group: Tab enters it at the checked one.
    QCOMPARE(seen, expected);
}

void TestMainWindow::settingsRoundTrip()
{
    {
        TRYX *w = create();
        // The values differ from the defaults, so that reading them back proves they were stored.
        // The unit is switched after 123 has been entered, and that conversion is what turns it
        // into 0.
        w->Lst0_Hour->setText("06");
        w->RA_Min2->setText("123");
        w->M_Sec->trigger();
        w->Dec_Minus->setChecked(true);
        w->Dec_Deg->setText("12");
        w->M_Lst0->trigger();
        w->M_Real->trigger();
        w->M_DD->trigger();
        w->SetObservationPoint(-70.5, -30.25);
        w->SetMemo("アンドロメダ銀河");
        // Closing is what writes ryx.ini. The window object itself lives on until the reset.
        QVERIFY(w->close());
        m_window.reset();
    }
    const QByteArray ini = readBytes(path("ryx.ini"));
    QVERIFY(ini.startsWith("[LST(0)]\r\nHour=06\r\n"));
    QVERIFY(ini.contains("Longitude=-70.5\r\n"));
    // An unused recent slot is written too, as a key with nothing after it, so the file has the
    // same entries however long the list is.
    QVERIFY(ini.contains("Recent4=\r\n"));

    TRYX *w = create();
    QCOMPARE(w->Lst0_Hour->text(), QString("06"));
    QCOMPARE(w->RA_Min2->text(), QString("0")); // 123 read as hundredths is out of range: converts to 0 s
    QVERIFY(w->M_Sec->isChecked());
    QCOMPARE(w->RA_point->text(), QString("m"));
    QVERIFY(w->Dec_Minus->isChecked());
    QCOMPARE(w->Dec_Deg->text(), QString("12"));
    QVERIFY(w->M_Lst0->isChecked() && w->L_Auto->isVisibleTo(w));
    QVERIFY(w->M_Real->isChecked());
    QCOMPARE(w->B_Calc->text(), QString("STOP"));
    QVERIFY(w->M_DD->isChecked() && w->acceptDrops());
    QCOMPARE(w->Longitude, -70.5);
    QCOMPARE(w->Latitude, -30.25);
    QCOMPARE(w->statusText(), QString("メモ： アンドロメダ銀河"));
}

void TestMainWindow::settingsEdgeCases()
{
    // Each entry fails or succeeds in its own way: a number out of range, a text that is no
    // number, a folder that does not exist, and a quoted memo, whose quotes keep the blanks at
    // both ends.
    writeFile(path("ryx.ini"), "[Point]\r\nLongitude=200\r\nLatitude=35,5\r\n[Data]\r\nPath=/no/such/folder\r\n"
                               "Memo=\"  M31  \"\r\n");
    BeepCounter beeps;
    TRYX *w = create();
    QCOMPARE(beeps.count, 1); // 200 is out of range; the comma makes no number, so the default is silent
    QCOMPARE(w->L_longitude->text(), QString("135.15"));
    QCOMPARE(w->L_latitude->text(), QString("34.26"));
    QCOMPARE(w->DataDir, w->ProgramDir);
    QCOMPARE(w->GetMemo(), QString("  M31  "));
    QVERIFY(w->close());
    m_window.reset();
    // The value in force is written back at closing, so the bad longitude is gone from the file
    // after one run.
    QVERIFY(readBytes(path("ryx.ini")).contains("Longitude=135.15\r\n"));
}

void TestMainWindow::closeFailureKeepsWindowOpen()
{
    // A folder under that name makes the write fail for root as well, which a read-only file would
    // not.
    QDir(m_dir->path()).mkdir("ryx.ini"); // a folder where the file should be
    TRYX *w = create();
    w->show();
    w->OpenFeature(FeatureAltAz);
    QString text, question;
    answerBox(QMessageBox::Ok, &text);
    // Closing brings up two boxes, the error and then the question. The zero timer runs when an
    // event loop turns, which is that of the first box, so the second answer is arranged after the
    // first.
    QTimer::singleShot(0, [&] { answerBox(QMessageBox::No, &question); });
    QVERIFY(!w->close());
    QVERIFY(text.contains("ryx.ini"));
    QCOMPARE(question, QString("設定を保存せずに終了しますか？"));
    QVERIFY(w->isVisible());
    // The altitude window is closed before the settings are saved, and a failed save does not
    // bring it back.
    QVERIFY(!w->M_Exp->isChecked()); // the window was closed first and stays closed
    QVERIFY(!FrmExp);
    // With the folder gone the name is free again, and the same window can be closed without any
    // box.
    QDir(m_dir->path()).rmdir("ryx.ini");
    QVERIFY(w->close());
}

void TestMainWindow::unwritableSettingsMayBeLeft()
{
    // ryx.ini cannot be replaced: a full disk (root ignores permissions), or a
    // read-only file.
    const QString folder = path("full");
    QVERIFY(QDir().mkpath(folder));
    const QString ini = folder + "/ryx.ini";
    // The comment line would hardly outlast a rewrite of the settings, so finding these bytes
    // unchanged at the end shows that the file was not touched.
    const QByteArray stored = "[LST(0)]\r\nHour=07\r\n; kept as it is\r\n";
    std::optional<testfiles::TmpfsMount> full;
    if (::geteuid() == 0) {
        full.emplace(folder, 0, "size=16k");
        if (!full->mounted())
            QSKIP("mounting a tmpfs is not permitted here");
        writeFile(ini, stored);
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Fills the small file system in steps of 1 KiB until nothing more fits. QFile buffers
        // what it is given, so flush() is needed for the full disk to be noticed.
        while (filler.write(QByteArray(1024, 'x')) > 0 && filler.flush()) {
        }
    } else {
        writeFile(ini, stored);
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    }
    // Set after the file has been prepared, because the window reads its settings while it is
    // constructed.
    platform::setProgramDirOverride(folder);
    TRYX *w = create();
    w->show();
    QCOMPARE(w->Lst0_Hour->text(), QString("07"));

    // No: the window stays, as described.
    QString text, question;
    int defaultButton = 0;
    answerBox(QMessageBox::Ok, &text);
    QTimer::singleShot(0, [&] {
        // Done without answerBox(), since the default button has to be read from the box before it
        // is closed.
        whenModal([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            question = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(QMessageBox::No)->click();
        });
    });
    QVERIFY(!w->close());
    QVERIFY(text.contains(ini));
    QCOMPARE(question, QString("設定を保存せずに終了しますか？"));
    // No is the default, so pressing Enter without reading does not throw the settings away.
    QCOMPARE(defaultButton, int(QMessageBox::No));
    QVERIFY(w->isVisible());

    // Yes: the program ends, and the file is as it was.
    answerBox(QMessageBox::Ok);
    QTimer::singleShot(0, [&] { answerBox(QMessageBox::Yes); });
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    m_window.reset();
    QCOMPARE(readBytes(ini), stored);
}

// Where no object file could be opened, the row expects 07, the right ascension from ryx.ini, and
// a plain caption: a refused argument leaves the stored values in force.
void TestMainWindow::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("raHour");
    QTest::addColumn<QString>("caption");
    QTest::newRow("object file") << QStringList{"obj.ini"} << "11" << "RYX v2.8.5.0  [ obj.ini ]";
    QTest::newRow("two files: the first counts") << QStringList{"obj.ini", "other.ini"} << "11"
                                                  << "RYX v2.8.5.0  [ obj.ini ]";
    QTest::newRow("missing file") << QStringList{"nothing.ini"} << "07" << "RYX v2.8.5.0";
    QTest::newRow("file without Dec") << QStringList{"nodec.ini"} << "07" << "RYX v2.8.5.0";
    QTest::newRow("folder") << QStringList{"sub"} << "07" << "RYX v2.8.5.0";
}

void TestMainWindow::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, raHour);
    QFETCH(QString, caption);
    writeFile(path("ryx.ini"), "[LST(0)]\r\nHour=05\r\n[RA]\r\nHour=07\r\n[Dec]\r\nDeg=01\r\n[Data]\r\nMemo=stored\r\n");
    writeFile(path("obj.ini"), objectFile("Hour=11\r\n", "Mark=0\r\n", "from file"));
    writeFile(path("other.ini"), objectFile("Hour=22\r\n", "Mark=1\r\n"));
    // Without a [Dec] section this is no object file, so its hour of 09 must not turn up anywhere.
    writeFile(path("nodec.ini"), "[RA]\r\nHour=09\r\n");
    QDir(m_dir->path()).mkdir("sub");
    QDir::setCurrent(m_dir->path()); // arguments are relative to the working folder
    TRYX *w = create(args);
    QCOMPARE(w->RA_Hour->text(), raHour);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->Lst0_Hour->text(), QString("05")); // LST(0) always comes from the settings
    // 11 occurs in obj.ini alone, so the expected hour also tells whether a file was opened.
    const bool opened = raHour == "11";
    QCOMPARE(w->GetMemo(), opened ? QString("from file") : QString("stored"));
    QCOMPARE(w->RecentCount(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(w->RecentPaths(0), path("obj.ini")); // made absolute
        // obj.ini holds Mark=0, which stands for the minus sign.
        QVERIFY(w->Dec_Minus->isChecked());
    }
}

// The file from the command line joins the list as its oldest entry. With five stored entries it
// is a sixth and drops out at once; with four it takes the last place. An entry already stored
// keeps its position, and names without a file are left out before the places are counted.
void TestMainWindow::commandLineAndRecentList_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("captions"); // newest first
    QTest::newRow("five stored push the file out") << QStringList{"A", "B", "C", "D", "E"}
                                                   << QStringList{"&1 E", "&2 D", "&3 C", "&4 B", "&5 A"};
    QTest::newRow("four stored keep it as the oldest") << QStringList{"A", "B", "C", "D"}
                                                       << QStringList{"&1 D", "&2 C", "&3 B", "&4 A", "&5 X"};
    QTest::newRow("stored itself: its stored place") << QStringList{"A", "X", "B"}
                                                     << QStringList{"&1 B", "&2 X", "&3 A"};
    QTest::newRow("missing entries dropped") << QStringList{"A", "missing", "C"}
                                             << QStringList{"&1 C", "&2 A", "&3 X"};
}

void TestMainWindow::commandLineAndRecentList()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, captions);
    QByteArray ini = "[Data]\r\n";
    for (int i = 0; i < stored.size(); ++i) {
        if (stored[i] != "missing")
            writeFile(path(stored[i]), objectFile("Hour=01\r\n", "Deg=01\r\n"));
        // Recent0 is the oldest entry, so the order of the stored names is the reverse of the
        // captions.
        ini += "Recent" + QByteArray::number(i) + "=" + path(stored[i]).toUtf8() + "\r\n";
    }
    writeFile(path("ryx.ini"), ini);
    writeFile(path("X"), objectFile("Hour=02\r\n", "Deg=02\r\n"));
    TRYX *w = create({path("X")});
    QCOMPARE(w->RA_Hour->text(), QString("02"));
    QCOMPARE(visibleRecentCaptions(w), captions);
}

// Saves a state, changes it, and opens the file again. Then come two failures, a refused file and
// an impossible write, and neither may leave a trace in the fields, the caption or the recent
// list.
void TestMainWindow::objectFiles()
{
    TRYX *w = create();
    w->RA_Hour->setText("05");
    w->M_Sec->trigger();
    w->RA_Min2->setText("59");
    w->Dec_Minus->setChecked(true);
    w->SetMemo("M42");
    w->SaveObjectFile(path("m42.ini"));
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0  [ m42.ini ]"));
    QCOMPARE(w->RecentCount(), 1);

    // Each setting is moved away from what was saved, the unit included, so that only the file can
    // bring it back.
    w->M_Sec->trigger();
    w->Dec_Plus->setChecked(true);
    w->SetMemo("");
    QVERIFY(w->OpenObjectFile(path("m42.ini")));
    QVERIFY(w->M_Sec->isChecked());
    QCOMPARE(w->RA_Min2->text(), QString("59"));
    QVERIFY(w->Dec_Minus->isChecked());
    QCOMPARE(w->GetMemo(), QString("M42"));

    // A refused file changes nothing at all.
    writeFile(path("bad.ini"), "[RA]\r\nHour=01\r\n[Dec]\r\n");
    w->RA_Hour->setText("13");
    // The [Dec] section is there but has no keys, and that is refused as well. The check comes
    // before any field is filled, so the hour stays 13 and not 01.
    QVERIFY(!w->OpenObjectFile(path("bad.ini")));
    QCOMPARE(w->RA_Hour->text(), QString("13"));
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0  [ m42.ini ]"));
    QCOMPARE(w->RecentCount(), 1);
    // The save dialog still proposes the last good file and not the refused one.
    QCOMPARE(w->saveDialog()->selectedFiles().value(0), path("m42.ini"));

    // A failed write leaves the caption and the recent list alone.
    writeFile(path("plain"), "x");
    bool thrown = false;
    try {
        // "plain" is a file and cannot serve as a folder, so this write fails whoever runs the
        // test.
        w->SaveObjectFile(path("plain/obj.ini"));
    } catch (const platform::IniWriteError &e) {
        thrown = QString::fromUtf8(e.what()).contains("plain/obj.ini");
    }
    QVERIFY(thrown);
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0  [ m42.ini ]"));
    QCOMPARE(w->RecentCount(), 1);
}

void TestMainWindow::openAndSaveDialogs()
{
    QDir(m_dir->path()).mkdir("objects");
    writeFile(path("objects/vega.ini"), objectFile("Hour=18\r\n", "Deg=38\r\n"));
    TRYX *w = create();

    whenModal([this](QWidget *dialog) {
        auto *fd = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fd);
        QCOMPARE(fd->objectName(), QString("OpenDialog"));
        QCOMPARE(fd->windowTitle(), QString("天体位置ファイルを開く"));
        // Typed as a user would: selectFile() leaves a focused name field alone.
        fd->findChild<QLineEdit *>("fileNameEdit")->setText(path("objects/vega.ini"));
        // QFileDialog::accept() is protected, but it is public in QDialog. Called through the base
        // class, the virtual call still reaches the file dialog's own version.
        static_cast<QDialog *>(fd)->accept();
    });
    w->M_Open->trigger();
    QCOMPARE(w->RA_Hour->text(), QString("18"));
    // The data folder follows the file just opened and keeps its trailing slash.
    QCOMPARE(w->DataDir, path("objects") + "/");
    // The next run starts with an empty name.
    QString nameShown = "<not run>";
    // nameShown begins with a text no dialog would show, so the check after it also fails when the
    // dialog never came up.
    whenModal([&](QWidget *dialog) {
        nameShown = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    w->M_Open->trigger();
    QCOMPARE(nameShown, QString());

    // Cancelling changes nothing.
    whenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    w->M_Save->trigger();
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0  [ vega.ini ]"));

    QDir(m_dir->path()).mkdir("saved");
    whenModal([this](QWidget *dialog) {
        auto *fd = qobject_cast<QFileDialog *>(dialog);
        QCOMPARE(fd->objectName(), QString("SaveDialog"));
        QCOMPARE(fd->windowTitle(), QString("天体位置ファイルを保存"));
        // Supplies the ending for the name typed below, so "altair" is stored as altair.ini.
        QCOMPARE(fd->defaultSuffix(), QString("ini"));
        // The dialog proposes the file last opened; the user types another name.
        const QString proposed = fd->selectedFiles().value(0);
        fd->findChild<QLineEdit *>("fileNameEdit")->setText(path("saved/altair"));
        QCOMPARE(proposed, path("objects/vega.ini"));
        static_cast<QDialog *>(fd)->accept();
    });
    w->M_Save->trigger();
    QVERIFY(QFile::exists(path("saved/altair.ini")));
    QCOMPARE(w->DataDir, path("saved") + "/");
    QCOMPARE(w->windowTitle(), QString("RYX v2.8.5.0  [ altair.ini ]"));
}

void TestMainWindow::recentFiles()
{
    TRYX *w = create();
    for (const char *name : {"A.ini", "B.ini", "C.ini"})
        writeFile(path(name), objectFile("Hour=01\r\n", "Deg=01\r\n"));
    QVERIFY(!w->M_Line4->isVisible());
    for (const char *name : {"A.ini", "B.ini", "C.ini"})
        QVERIFY(w->OpenObjectFile(path(name)));
    QVERIFY(w->M_Line4->isVisible());
    QCOMPARE(visibleRecentCaptions(w), (QStringList{"&1 C.ini", "&2 B.ini", "&3 A.ini"}));
    // Opening a listed file again moves it to the top instead of adding a second entry.
    QVERIFY(w->OpenObjectFile(path("A.ini")));
    QCOMPARE(visibleRecentCaptions(w), (QStringList{"&1 A.ini", "&2 C.ini", "&3 B.ini"}));

    // Six files: the oldest drops out.
    for (const char *name : {"D.ini", "E.ini", "F.ini"}) {
        writeFile(path(name), objectFile("Hour=01\r\n", "Deg=01\r\n"));
        QVERIFY(w->OpenObjectFile(path(name)));
    }
    // From oldest to newest the list was B, C, A, D, E, F. B falls out, not A, because A had been
    // opened again.
    QCOMPARE(visibleRecentCaptions(w), (QStringList{"&1 F.ini", "&2 E.ini", "&3 D.ini", "&4 A.ini", "&5 C.ini"}));

    // Choosing an entry opens it again.
    w->RA_Hour->setText("99");
    // Slot 0 is the oldest entry, C here, which then moves to the newest place.
    w->M_Recent0->trigger();
    QCOMPARE(w->RA_Hour->text(), QString("01"));
    QCOMPARE(visibleRecentCaptions(w).first(), QString("&1 C.ini"));

    // The list survives a restart, oldest first.
    QVERIFY(w->close());
    m_window.reset();
    w = create();
    QCOMPARE(visibleRecentCaptions(w), (QStringList{"&1 C.ini", "&2 F.ini", "&3 E.ini", "&4 D.ini", "&5 A.ini"}));
}

void TestMainWindow::vanishedRecentFile()
{
    TRYX *w = create();
    for (const char *name : {"A.ini", "B.ini", "C.ini"}) {
        writeFile(path(name), objectFile("Hour=01\r\n", "Deg=01\r\n"));
        QVERIFY(w->OpenObjectFile(path(name)));
    }
    QFile::remove(path("B.ini"));
    QString text, title;
    answerBox(QMessageBox::Ok, &text, &title);
    // A, B and C fill the slots 0, 1 and 2 in the order they were opened.
    w->M_Recent1->trigger(); // slot 1 holds B
    QCOMPARE(text, QString("ファイルが見つかりません。"));
    QCOMPARE(title, QString("RYX"));
    // The entries above the removed one move down a slot: C is now in slot 1, and slot 2 is empty
    // and hidden.
    QCOMPARE(visibleRecentCaptions(w), (QStringList{"&1 C.ini", "&2 A.ini"}));
    QVERIFY(!w->M_Recent2->isVisible());

    QFile::remove(path("A.ini"));
    QFile::remove(path("C.ini"));
    answerBox(QMessageBox::Ok);
    // Taken from the top: with C gone from slot 1, A is still in slot 0 for the next choice.
    w->M_Recent1->trigger();
    answerBox(QMessageBox::Ok);
    w->M_Recent0->trigger();
    QCOMPARE(w->RecentCount(), 0);
    QVERIFY(visibleRecentCaptions(w).isEmpty());
    // Emptying the list does not hide the lower separator again, unlike a fresh start, where it is
    // hidden.
    QVERIFY(w->M_Line2->isVisible() && w->M_Line4->isVisible());
}

void TestMainWindow::recentFileThatIsNoFile()
{
    // A recent name that has become a FIFO is there but cannot be opened: the message
    // says so and names it, and the entry goes like a vanished file's.
    TRYX *w = create();
    writeFile(path("A.ini"), objectFile("Hour=01\r\n", "Deg=01\r\n"));
    QVERIFY(w->OpenObjectFile(path("A.ini")));
    QFile::remove(path("A.ini"));
    // Opening a FIFO for reading waits until someone writes to it, so the kind of file has to be
    // checked first, or this test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(path("A.ini")).constData(), 0600), 0);
    QString text;
    answerBox(QMessageBox::Ok, &text);
    w->M_Recent0->trigger();
    QVERIFY2(text.startsWith("通常のファイルではありません") && text.contains(path("A.ini")), qPrintable(text));
    QCOMPARE(w->RecentCount(), 0);
}

// Sends the drag events straight to the window, so no real drag is needed. The option M_DD decides
// whether the window takes drops at all.
void TestMainWindow::droppedFiles()
{
    TRYX *w = create();
    writeFile(path("first.ini"), objectFile("Hour=03\r\n", "Deg=01\r\n"));
    writeFile(path("second.ini"), objectFile("Hour=04\r\n", "Deg=01\r\n"));
    QVERIFY(!w->acceptDrops());
    w->M_DD->trigger();
    QVERIFY(w->M_DD->isChecked() && w->acceptDrops());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path("first.ini")), QUrl::fromLocalFile(path("second.ini"))});
    // Over an entry field too: the field takes no drops, so they reach the window.
    const QPoint overEdit = w->RA_Hour->mapTo(w, QPoint(5, 5));
    QDragEnterEvent enter(overEdit, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(overEdit, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    // Two files were dropped and the first one counts; the count of one below shows that the
    // second was not opened as well.
    QCOMPARE(w->RA_Hour->text(), QString("03"));
    QCOMPARE(w->RecentCount(), 1);
    QVERIFY(!w->RA_Hour->acceptDrops());

    // A drop that proposes a move is taken as a copy: the source never deletes the file.
    // (Shift asks the source for a move.)
    QDragEnterEvent enterMove(overEdit, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(enterMove.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(w, &enterMove);
    QVERIFY(enterMove.isAccepted());
    // Checked on entering and again on the drop, since each event carries an action of its own
    // back to the source.
    QCOMPARE(enterMove.dropAction(), Qt::CopyAction);
    QDropEvent dropMove(overEdit, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(w, &dropMove);
    QVERIFY(dropMove.isAccepted());
    QCOMPARE(dropMove.dropAction(), Qt::CopyAction);
    QVERIFY(QFile::exists(path("first.ini")));

    // A dropped folder is ignored.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(m_dir->path())});
    QDropEvent dropFolder(overEdit, Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dropFolder);
    QCOMPARE(w->RecentCount(), 1);

    w->M_DD->trigger();
    QVERIFY(!w->M_DD->isChecked() && !w->acceptDrops());
}

// The check mark of M_Exp and the pointer FrmExp have to agree: both are set while the window is
// open and both are cleared when it closes, whichever window is closed.
void TestMainWindow::altAzWindowLifecycle()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Lst0_Hour->setFocus(); // the menu's shortcut works from an entry field too
    QTest::keyClick(w->Lst0_Hour, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(w->M_Exp->isChecked());
    QVERIFY(FrmExp);
    // Remembered to show that choosing the entry again keeps this window rather than making a new
    // one.
    TFrmExp *first = FrmExp;
    w->M_Exp->trigger(); // choosing it again keeps the window and its check mark
    QVERIFY(w->M_Exp->isChecked());
    QCOMPARE(FrmExp, first);
    QCOMPARE(FrmExp->findChild<QLabel *>("Lbl_h")->text(), QString("000000ﾟ"));
    // A calculation in the main window refreshes the altitude window too, so its placeholder gives
    // way to a value.
    w->B_Calc->click();
    QVERIFY(FrmExp->findChild<QLabel *>("Lbl_h")->text() != QString("000000ﾟ"));

    FrmExp->close();
    QVERIFY(!w->M_Exp->isChecked());
    QVERIFY(!FrmExp);
    w->B_Calc->click(); // no window to refresh any more

    w->M_Exp->trigger();
    QVERIFY(FrmExp);
    QVERIFY(w->close()); // closing the main window takes the altitude window with it
    QVERIFY(!FrmExp);
    QVERIFY(QFile::exists(path("ryx.ini")));
}

void TestMainWindow::missingDocument()
{
    TRYX *w = create();
    QString text, title;
    answerBox(QMessageBox::Ok, &text, &title);
    w->M_History->trigger();
    QCOMPARE(text, QString("ファイルが見つかりません。"));
    QCOMPARE(title, QString("RYX"));

    QList<QUrl> opened;
    // Takes the place of the hook from init() and refers to a local list. cleanup() drops it
    // before another window is made.
    platform::setOpenHook([&](const QUrl &url) {
        opened << url;
        return true;
    });
    writeFile(path("ryx.txt"), "readme");
    w->M_ReadMe->trigger();
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(path("ryx.txt"))}));
    w->OpenFeature(7); // other codes do nothing
    QCOMPARE(opened.size(), 1);
}

// The targets are object names of widgets. The status bar and the label on it are separate
// widgets, and a double-click on either has to open the memo.
void TestMainWindow::doubleClicksOpenDialogs_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("status bar") << "SBar" << "FrmMemo";
    QTest::newRow("memo text") << "SBarText" << "FrmMemo";
    QTest::newRow("longitude") << "L_longitude" << "FrmPoint";
    QTest::newRow("latitude") << "L_latitude" << "FrmPoint";
}

void TestMainWindow::doubleClicksOpenDialogs()
{
    QFETCH(QString, target);
    QFETCH(QString, dialog);
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QString opened;
    // Arranged before the double-click, which does not return while the dialog is open; reject()
    // lets it go on.
    whenModal([&opened](QWidget *modal) {
        opened = modal->objectName();
        qobject_cast<QDialog *>(modal)->reject();
    });
    auto *widget = w->findChild<QWidget *>(target);
    QVERIFY(widget);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(opened, dialog);
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
