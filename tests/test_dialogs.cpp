// The secondary windows driven as a user drives them: the observation point, the
// altitude and azimuth window, the memo, the clear dialog and the version dialog.
// Modal dialogs are opened through the main window's own commands and operated
// from a timer while their modal loop runs.
#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/ryxMain.h"
#include "core/altaz.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxMemo.h"
#include "dialogs/ryxPoint.h"
#include "dialogs/ryxVersion.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/widgets.h"

namespace {

// Runs the user's actions once the modal window that the next command opens is up.
// Whatever the actions leave open is closed, so a failing step cannot hang the run.
void whenModal(std::function<void()> user)
{
    // The zero-delay timer fires on the next turn of an event loop, which is the modal loop
    // started by the command that the test calls next, so whenModal() must come before that
    // command. The lambda holds its own copy of user, because whenModal() has returned by then.
    // What user captures by reference stays alive, since the test function is still blocked inside
    // the command.
    QTimer::singleShot(0, qApp, [user] {
        // The window is remembered before the actions run. Afterwards the pointer is compared
        // before it is used, so a dialog that the actions have already closed is not touched
        // again.
        QWidget *modal = QApplication::activeModalWidget();
        user();
        if (modal && QApplication::activeModalWidget() == modal)
            modal->close();
    });
}

// Types a text key by key; characters beyond ASCII arrive as the keyboard or the
// input method delivers them, as key events carrying the character.
void typeText(QWidget *widget, const QString &text)
{
    // The text is walked by code points, not by QChar, so that a character outside the basic plane
    // such as 😀 arrives as one key event and not as two surrogate halves.
    for (const uint cp : text.toUcs4()) {
        if (cp < 0x80)
            QTest::keyClick(widget, char(cp));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1),
                                Qt::NoModifier);
    }
}

// Replaces an edit's text by typing, as a user selects all and types over it.
void retype(platform::Edit *edit, const QString &text)
{
    // Ctrl+A selects the old text and the first typed character replaces it. An empty text has no
    // such character, so Backspace has to delete the selection.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        typeText(edit, text);
}

// Sets the zone of the whole process. A null array removes the variable, while an empty one would
// set it to an empty value, so callers that restore the environment have to keep the two apart.
void setTz(const QByteArray &tz)
{
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    // The C library keeps the zone it parsed earlier; without this call a changed TZ might not
    // reach the local time functions.
    tzset();
}

// 21:00:00 in a zone nine hours east of Greenwich: far from midnight in every zone
// the tests use, so no tick of the main window's clock beeps.
constexpr qint64 fixedInstant = 1710936000000; // 2024-03-20 12:00:00 UTC

// What both value labels of the altitude and azimuth window hold until a calculation fills them;
// altAzBeforeCalculation() and altAzClose() compare against it.
const QString noValue = QStringLiteral("000000ﾟ");

} // namespace

// Qt Test runs the private slots in their declared order: initTestCase() once, then init() and
// cleanup() around each test function and each of its data rows, and cleanupTestCase() at the end.
// A slot ending in _data supplies the rows for the test of the same name. The hooks set once in
// initTestCase() write into the members below, and init() empties these records, so every row
// starts with a new main window and no recorded beeps, addresses or launches.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowFrames_data();
    void windowFrames();

    void pointDialog_data();
    void pointDialog();
    void pointCancel_data();
    void pointCancel();
    void pointKeyFilter_data();
    void pointKeyFilter();
    void pointZone_data();
    void pointZone();
    void pointZoneDoubleClick();
    void pointTabOrder();

    void altAzBeforeCalculation();
    void altAzValues_data();
    void altAzValues();
    void altAzWarning_data();
    void altAzWarning();
    void altAzAfterCalculation();
    void altAzClose();

    void memoOk_data();
    void memoOk();
    void memoCancel_data();
    void memoCancel();
    void memoFocusWithoutSelection();

    void clearDefaults();
    void clearRows_data();
    void clearRows();
    void clearCancel_data();
    void clearCancel();

    void versionTexts();
    void versionEscapeKeepsOpen();
    void versionHomePage_data();
    void versionHomePage();

private:
    // Declared outside the slots section, as Qt Test would otherwise run it as a test of its own.
    void fillMainWindow();

    // Serves as the program directory for the run, so that nothing is read from or written to the
    // real one through that path. The directory is removed with the test object.
    QTemporaryDir m_dir;
    // Holds the settings program that initTestCase() writes and puts on the PATH.
    QTemporaryDir m_bin;
    // The zone found at the start; null means that TZ was not set, and setTz() then removes it
    // again.
    QByteArray m_savedTz;
    QByteArray m_savedPath;
    // Counted by the beep hook. Tests whose own preparation might beep set it back to zero just
    // before the step they measure.
    int m_beeps = 0;
    QList<QUrl> m_opened;
    // One entry for each launch: the program's file name, a blank, and the arguments joined by
    // blanks.
    QStringList m_launched;
};

void TestDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_bin.isValid());
    // The directory, the hooks and the clock are set here, before init() builds the first main
    // window, so that the window meets them from its construction on.
    platform::setProgramDirOverride(m_dir.path());
    platform::setBeepHook([this] { ++m_beeps; });
    platform::setOpenHook([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    platform::setLaunchHook([this](const QString &program, const QStringList &args) {
        // The directory part is dropped because the temporary path differs from run to run; the
        // expected text can then be a plain "gnome-control-center datetime".
        m_launched << QFileInfo(program).fileName() + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    });
    platform::setFakeClock(fixedInstant);

    // A date and time settings program on the PATH, so that the request to open
    // the system's settings has something to start.
    QFile tool(m_bin.filePath(QStringLiteral("gnome-control-center")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nexit 0\n");
    tool.close();
    // A newly written file is not executable, and a search of the PATH passes over files without
    // that permission.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_savedPath = qgetenv("PATH");
    // Put in front, so that this program is found before an installed one of the same name; the
    // rest of the PATH stays usable.
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_savedPath);

    m_savedTz = qgetenv("TZ");
    // An unset variable is kept as a null array, the form that makes setTz() unset it again in
    // cleanupTestCase().
    if (!qEnvironmentVariableIsSet("TZ"))
        m_savedTz = QByteArray();
    // In this notation the sign counts hours west of Greenwich, so -9 is nine hours east. Tests
    // rely on this zone being in force when they start; one that changes it has to put it back.
    setTz("JST-9");
}

// Undoes initTestCase(). The hooks capture this object, so they have to be dropped before it is
// destroyed.
void TestDialogs::cleanupTestCase()
{
    setTz(m_savedTz);
    qputenv("PATH", m_savedPath);
    platform::setFakeClock(std::nullopt);
    platform::setBeepHook(nullptr);
    platform::setOpenHook(nullptr);
    platform::setLaunchHook(nullptr);
}

void TestDialogs::init()
{
    // The pointer is not kept: the window is reached through the global RYX, which the next line
    // checks, and cleanup() deletes it through the same global.
    new TRYX(QStringList());
    QVERIFY(RYX);
    // Reset after the construction, so that whatever the window does while starting does not count
    // for the test.
    m_beeps = 0;
    m_opened.clear();
    m_launched.clear();
}

void TestDialogs::cleanup()
{
    delete RYX;
    // Windows that asked for deletion with deleteLater() go away only when such events are
    // delivered, and no event loop runs between the test and this point. Sending them here lets
    // the checks below see the final state and keeps a window from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!FrmExp);
    QVERIFY(!FrmPoint && !FrmMemo && !FrmClear && !FrmVersion);
}

// Every window: its name, caption, fixed client size, the buttons Enter and Escape
// press, and a title bar without maximise or help buttons.
void TestDialogs::windowFrames_data()
{
    // The values streamed into a row must follow the order and the types of these columns;
    // windowFrames() fetches them by name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("defaultButton");

    QTest::newRow("point") << "FrmPoint" << "観測地点 (RYX)" << QSize(232, 203) << "BtnOk";
    QTest::newRow("memo") << "FrmMemo" << "天体メモ (RYX)" << QSize(312, 93) << "BtnOk";
    QTest::newRow("clear") << "FrmClear" << "クリア (RYX)" << QSize(232, 193) << "BtnClear";
    QTest::newRow("version") << "FrmVersion" << "RYX ﾊﾞｰｼﾞｮﾝ情報" << QSize(292, 193) << "Btn_OK";
    // The empty name means that no button of this window is expected to be the default.
    QTest::newRow("altaz") << "FrmExp" << "高度・方位角 (RYX)" << QSize(247, 158) << "";
}

void TestDialogs::windowFrames()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QString, defaultButton);

    // The windows are built directly, without the main window's commands, so no modal loop is
    // involved and the frame can be examined at once.
    QWidget *window = nullptr;
    if (name == QLatin1String("FrmPoint"))
        window = new TFrmPoint();
    else if (name == QLatin1String("FrmMemo"))
        window = new TFrmMemo();
    else if (name == QLatin1String("FrmClear"))
        window = new TFrmClear();
    else if (name == QLatin1String("FrmVersion"))
        window = new TFrmVersion();
    else
        window = new TFrmExp();
    // A failing QCOMPARE returns from the function at once. The scoped pointer still deletes the
    // window then, which cleanup() needs, as it checks that no window global is left set.
    QScopedPointer<QWidget> owner(window);

    QCOMPARE(window->objectName(), name);
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    // Equal minimum and maximum sizes are what makes the window fixed.
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Only the altitude and azimuth window can be minimised on its own.
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), name == QLatin1String("FrmExp"));

    // Checks both directions: the named button must be the default, and the others must not be.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        QCOMPARE(button->isDefault(), button->objectName() == defaultButton);
}

// The point dialog shows the current point and stores what its fields say.
void TestDialogs::pointDialog_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("shownWest");
    QTest::addColumn<QString>("shownLong");
    QTest::addColumn<QString>("shownLong2");
    QTest::addColumn<QStringList>("typed"); // Edt_long, Edt_long2, Edt_la, Edt_la2; null: untouched
    QTest::addColumn<bool>("chooseWest");
    QTest::addColumn<double>("newLongitude");
    QTest::addColumn<double>("newLatitude");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("longitudeLabel");

    // A null string leaves a field as the dialog filled it. An empty string is different: it
    // clears the field, as the last row below does.
    const QStringList same{QString(), QString(), QString(), QString()};
    // The sign goes to the radio button and the fields show the absolute value: -135.15 gives
    // west, "135" and "15", and accepting puts the sign back.
    QTest::newRow("west shown and kept") << -135.15 << 34.26 << true << "135" << "15" << same << false << -135.15
                                         << 34.26 << 0 << "-135.15";
    // The fraction field counts hundredths when it holds two digits, so .05 has to be shown as
    // "05"; a bare "5" would be read as .5, as the next row shows.
    QTest::newRow("hundredths with a leading zero") << 135.05 << 34.26 << false << "135" << "05" << same << false
                                                    << 135.05 << 34.26 << 0 << "135.05";
    QTest::newRow("one fraction digit is tenths")
        << 135.05 << 34.26 << false << "135" << "05" << QStringList{QString(), "5", QString(), QString()} << false
        << 135.5 << 34.26 << 0 << "135.5";
    QTest::newRow("zero is east") << 0.0 << 34.26 << false << "0" << "00" << same << false << 0.0 << 34.26 << 0
                                  << "0";
    // The fraction .999 makes 99.9 hundredths, which round to 100. The whole degrees are not
    // raised in the display, but reading the fields back gives 135 + 100/100 = 136.
    QTest::newRow("fraction rounding up to a degree")
        << 135.999 << 34.26 << false << "135" << "100" << same << false << 136.0 << 34.26 << 0 << "136";
    QTest::newRow("choosing west leaves north") << 135.15 << 34.26 << false << "135" << "15" << same << true
                                                << -135.15 << 34.26 << 0 << "-135.15";
    // The limit itself belongs to the range: 180 and 00 pass without a beep, while 180 and 5 in
    // the next row mean 180.5 and are refused.
    QTest::newRow("longitude 180 accepted") << 135.15 << 34.26 << false << "135" << "15"
                                            << QStringList{"180", "00", QString(), QString()} << false << 180.0
                                            << 34.26 << 0 << "180";
    QTest::newRow("longitude beyond 180") << 135.15 << 34.26 << false << "135" << "15"
                                          << QStringList{"180", "5", QString(), QString()} << false << 135.15
                                          << 34.26 << 1 << "135.15";
    QTest::newRow("latitude beyond 90") << 135.15 << 34.26 << false << "135" << "15"
                                        << QStringList{QString(), QString(), "90", "01"} << false << 135.15 << 34.26
                                        << 1 << "135.15";
    // This row starts from another point than the rows above, and so shows that a refused
    // coordinate becomes 135.15 or 34.26 and does not fall back to the previous value. Longitude
    // and latitude are judged separately, hence two beeps.
    QTest::newRow("both whole fields empty") << 139.74 << 35.68 << false << "139" << "74"
                                             << QStringList{"", QString(), "", QString()} << false << 135.15
                                             << 34.26 << 2 << "135.15";
}

void TestDialogs::pointDialog()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(bool, shownWest);
    QFETCH(QString, shownLong);
    QFETCH(QString, shownLong2);
    QFETCH(QStringList, typed);
    QFETCH(bool, chooseWest);
    QFETCH(double, newLongitude);
    QFETCH(double, newLatitude);
    QFETCH(int, beeps);
    QFETCH(QString, longitudeLabel);

    RYX->SetObservationPoint(longitude, latitude);
    // Only the beeps that come from accepting the dialog are to be counted.
    m_beeps = 0;

    bool west = false, east = false, north = false, south = false;
    QString lo, lo2;
    whenModal([&] {
        // A failing check in here leaves just the lambda. whenModal() then closes the dialog, the
        // command returns, and the comparisons below still run.
        QVERIFY(FrmPoint);
        west = FrmPoint->R_West->isChecked();
        east = FrmPoint->R_East->isChecked();
        lo = FrmPoint->Edt_long->text();
        lo2 = FrmPoint->Edt_long2->text();
        platform::Edit *edits[] = {FrmPoint->Edt_long, FrmPoint->Edt_long2, FrmPoint->Edt_la, FrmPoint->Edt_la2};
        for (int i = 0; i < 4; ++i)
            if (!typed.at(i).isNull())
                retype(edits[i], typed.at(i));
        if (chooseWest)
            QTest::mouseClick(FrmPoint->R_West, Qt::LeftButton);
        // Read after the typing and the click on west, to show that changing the longitude's side
        // does not move the latitude's radio pair.
        north = FrmPoint->R_Plus->isChecked();
        south = FrmPoint->R_Minus->isChecked();
        QTest::mouseClick(FrmPoint->BtnOk, Qt::LeftButton);
    });
    // Returns when the dialog has closed, so the variables filled by the actions and the stored
    // point are final from here on.
    RYX->M_PointClick();

    QCOMPARE(west, shownWest);
    QCOMPARE(east, !shownWest);
    QCOMPARE(lo, shownLong);
    QCOMPARE(lo2, shownLong2);
    // The latitudes in the rows are positive, so north is expected throughout.
    QVERIFY(north && !south);
    double lon = 0, lat = 0;
    RYX->GetObservationPoint(&lon, &lat);
    // QCOMPARE on doubles allows a tiny relative difference, which is needed because the stored
    // value is put together from two fields.
    QCOMPARE(lon, newLongitude);
    QCOMPARE(lat, newLatitude);
    QCOMPARE(m_beeps, beeps);
    QCOMPARE(RYX->L_longitude->text(), longitudeLabel);
}

// Leaving the dialog any other way than "決定" keeps the point, whatever was typed.
void TestDialogs::pointCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestDialogs::pointCancel()
{
    QFETCH(QString, how);
    // A point in the west and south, with fields and a radio button changed below: had the dialog
    // stored what it held, both coordinates would differ from these.
    RYX->SetObservationPoint(-70.4, -24.62);
    whenModal([&] {
        retype(FrmPoint->Edt_long, QStringLiteral("12"));
        retype(FrmPoint->Edt_la2, QString());
        QTest::mouseClick(FrmPoint->R_Plus, Qt::LeftButton);
        if (how == QLatin1String("button"))
            QTest::mouseClick(FrmPoint->BtnCancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(FrmPoint->Edt_long, Qt::Key_Escape);
        else
            FrmPoint->close();
    });
    RYX->M_PointClick();

    double lon = 0, lat = 0;
    RYX->GetObservationPoint(&lon, &lat);
    QCOMPARE(lon, -70.4);
    QCOMPARE(lat, -24.62);
    QCOMPARE(RYX->L_latitude->text(), QStringLiteral("-24.62"));
    // The latitude fraction was emptied, yet leaving without accepting must not complain about the
    // fields.
    QCOMPARE(m_beeps, 0);
}

// Only digits can be typed, and no more than a field holds; Enter accepts.
void TestDialogs::pointKeyFilter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("longitude");

    // The point starts at 135.15 and only one field is changed: "123" joins the untouched "15" to
    // give 123.15.
    QTest::newRow("signs, point, blank and letters dropped") << "Edt_long" << "-1 2.a+3" << "123" << 123.15;
    QTest::newRow("three digits at most") << "Edt_long" << "1234" << "123" << 123.15;
    // The full-width 1 is a digit to Unicode but not to the field. The "2" that remains is a
    // single fraction digit and so means tenths: 135.2.
    QTest::newRow("full-width digits dropped") << "Edt_long2" << "１2" << "2" << 135.2;
    QTest::newRow("two fraction digits at most") << "Edt_long2" << "987" << "98" << 135.98;
}

void TestDialogs::pointKeyFilter()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, longitude);

    RYX->SetObservationPoint(135.15, 34.26);
    QString shown;
    whenModal([&] {
        auto *edit = FrmPoint->findChild<platform::Edit *>(field);
        QVERIFY(edit);
        // The field is emptied first because the first key of a row may be one that the field
        // drops, which could not be relied on to replace the selected text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, keys);
        // Read before Return, which accepts the dialog and ends its modal loop.
        shown = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    RYX->M_PointClick();

    QCOMPARE(shown, text);
    double lon = 0;
    RYX->GetObservationPoint(&lon, nullptr);
    QCOMPARE(lon, longitude);
}

// The zone the calculation uses, shown with a full-width colon.
void TestDialogs::pointZone_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QString>("text");
    // The TZ strings count west as positive, the opposite of the text shown: "JST-9" appears as
    // +09 and "PST8" as -08.
    QTest::newRow("nine hours east") << QByteArray("JST-9") << "+09：00";
    QTest::newRow("eight hours west") << QByteArray("PST8") << "-08：00";
    // An offset of zero is shown as a name, not as +00：00.
    QTest::newRow("Greenwich") << QByteArray("GMT0") << "GMT";
    // A named zone comes from the system's zone database, unlike the three rows above, whose
    // strings carry their offset themselves.
    QTest::newRow("system zone with half an hour") << QByteArray("Asia/Kolkata") << "+05：30";
}

void TestDialogs::pointZone()
{
    QFETCH(QByteArray, tz);
    QFETCH(QString, text);

    // Changed before the dialog is opened, since the label is read from the window that the
    // command brings up.
    setTz(tz);
    QString shown;
    QRect place, caption;
    int needed = 0, panelWidth = 0;
    whenModal([&] {
        shown = FrmPoint->Lbl_TimeZ2->text();
        place = FrmPoint->Lbl_TimeZ2->geometry();
        caption = FrmPoint->Lbl_TimeZ->geometry();
        needed = FrmPoint->Lbl_TimeZ2->sizeHint().width();
        panelWidth = FrmPoint->Pnl_TimeZ->width();
        QTest::mouseClick(FrmPoint->BtnCancel, Qt::LeftButton);
    });
    RYX->M_PointClick();
    // Restored before the first check: a failing check returns from the function and would
    // otherwise leave the foreign zone to the tests that follow.
    setTz("JST-9");

    QCOMPARE(shown, text);
    // Nothing of the text is cut off: a lost sign would name the opposite zone.
    QVERIFY(place.width() >= needed);
    // QRect::right() is the last column a label covers, so a strict comparison lets the two labels
    // touch but not overlap. In the same way the last column must lie below the panel's width.
    QVERIFY(place.left() > caption.right());
    QVERIFY(place.right() < panelWidth);
}

// A double-click on either zone label opens the system's date and time settings;
// the dialog stays open.
void TestDialogs::pointZoneDoubleClick()
{
    bool openAfterFirst = false, openAfterSecond = false;
    QStringList launched;
    whenModal([&] {
        QTest::mouseDClick(FrmPoint->Lbl_TimeZ, Qt::LeftButton);
        // The global is tested before it is used, because a double-click that closed the dialog
        // might also have cleared it.
        openAfterFirst = FrmPoint && FrmPoint->isVisible();
        QTest::mouseDClick(FrmPoint->Lbl_TimeZ2, Qt::LeftButton);
        openAfterSecond = FrmPoint && FrmPoint->isVisible();
        launched = m_launched;
        QTest::mouseClick(FrmPoint->BtnCancel, Qt::LeftButton);
    });
    RYX->M_PointClick();

    QVERIFY(openAfterFirst);
    QVERIFY(openAfterSecond);
    // One launch for each label, both finding the program that initTestCase() wrote.
    QCOMPARE(launched, QStringList({"gnome-control-center datetime", "gnome-control-center datetime"}));
    QVERIFY(FrmPoint == nullptr);
}

// Tab runs through the longitude row, the latitude row and the two buttons; each
// radio pair is its own group.
void TestDialogs::pointTabOrder()
{
    // The dialog is not shown here; its focus chain and its radio groups exist as soon as it is
    // built.
    TFrmPoint dialog;
    const QList<QWidget *> expected{dialog.R_East, dialog.R_West, dialog.Edt_long, dialog.Edt_long2,
                                    dialog.R_Plus, dialog.R_Minus, dialog.Edt_la,  dialog.Edt_la2,
                                    dialog.BtnOk,  dialog.BtnCancel};
    // The focus chain is a ring that also runs through widgets which Tab does not stop at.
    // Starting at R_East, the loop keeps only the expected ones and ends on coming back to the
    // start, so the comparison catches a wrong order as well as a missing field.
    QList<QWidget *> chain;
    QWidget *w = dialog.R_East;
    do {
        if (expected.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != dialog.R_East);
    QCOMPARE(chain, expected);

    QVERIFY(dialog.R_East->isChecked());
    QVERIFY(dialog.R_Plus->isChecked());
    // Were the four radio buttons in one group, checking R_Minus would uncheck R_West again; the
    // checks below would notice it.
    dialog.R_West->setChecked(true);
    dialog.R_Minus->setChecked(true);
    QVERIFY(!dialog.R_East->isChecked());
    QVERIFY(dialog.R_West->isChecked());
    QVERIFY(!dialog.R_Plus->isChecked());
    QVERIFY(dialog.R_Minus->isChecked());
}

// Opening the window computes nothing: placeholders until the first calculation,
// no warning, and the warning carries no tooltip.
void TestDialogs::altAzBeforeCalculation()
{
    RYX->OpenFeature(FeatureAltAz);
    QVERIFY(FrmExp);
    QVERIFY(RYX->M_Exp->isChecked());
    QVERIFY(FrmExp->isVisible());
    QCOMPARE(FrmExp->Lbl_h->text(), noValue);
    QCOMPARE(FrmExp->Lbl_A->text(), noValue);
    // isHidden() asks about the label's own state, so the answer does not depend on whether the
    // window itself is on the screen.
    QVERIFY(FrmExp->Lbl_xyz->isHidden());
    QCOMPARE(FrmExp->Lbl_xyz->text(), QStringLiteral("要連絡"));
    QVERIFY(FrmExp->Lbl_xyz->toolTip().isEmpty());
    QCOMPARE(FrmExp->Lbl_height->toolTip(), QStringLiteral("地平線からの高度"));
    QCOMPARE(FrmExp->Lbl_Angle->toolTip(), QStringLiteral("真南から西回りの角度"));

    // Opening again brings back the same window.
    TFrmExp *first = FrmExp;
    // Minimised first, so that opening again has something to restore; the equal pointer then
    // shows that no second window was built.
    FrmExp->showMinimized();
    RYX->OpenFeature(FeatureAltAz);
    QCOMPARE(FrmExp, first);
    QVERIFY(!FrmExp->isMinimized());
}

namespace {
// A calculation at Greenwich at 0h UT for an object at right ascension 0: the hour
// angle is the LST(0) row ("hh mm xx"), as the main window then holds it.
void calculateHourAngle(const QString &lst0)
{
    // Needs three parts separated by single blanks, as they are indexed without a check.
    const QStringList f = lst0.split(QLatin1Char(' '));
    RYX->Lst0_Hour->setText(f[0]);
    RYX->Lst0_Min1->setText(f[1]);
    RYX->Lst0_Min2->setText(f[2]);
    for (platform::Edit *e : {RYX->RA_Hour, RYX->RA_Min1, RYX->RA_Min2})
        e->setText(QStringLiteral("00"));
    double latitude = 0.0;
    // The latitude is read and handed back unchanged, because only the longitude has to become 0.
    // The longitude stays at 0 after the call, so a caller's own longitude does not survive it.
    RYX->GetObservationPoint(nullptr, &latitude);
    RYX->SetObservationPoint(0.0, latitude);
    // Twelve hours before 12:00 UTC is 0h UT, where no sidereal time has passed since LST(0). With
    // longitude 0 and right ascension 0 nothing is added or taken away, so "03 00 00" gives an
    // hour angle of exactly 3 h.
    platform::setFakeClock(fixedInstant - 12 * 3600 * 1000); // 09:00 in Japan
    RYX->B_CalcClick();
    platform::setFakeClock(fixedInstant);
}
} // namespace

// Latitude 34.26, declination +20° 00′, the hour angle of the calculation.
void TestDialogs::altAzValues_data()
{
    QTest::addColumn<QString>("lst0");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("azimuth");

    // The sine of the altitude is sin 34.26 · sin 20 + cos 34.26 · cos 20 · cos 45 = 0.1925 +
    // 0.5492 = 0.7417, which is 47.877 degrees. Hour angles of 3 h and 21 h lie equally far from
    // the meridian, so they share the altitude, and their azimuths add up to 360.
    QTest::newRow("3 h") << "03 00 00" << "47.877ﾟ" << "82.169ﾟ";
    QTest::newRow("6 h") << "06 00 00" << "11.101ﾟ" << "106.74ﾟ";
    QTest::newRow("15 h") << "15 00 00" << "-20.89ﾟ" << "225.33ﾟ";
    QTest::newRow("21 h") << "21 00 00" << "47.877ﾟ" << "277.83ﾟ";
    // The mirror image of the 6 h row: 360 - 106.742 = 253.258. The expected text has that number
    // cut to six characters, not rounded.
    QTest::newRow("18 h") << "18 00 00" << "11.101ﾟ" << "253.25ﾟ";
}

void TestDialogs::altAzValues()
{
    QFETCH(QString, lst0);
    QFETCH(QString, altitude);
    QFETCH(QString, azimuth);

    RYX->SetObservationPoint(135.15, 34.26);
    RYX->Dec_Deg->setText(QStringLiteral("20"));
    RYX->Dec_Min->setText(QStringLiteral("00"));
    RYX->Dec_Plus->setChecked(true);
    // The window is opened before the calculation, as it is the calculation that fills its labels.
    RYX->OpenFeature(FeatureAltAz);
    calculateHourAngle(lst0);

    QCOMPARE(FrmExp->Lbl_h->text(), altitude);
    QCOMPARE(FrmExp->Lbl_A->text(), azimuth);
    QVERIFY(FrmExp->Lbl_xyz->isHidden());
    QCOMPARE(m_beeps, 0);
}

// The warning: shown with a beep when the two azimuths disagree, hidden by a
// refresh that agrees after the quadrant correction, left alone by one that agrees
// at once.
void TestDialogs::altAzWarning_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("south");
    QTest::addColumn<QString>("degrees");
    QTest::addColumn<QString>("lst0"); // the hour angle
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<int>("beeps");

    // At the pole the azimuth has no meaning, and the two computations part.
    QTest::newRow("disagreement shows") << -90.0 << true << "89" << "00 02 00" << false << true << 1;
    // Latitude and declination are those of altAzValues_data(), where 6 h gives an azimuth of
    // 106.74, past 90 degrees and in need of the correction, while 3 h gives 82.169 and agrees
    // without it.
    QTest::newRow("corrected agreement hides") << 34.26 << false << "20" << "06 00 00" << true << false << 0;
    QTest::newRow("immediate agreement keeps") << 34.26 << false << "20" << "03 00 00" << true << true << 0;
    QTest::newRow("immediate agreement keeps hidden") << 34.26 << false << "20" << "03 00 00" << false << false << 0;
}

void TestDialogs::altAzWarning()
{
    QFETCH(double, latitude);
    QFETCH(bool, south);
    QFETCH(QString, degrees);
    QFETCH(QString, lst0);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shownAfter);
    QFETCH(int, beeps);

    RYX->SetObservationPoint(135.15, latitude);
    RYX->Dec_Deg->setText(degrees);
    RYX->Dec_Min->setText(QStringLiteral("00"));
    (south ? RYX->Dec_Minus : RYX->Dec_Plus)->setChecked(true);
    RYX->OpenFeature(FeatureAltAz);
    // Forces the starting state that the row asks for, so that "hidden by the refresh" and "left
    // alone" can be told apart.
    FrmExp->Lbl_xyz->setVisible(shownBefore);
    m_beeps = 0;
    calculateHourAngle(lst0);

    QCOMPARE(!FrmExp->Lbl_xyz->isHidden(), shownAfter);
    QCOMPARE(m_beeps, beeps);
    // Near the pole the formulas come close to dividing by zero; the labels must still hold
    // numbers.
    QVERIFY(!FrmExp->Lbl_h->text().contains(QLatin1String("nan"), Qt::CaseInsensitive));
    QVERIFY(!FrmExp->Lbl_A->text().contains(QLatin1String("nan"), Qt::CaseInsensitive));
}

// After "計算" the window shows what the latest hour angle, the declination row and
// the latitude give; a new latitude shows with the next calculation.
void TestDialogs::altAzAfterCalculation()
{
    RYX->Lst0_Hour->setText(QStringLiteral("06"));
    RYX->Lst0_Min1->setText(QStringLiteral("40"));
    RYX->Lst0_Min2->setText(QStringLiteral("50"));
    RYX->RA_Hour->setText(QStringLiteral("05"));
    RYX->RA_Min1->setText(QStringLiteral("35"));
    RYX->RA_Min2->setText(QStringLiteral("30"));
    RYX->Dec_Minus->setChecked(true);
    RYX->Dec_Deg->setText(QStringLiteral("05"));
    RYX->Dec_Min->setText(QStringLiteral("23"));
    RYX->SetObservationPoint(135.15, 34.26);
    RYX->OpenFeature(FeatureAltAz);

    QTest::mouseClick(RYX->B_Calc, Qt::LeftButton);
    // The last field of each time holds hundredths of a minute: LST(0) is 6h 40.50m and the right
    // ascension 5h 35.30m. Twelve hours of UT make 12h 01m 58s of sidereal time, and 135.15
    // degrees add 9h 00m 36s. The sum, 27h 43m 04s, is 3h 43m 04s after taking off a day; less 5h
    // 35m 18s it gives 22h 07m 46s.
    QCOMPARE(RYX->HA->text(), QStringLiteral("22h 07m 46s"));
    // The sign applies to degrees and minutes together: -(5 + 0.3833), not -5 + 0.3833.
    const double declination = -(5 + 23 / 60.0);
    // The expected texts come from the same function with the unrounded hour angle, which proves
    // that the right values reach the window. The literal beginnings below check the numbers
    // themselves.
    core::AltAzResult expected = core::altAz(34.26, RYX->HourAngleValue, declination);
    QCOMPARE(FrmExp->Lbl_h->text(), QString::fromStdString(expected.altitudeText));
    QCOMPARE(FrmExp->Lbl_A->text(), QString::fromStdString(expected.azimuthText));
    // The Orion nebula about two hours before it crosses the meridian, seen from
    // Osaka: some 42 degrees up, 39 degrees east of south.
    QVERIFY(FrmExp->Lbl_h->text().startsWith(QLatin1String("42.3")));
    // Azimuth is counted from due south by way of west, so about 39.3 degrees east of south reads
    // as 320.7.
    QVERIFY(FrmExp->Lbl_A->text().startsWith(QLatin1String("320.")));

    // A new latitude waits for the next calculation (Sydney: 51 degrees up).
    const QString before = FrmExp->Lbl_h->text();
    RYX->SetObservationPoint(135.15, -33.87);
    // Setting the point alone must not refresh the open window.
    QCOMPARE(FrmExp->Lbl_h->text(), before);
    QTest::mouseClick(RYX->B_Calc, Qt::LeftButton);
    expected = core::altAz(-33.87, RYX->HourAngleValue, declination);
    QCOMPARE(FrmExp->Lbl_h->text(), QString::fromStdString(expected.altitudeText));
    QVERIFY(FrmExp->Lbl_h->text().startsWith(QLatin1String("51.4")));
}

// Closing the window tells the main window, which clears its check mark and lets
// later calculations pass it by.
void TestDialogs::altAzClose()
{
    RYX->OpenFeature(FeatureAltAz);
    // A QPointer becomes null when its object is destroyed, so it can tell a window that is merely
    // closed from one that is gone.
    QPointer<TFrmExp> window = FrmExp;
    QVERIFY(window->close());
    QVERIFY(!RYX->M_Exp->isChecked());
    // The global is cleared by closing, before the window object itself is deleted by the event
    // sent on the next line.
    QVERIFY(!FrmExp);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // With the window destroyed, a calculation has to run without reaching for it.
    QTest::mouseClick(RYX->B_Calc, Qt::LeftButton);

    // The next opening builds a fresh window with placeholders again.
    RYX->OpenFeature(FeatureAltAz);
    QVERIFY(FrmExp);
    QCOMPARE(FrmExp->Lbl_A->text(), noValue);
}

void TestDialogs::memoOk_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");   // null: left as it was
    QTest::addColumn<QString>("pasted");  // null: nothing pasted
    QTest::addColumn<QString>("memo");

    // Leading blanks belong to the memo; the cut is made at the end only.
    QTest::newRow("blanks cut at the end only") << "" << "  abc  " << QString() << "  abc";
    QTest::newRow("only blanks") << "M42" << "   " << QString() << "";
    // The last character is a full-width space, which is not among the blanks that are cut.
    QTest::newRow("full-width space kept") << "" << "M31　" << QString() << "M31　";
    QTest::newRow("pasted tab and blanks cut") << "" << "" << "NGC 7000\t  " << "NGC 7000";
    // Accepting trims even when nothing was typed, so a stored "M57  " becomes "M57".
    QTest::newRow("trim without editing") << "M57  " << QString() << QString() << "M57";
    // The star exists in CP932 and stays. The Hangul syllable and the emoji do not, and each
    // becomes one question mark, although the emoji takes two UTF-16 units.
    QTest::newRow("what CP932 cannot hold") << "" << "★한 M1 😀" << QString() << "★? M1 ?";
}

void TestDialogs::memoOk()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, memo);

    RYX->SetMemo(before);
    QString shown;
    whenModal([&] {
        QVERIFY(FrmMemo);
        // Read before the typing: the dialog shows the stored memo as it is, with its trailing
        // blanks.
        shown = FrmMemo->Edt_Memo->text();
        if (!typed.isNull())
            retype(FrmMemo->Edt_Memo, typed);
        if (!pasted.isNull()) {
            // Pasting brings in text that does not pass through single key events, and a tab,
            // which as a key would move the focus.
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(FrmMemo->Edt_Memo, Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClick(FrmMemo->Edt_Memo, Qt::Key_Return);
    });
    RYX->M_MemoClick();

    QCOMPARE(shown, before);
    QCOMPARE(RYX->GetMemo(), memo);
    QCOMPARE(RYX->statusText(), QStringLiteral("メモ： ") + memo);
}

void TestDialogs::memoCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestDialogs::memoCancel()
{
    QFETCH(QString, how);
    // The trailing blanks reveal a cancel that stores after all: accepting would cut them, even
    // without an edit.
    RYX->SetMemo(QStringLiteral("M13  "));
    whenModal([&] {
        retype(FrmMemo->Edt_Memo, QStringLiteral("M92"));
        if (how == QLatin1String("button"))
            QTest::mouseClick(FrmMemo->BtnCancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(FrmMemo->Edt_Memo, Qt::Key_Escape);
        else
            FrmMemo->close();
    });
    RYX->M_MemoClick();

    QCOMPARE(RYX->GetMemo(), QStringLiteral("M13  "));
    QCOMPARE(RYX->statusText(), QStringLiteral("メモ： M13  "));
}

// The memo edit has the focus when the dialog opens, and its text is not selected,
// neither then nor when the Tab key comes back to it.
void TestDialogs::memoFocusWithoutSelection()
{
    RYX->SetMemo(QStringLiteral("Andromeda"));
    QString focusAtOpen, focusAfterTabs;
    // Both start as true, the wrong answer, so that the test fails if the actions do not run to
    // their end.
    bool selectedAtOpen = true, selectedAfterTabs = true;
    whenModal([&] {
        // QApplication::focusWidget() names a widget only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(FrmMemo));
        auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        focusAtOpen = focusName();
        selectedAtOpen = FrmMemo->Edt_Memo->hasSelectedText();
        // Three Tabs lead once round the dialog and back to the edit; each key goes to the widget
        // that has the focus at that moment. A QLineEdit normally selects its text when Tab enters
        // it, which is the behaviour ruled out here.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusAfterTabs = focusName();
        selectedAfterTabs = FrmMemo->Edt_Memo->hasSelectedText();
        QTest::keyClick(FrmMemo->Edt_Memo, Qt::Key_Escape);
    });
    RYX->M_MemoClick();

    QCOMPARE(focusAtOpen, QStringLiteral("Edt_Memo"));
    QVERIFY(!selectedAtOpen);
    QCOMPARE(focusAfterTabs, QStringLiteral("Edt_Memo"));
    QVERIFY(!selectedAfterTabs);
}

// Gives every field that the clear dialog can empty a recognisable content, with the declination
// set south and a memo. The calculation at the end fills the result labels too, so that
// clearRows() can show that they survive.
void TestDialogs::fillMainWindow()
{
    for (platform::Edit *e : {RYX->Lst0_Hour, RYX->Lst0_Min1, RYX->Lst0_Min2, RYX->RA_Hour, RYX->RA_Min1,
                              RYX->RA_Min2, RYX->Dec_Deg, RYX->Dec_Min})
        e->setText(QStringLiteral("12"));
    RYX->Dec_Minus->setChecked(true);
    RYX->SetMemo(QStringLiteral("M42"));
    RYX->B_CalcClick();
}

// Every opening starts with LST(0) unchecked, the rest checked, and the focus on LST(0).
void TestDialogs::clearDefaults()
{
    for (int opening = 0; opening < 2; ++opening) {
        // Each variable starts with the opposite of what is expected, so that actions which did
        // not run cannot pass.
        bool lst0 = true, ra = false, dec = false, memo = false;
        QString focus;
        whenModal([&] {
            lst0 = FrmClear->CBox_Lst0->isChecked();
            ra = FrmClear->CBox_RA->isChecked();
            dec = FrmClear->CBox_Dec->isChecked();
            memo = FrmClear->CBox_Memo->isChecked();
            if (QWidget *f = FrmClear->focusWidget())
                focus = f->objectName();
            // Turn every box around before leaving; the next opening must not remember it.
            for (QCheckBox *box : {FrmClear->CBox_Lst0, FrmClear->CBox_RA, FrmClear->CBox_Dec, FrmClear->CBox_Memo})
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(FrmClear->BtnCancel, Qt::LeftButton);
        });
        RYX->B_ClearClick();

        QVERIFY(!lst0);
        QVERIFY(ra && dec && memo);
        QCOMPARE(focus, QStringLiteral("CBox_Lst0"));
    }
}

void TestDialogs::clearRows_data()
{
    // The toggled boxes are changes to the starting state, LST(0) off and the other three on.
    // Clearing LST(0) alone therefore takes all four clicks, and clearing everything takes one.
    QTest::addColumn<QStringList>("toggled");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("lst0Cleared");
    QTest::addColumn<bool>("raCleared");
    QTest::addColumn<bool>("decCleared");
    QTest::addColumn<bool>("memoCleared");

    QTest::newRow("Enter at once") << QStringList() << true << false << true << true << true;
    QTest::newRow("only LST(0)") << QStringList{"CBox_Lst0", "CBox_RA", "CBox_Dec", "CBox_Memo"} << false << true
                                 << false << false << false;
    QTest::newRow("only the declination") << QStringList{"CBox_RA", "CBox_Memo"} << false << false << false << true
                                          << false;
    QTest::newRow("everything") << QStringList{"CBox_Lst0"} << false << true << true << true << true;
    QTest::newRow("nothing") << QStringList{"CBox_RA", "CBox_Dec", "CBox_Memo"} << false << false << false << false
                             << false;
}

void TestDialogs::clearRows()
{
    QFETCH(QStringList, toggled);
    QFETCH(bool, byEnter);
    QFETCH(bool, lst0Cleared);
    QFETCH(bool, raCleared);
    QFETCH(bool, decCleared);
    QFETCH(bool, memoCleared);

    fillMainWindow();
    const QString lst = RYX->LST->text();
    const QString ha = RYX->HA->text();
    const QString ha2 = RYX->HA_2->text();
    double lon = 0, lat = 0;
    RYX->GetObservationPoint(&lon, &lat);

    whenModal([&] {
        for (const QString &name : toggled)
            QTest::mouseClick(FrmClear->findChild<QCheckBox *>(name), Qt::LeftButton);
        // Return is sent to the widget with the focus, not to the button, to check that the
        // default button answers it from there.
        if (byEnter)
            QTest::keyClick(FrmClear->focusWidget() ? FrmClear->focusWidget() : FrmClear, Qt::Key_Return);
        else
            QTest::mouseClick(FrmClear->BtnClear, Qt::LeftButton);
    });
    RYX->B_ClearClick();

    const QString lst0Text = lst0Cleared ? QString() : QStringLiteral("12");
    QCOMPARE(RYX->Lst0_Hour->text(), lst0Text);
    QCOMPARE(RYX->Lst0_Min1->text(), lst0Text);
    QCOMPARE(RYX->Lst0_Min2->text(), lst0Text);
    const QString raText = raCleared ? QString() : QStringLiteral("12");
    QCOMPARE(RYX->RA_Hour->text(), raText);
    QCOMPARE(RYX->RA_Min1->text(), raText);
    QCOMPARE(RYX->RA_Min2->text(), raText);
    const QString decText = decCleared ? QString() : QStringLiteral("12");
    QCOMPARE(RYX->Dec_Deg->text(), decText);
    QCOMPARE(RYX->Dec_Min->text(), decText);
    // Clearing the declination also puts its sign back to plus; otherwise the minus set by
    // fillMainWindow() must remain.
    QCOMPARE(RYX->Dec_Plus->isChecked(), decCleared);
    QCOMPARE(RYX->Dec_Minus->isChecked(), !decCleared);
    QCOMPARE(RYX->GetMemo(), memoCleared ? QString() : QStringLiteral("M42"));
    QCOMPARE(RYX->statusText(), memoCleared ? QStringLiteral("メモ： ") : QStringLiteral("メモ： M42"));

    // Results, point and options are not the dialog's business.
    QCOMPARE(RYX->LST->text(), lst);
    QCOMPARE(RYX->HA->text(), ha);
    QCOMPARE(RYX->HA_2->text(), ha2);
    double lon2 = 0, lat2 = 0;
    RYX->GetObservationPoint(&lon2, &lat2);
    QCOMPARE(lon2, lon);
    QCOMPARE(lat2, lat);
}

void TestDialogs::clearCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestDialogs::clearCancel()
{
    QFETCH(QString, how);
    fillMainWindow();
    whenModal([&] {
        // With LST(0) turned on all four boxes are checked, so a cancel that cleared anything
        // would show in the fields below.
        QTest::mouseClick(FrmClear->CBox_Lst0, Qt::LeftButton);
        if (how == QLatin1String("button"))
            QTest::mouseClick(FrmClear->BtnCancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(FrmClear->CBox_Lst0, Qt::Key_Escape);
        else
            FrmClear->close();
    });
    RYX->B_ClearClick();

    for (platform::Edit *e : {RYX->Lst0_Hour, RYX->Lst0_Min1, RYX->Lst0_Min2, RYX->RA_Hour, RYX->RA_Min1,
                              RYX->RA_Min2, RYX->Dec_Deg, RYX->Dec_Min})
        QCOMPARE(e->text(), QStringLiteral("12"));
    QVERIFY(RYX->Dec_Minus->isChecked());
    QCOMPARE(RYX->GetMemo(), QStringLiteral("M42"));
}

void TestDialogs::versionTexts()
{
    QString version, author, address, hint;
    bool hand = false, icon = false;
    whenModal([&] {
        // The texts are copied while the dialog is up and compared only after the command has
        // returned, when FrmVersion can no longer be used.
        version = FrmVersion->VersionText->text();
        author = FrmVersion->CopyrightName->text();
        address = FrmVersion->Lbl_Web->text();
        hint = FrmVersion->Lbl_Web->toolTip();
        hand = FrmVersion->Lbl_Web->cursor().shape() == Qt::PointingHandCursor;
        icon = !FrmVersion->ProgramIcon->pixmap().isNull();
        QTest::mouseClick(FrmVersion->Btn_OK, Qt::LeftButton);
    });
    RYX->M_VersionClick();

    QCOMPARE(version, QStringLiteral("Version 2.8.5.0"));
    QCOMPARE(author, QStringLiteral(RYX_AUTHOR));
    QCOMPARE(address, QStringLiteral(RYX_HOMEPAGE));
    QCOMPARE(hint, QStringLiteral("製作者のＨＰを表示します。"));
    QVERIFY(hand);
    QVERIFY(icon);
}

// The version dialog has no cancel button: Escape leaves it open, Enter closes it.
void TestDialogs::versionEscapeKeepsOpen()
{
    bool openAfterEscape = false;
    bool closedByEnter = false;
    whenModal([&] {
        QTest::keyClick(FrmVersion, Qt::Key_Escape);
        openAfterEscape = FrmVersion->isVisible();
        QTest::keyClick(FrmVersion->Btn_OK, Qt::Key_Return);
        // The dialog can still be asked after Return has closed it, because these actions run
        // inside its modal loop and the command has not yet returned.
        closedByEnter = !FrmVersion->isVisible();
    });
    RYX->M_VersionClick();

    QVERIFY(openAfterEscape);
    QVERIFY(closedByEnter);
}

// A click on the address asks first; Yes opens it, and the dialog stays open either way.
void TestDialogs::versionHomePage_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDialogs::versionHomePage()
{
    QFETCH(bool, yes);

    QString question, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool stillOpen = false;
    whenModal([&] {
        // The inner actions have to be armed before the click on the address: that click opens the
        // question box and does not return until the box is answered. The inner timer fires in the
        // box's own modal loop and presses Yes or No; then the outer actions go on in the version
        // dialog.
        whenModal([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            question = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        });
        QTest::mouseClick(FrmVersion->Lbl_Web, Qt::LeftButton);
        // Reached after the question is answered, so it shows that neither answer closes the
        // version dialog.
        stillOpen = FrmVersion->isVisible();
        QTest::mouseClick(FrmVersion->Btn_OK, Qt::LeftButton);
    });
    RYX->M_VersionClick();

    QCOMPARE(question, QStringLiteral("製作者のＨＰを表示しますか？"));
    QCOMPARE(caption, QStringLiteral("RYX"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(stillOpen);
    // The open hook records addresses instead of starting a browser: Yes must leave exactly one
    // entry, No none.
    if (yes)
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral(RYX_HOMEPAGE))});
    else
        QVERIFY(m_opened.isEmpty());
}

// Supplies main() with an application object and runs the test class. The moc file included below
// is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
