// Tonight's observing list window: opened from the menu (and by Ctrl+B from an entry
// field), its rows in the order of transit with what they say for stars that never set
// or never rise and for the Moon and a planet, objects added from the find dialog and
// from the main window, removed with Delete and chosen with Enter, the list file kept
// at each change with the lines it could not read, opened and saved elsewhere,
// following the main window and the clock; and the chart's line at the mount's limit.
#include <QtTest>

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>

#include "app/ryxMain.h"
#include "core/catalog.h"
#include "core/hourangle.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxList.h"
#include "guitest.h"
#include "model/observinglist.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "testfiles.h"

using namespace guitest;

namespace {

// Tokyo with the LST from the date, as the night chart's tests have it.
const QByteArray tokyoSettings = "[Point]\r\nLongitude=139.77\r\nLatitude=35.68\r\n[Option]\r\nLst0FromDate=1\r\n";

QString cell(int row, int column)
{
    return RYX->listWindow()->T_List->model()->index(row, column).data().toString();
}

QStringList column(int c)
{
    QStringList texts;
    for (int row = 0; row < RYX->listWindow()->T_List->model()->rowCount(); ++row)
        texts << cell(row, c);
    return texts;
}

// The catalogue's names (or the user's) of the rows, in the order shown.
QStringList names()
{
    QStringList n;
    for (int row = 0; row < RYX->listWindow()->T_List->model()->rowCount(); ++row)
        n << RYX->observingList().items()[std::size_t(RYX->listWindow()->itemAt(row))].name;
    return n;
}

int rowNamed(const QString &name)
{
    return int(names().indexOf(name));
}

// The next file dialog answered with a file, typed as a user would: selectFile()
// leaves a focused name field alone.
void chooseFile(const QString &path)
{
    whenModal([path](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        d->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        static_cast<QDialog *>(d)->accept();
    });
}

const core::CatalogObject &catalogObject(const char *name)
{
    return *storage::builtInCatalog().match(name).object;
}

} // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openedByCtrlBFromAnEntryField();
    void rowsInTheOrderOfTransit();
    void addedFromTheFindDialog();
    void addedFromTheMainWindow_data();
    void addedFromTheMainWindow();
    void removedAndChosen();
    void unreadLinesToldAndKept();
    void openedAndSavedElsewhere();
    void followsTheObservationAndTheClock();
    void titleNamesTheNight_data();
    void titleNamesTheNight();
    void chartShowsTheLimit();
    void limitColumnFollowsTheAction_data();
    void limitColumnFollowsTheAction();

private:
    // A window over a folder of its own, with a list file and settings, at 21:00 in
    // Tokyo on 2026-12-16.
    void start(const QByteArray &list, const QByteArray &settings = tokyoSettings);
    QString listPath() const { return m_dir->filePath("ryxlist.txt"); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestListWindow::init()
{
    qputenv("TZ", "JST-9");
    tzset();
    setJapanClock(2026, 12, 16, 21, 0, 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    platform::setProgramDirOverride(m_dir->path());
}

void TestListWindow::start(const QByteArray &list, const QByteArray &settings)
{
    QVERIFY(testfiles::writeBytes(m_dir->filePath("ryx.ini"), settings));
    if (!list.isNull())
        QVERIFY(testfiles::writeBytes(listPath(), list));
    new TRYX(QStringList());
    QVERIFY(RYX);
}

void TestListWindow::cleanup()
{
    const QPointer<TFrmList> window = RYX ? RYX->listWindow() : nullptr;
    delete RYX;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!window, "the list outlived the main window");
}

void TestListWindow::openedByCtrlBFromAnEntryField()
{
    start("M42\n");
    RYX->show();
    QVERIFY(QTest::qWaitForWindowActive(RYX));
    // Under 天体, after 今夜の高度.
    const QList<QAction *> sky = RYX->M_Sky->actions();
    QCOMPARE(sky.indexOf(RYX->M_List), sky.indexOf(RYX->M_Chart) + 1);
    QCOMPARE(RYX->M_List->text(), QString("観測リスト (&L)..."));
    RYX->RA_Hour->setFocus();
    QTest::keyClick(RYX->RA_Hour, Qt::Key_B, Qt::ControlModifier);
    QVERIFY2(RYX->listWindow(), "Ctrl+B in an entry field opened no list");
    QVERIFY(RYX->listWindow()->isVisible());
    QCOMPARE(RYX->RA_Hour->text(), QString("00")); // the key typed nothing
    QCOMPARE(RYX->listWindow()->objectName(), QString("FrmList"));
    QCOMPARE(RYX->listWindow()->windowTitle(), QString("観測リスト — 2026/12/16（水）の夜"));
    QCOMPARE(RYX->listWindow()->T_List->objectName(), QString("T_List"));
    QStringList headers;
    for (int c = 0; c < RYX->listWindow()->T_List->model()->columnCount(); ++c)
        headers << RYX->listWindow()->T_List->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"名前", "種類", "等級", "赤経(J2000)", "赤緯(J2000)", "高度", "時角", "出", "南中", "入",
                                   "南中高度", "限界まで"}));
    QCOMPARE((QStringList{RYX->listWindow()->B_ListAdd->text(), RYX->listWindow()->B_ListOpen->text(), RYX->listWindow()->B_ListSave->text()}),
             (QStringList{"追加", "開く...", "保存..."}));
    QCOMPARE(RYX->listWindow()->L_ListFile->text(), QString("ryxlist.txt"));
    QCOMPARE(names(), QStringList{"M42"});
    // Modeless and resizable.
    QVERIFY(!RYX->listWindow()->isModal());
    const QSize before = RYX->listWindow()->size();
    RYX->listWindow()->resize(before + QSize(120, 80));
    QCOMPARE(RYX->listWindow()->size(), before + QSize(120, 80));

    // The menu again raises the one window; closed, it goes, and comes back.
    TFrmList *first = RYX->listWindow();
    RYX->M_List->trigger();
    QCOMPARE(RYX->listWindow(), first);
    RYX->listWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!RYX->listWindow(), "a closed list stays");
    RYX->M_List->trigger();
    QVERIFY(RYX->listWindow());
    QCOMPARE(names(), QStringList{"M42"});
}

void TestListWindow::rowsInTheOrderOfTransit()
{
    start("# tonight\nSirius\nAchernar\nM42\nVega\n木星\nPolaris\n月\nFomalhaut\nCanopus\n");
    RYX->OpenListWindow();
    // From the night's noon: Vega culminates in daylight, the Moon and Fomalhaut at
    // dusk, Polaris never sets; Achernar never rises here, and comes last.
    QCOMPARE(names(), (QStringList{"Vega", "月", "Fomalhaut", "Polaris", "M42", "Canopus", "Sirius", "木星", "Achernar"}));
    QCOMPARE(column(TFrmList::Transit),
             (QStringList{"昼", "16:59", "17:00", "21:09", "23:37", "00:24", "00:46", "03:57", "昇らない"}));
    QCOMPARE(column(TFrmList::Rise),
             (QStringList{"04:11", "11:31", "12:33", "沈まない", "17:50", "22:54", "19:34", "21:16", "昇らない"}));
    QCOMPARE(column(TFrmList::Set),
             (QStringList{"21:04", "23:00", "21:27", "沈まない", "05:23", "01:55", "05:58", "10:38", "昇らない"}));
    // The limit on the meridian: the time to the transit of what is east of it.
    QCOMPARE(column(TFrmList::Limit),
             (QStringList{"—", "—", "—", "0h09m", "2h36m", "3h24m", "3h46m", "6h57m", "—"}));
    const int jupiter = rowNamed("木星"), m42 = rowNamed("M42");
    QCOMPARE((QStringList{cell(jupiter, TFrmList::Type), cell(jupiter, TFrmList::RightAscension),
                          cell(jupiter, TFrmList::Magnitude)}),
             (QStringList{"惑星", "", ""}));
    QCOMPARE((QStringList{cell(m42, TFrmList::Name), cell(m42, TFrmList::RightAscension), cell(m42, TFrmList::Declination),
                          cell(m42, TFrmList::TransitAltitude)}),
             (QStringList{"オリオン大星雲  M42 Orion Nebula", "05h 35m 16.5s", "−05°23′23″", "48.948ﾟ"}));

    // What is below the horizon now is drawn as what cannot be used.
    const QColor dim = RYX->listWindow()->T_List->palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < RYX->listWindow()->T_List->model()->rowCount(); ++row) {
        const QVariant ink = RYX->listWindow()->T_List->model()->index(row, TFrmList::Name).data(Qt::ForegroundRole);
        const bool below = cell(row, TFrmList::Altitude).startsWith('-');
        QVERIFY2(below == (ink.value<QColor>() == dim), qPrintable(names()[row] + ": " + cell(row, TFrmList::Altitude)));
    }

    // Any header sorts; 南中 gives the night's order back.
    RYX->listWindow()->T_List->sortByColumn(TFrmList::Altitude, Qt::DescendingOrder);
    QCOMPARE(names().first(), QString("Polaris"));
    QCOMPARE(names().last(), QString("Canopus"));
    RYX->listWindow()->T_List->sortByColumn(TFrmList::Name, Qt::AscendingOrder);
    QCOMPARE(names().first(), QString("Achernar")); // アケルナル
    RYX->listWindow()->T_List->sortByColumn(TFrmList::Transit, Qt::AscendingOrder);
    QCOMPARE(names().first(), QString("Vega"));
    QCOMPARE(names().last(), QString("Achernar"));
}

void TestListWindow::addedFromTheFindDialog()
{
    start(QByteArray());
    RYX->OpenListWindow();
    QCOMPARE(RYX->listWindow()->T_List->model()->rowCount(), 0);
    whenModal([](QWidget *) {
        QVERIFY(RYX->findWindow());
        RYX->findWindow()->E_Find->setText("M31");
        QVERIFY(RYX->findWindow()->B_Add->isEnabled());
        QCOMPARE(RYX->findWindow()->B_Add->text(), QString("リストに追加"));
        RYX->findWindow()->B_Add->click();
        RYX->findWindow()->B_Add->click(); // once in the list
        QCOMPARE(RYX->findWindow()->L_Added->text(), QString("アンドロメダ銀河 をリストに追加しました"));
        RYX->findWindow()->E_Find->setText("jupiter");
        RYX->findWindow()->B_Add->click();
        // Nothing selected, nothing to add.
        RYX->findWindow()->L_Found->setCurrentItem(nullptr);
        QVERIFY(!RYX->findWindow()->B_Add->isEnabled());
        RYX->findWindow()->E_Find->setText("xyzzy");
        QVERIFY(!RYX->findWindow()->B_Add->isEnabled());
        RYX->findWindow()->reject();
    });
    RYX->M_FindClick();
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("M31\n木星\n"));
    QCOMPARE(names(), (QStringList{"M31", "木星"}));
    // The main window's object stays as it was.
    QVERIFY(!RYX->isLinked());
}

void TestListWindow::addedFromTheMainWindow_data()
{
    QTest::addColumn<bool>("j2000");
    QTest::addColumn<QByteArray>("line");
    // The rows as J2000 go to the file as they are; rows of the date go back to J2000,
    // so that the row stands where the main window computes the object.
    QTest::newRow("J2000 rows") << true << QByteArray("My M42\t05 35 17.0\t-05 23 00");
    QTest::newRow("rows of the date") << false << QByteArray("My M42\t05 33 55.5\t-05 24 08");
}

void TestListWindow::addedFromTheMainWindow()
{
    QFETCH(bool, j2000);
    QFETCH(QByteArray, line);
    start("Vega\n");
    RYX->OpenListWindow();
    // A linked object by its catalogue name, once.
    RYX->LinkObject(catalogObject("Polaris"));
    RYX->listWindow()->B_ListAdd->click();
    RYX->listWindow()->B_ListAdd->click();
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("Vega\nPolaris\n"));
    // The newly added row is the one selected.
    QCOMPARE(names()[RYX->listWindow()->T_List->currentIndex().row()], QString("Polaris"));

    // Typed rows, named by the memo.
    RYX->EndLink();
    RYX->M_Sec->trigger();
    RYX->RA_Hour->setText("05");
    RYX->RA_Min1->setText("35");
    RYX->RA_Min2->setText("17");
    RYX->Dec_Minus->click();
    RYX->Dec_Deg->setText("05");
    RYX->Dec_Min->setText("23");
    RYX->SetMemo("My M42");
    if (RYX->M_J2000->isChecked() != j2000)
        RYX->M_J2000->trigger();
    RYX->OpenFeature(FeatureAltAz);
    RYX->B_CalcClick();
    RYX->listWindow()->B_ListAdd->click();
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("Vega\nPolaris\n") + line + '\n');
    // Where the main window has it now.
    const int row = rowNamed("My M42");
    QCOMPARE(cell(row, TFrmList::Altitude), FrmExp->Lbl_h->text());
    QCOMPARE(cell(row, TFrmList::HourAngle), RYX->HA->text());
}

void TestListWindow::removedAndChosen()
{
    start("Sirius\nM42\nMine\t06 00 00\t+10 30 00\nVega\n");
    RYX->OpenListWindow();
    RYX->listWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(RYX->listWindow()));

    // Enter makes a row the main window's object, and shows it at once.
    RYX->listWindow()->T_List->setCurrentIndex(RYX->listWindow()->T_List->model()->index(rowNamed("M42"), 0));
    QTest::keyClick(RYX->listWindow()->T_List, Qt::Key_Return);
    QCOMPARE(RYX->linkedName(), QString("M42"));
    QCOMPARE(RYX->GetMemo(), QString("M42 Orion Nebula"));
    QCOMPARE(RYX->HA->text(), cell(rowNamed("M42"), TFrmList::HourAngle));
    // A place of the user's own: its rows, J2000, its name as the memo, no link.
    const QModelIndex mine = RYX->listWindow()->T_List->model()->index(rowNamed("Mine"), TFrmList::Name);
    const QPoint at = RYX->listWindow()->T_List->visualRect(mine).center();
    QTest::mouseClick(RYX->listWindow()->T_List->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(RYX->listWindow()->T_List->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!RYX->isLinked());
    QCOMPARE(RYX->GetMemo(), QString("Mine"));
    QVERIFY(RYX->M_J2000->isChecked());
    QCOMPARE((QStringList{RYX->RA_Hour->text(), RYX->RA_Min1->text(), RYX->RA_Min2->text(), RYX->Dec_Deg->text(),
                          RYX->Dec_Min->text()}),
             (QStringList{"06", "00", "00", "10", "30"}));
    QVERIFY(RYX->Dec_Plus->isChecked());
    QCOMPARE(RYX->HA->text(), cell(rowNamed("Mine"), TFrmList::HourAngle));

    // Delete removes the rows selected, and only their lines.
    RYX->listWindow()->T_List->clearSelection();
    RYX->listWindow()->T_List->selectionModel()->select(RYX->listWindow()->T_List->model()->index(rowNamed("Sirius"), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    RYX->listWindow()->T_List->selectionModel()->select(RYX->listWindow()->T_List->model()->index(rowNamed("Mine"), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(RYX->listWindow()->T_List, Qt::Key_Delete);
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("M42\nVega\n"));
    QCOMPARE(names(), (QStringList{"Vega", "M42"}));
}

void TestListWindow::unreadLinesToldAndKept()
{
    start("# mine\nM42\nxyzzy\nVega # bright\nNGC\n");
    QString told;
    answerBox(QMessageBox::Ok, &told);
    RYX->OpenListWindow();
    QTRY_VERIFY(!told.isEmpty());
    // One message: the file, how many lines, the first of them.
    QVERIFY2(told.contains(listPath()) && told.contains("2 行") && told.contains("3 行目") && told.contains("xyzzy"),
             qPrintable(told));
    QCOMPARE(names(), (QStringList{"Vega", "M42"}));
    RYX->LinkObject(catalogObject("Polaris"));
    RYX->listWindow()->B_ListAdd->click();
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("# mine\nM42\nxyzzy\nVega # bright\nNGC\nPolaris\n"));
}

void TestListWindow::openedAndSavedElsewhere()
{
    start("M42\n");
    const QString other = m_dir->filePath("orion.txt");
    QVERIFY(testfiles::writeBytes(other, "Betelgeuse\nRigel\n"));
    RYX->OpenListWindow();
    chooseFile(other);
    RYX->listWindow()->B_ListOpenClick();
    QCOMPARE(names(), (QStringList{"Rigel", "Betelgeuse"}));
    QCOMPARE(RYX->listWindow()->L_ListFile->text(), QString("orion.txt"));

    const QString saved = m_dir->filePath("saved.txt");
    chooseFile(saved);
    RYX->listWindow()->B_ListSaveClick();
    QCOMPARE(RYX->listWindow()->L_ListFile->text(), QString("saved.txt"));
    RYX->LinkObject(catalogObject("Sirius"));
    RYX->listWindow()->B_ListAdd->click();
    // The list is kept in the file saved; the others stay as they were.
    QCOMPARE(testfiles::readBytes(saved), QByteArray("Betelgeuse\nRigel\nSirius\n"));
    QCOMPARE(testfiles::readBytes(other), QByteArray("Betelgeuse\nRigel\n"));
    QCOMPARE(testfiles::readBytes(listPath()), QByteArray("M42\n"));
}

void TestListWindow::followsTheObservationAndTheClock()
{
    start("M42\nPolaris\n");
    RYX->OpenListWindow();
    QSignalSpy updated(RYX->listWindow(), &TFrmList::updated);
    const int m42 = rowNamed("M42");
    QCOMPARE(cell(m42, TFrmList::Altitude), QString("34.871ﾟ"));

    // A new point, refraction: at once.
    RYX->SetObservationPoint(139.77, -35.68);
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(column(TFrmList::Transit).last(), QString("昇らない"));
    RYX->SetObservationPoint(139.77, 35.68);
    QTRY_COMPARE(updated.count(), 2);
    RYX->M_Refract->trigger();
    QTRY_COMPARE(updated.count(), 3);
    QCOMPARE(cell(rowNamed("M42"), TFrmList::Altitude), QString("34.894ﾟ"));

    // Each minute, not each second.
    platform::advanceFakeClock(30'000);
    RYX->model().tick();
    QCOMPARE(updated.count(), 3);
    platform::advanceFakeClock(30'000);
    RYX->model().tick();
    QCOMPARE(updated.count(), 4);
    QVERIFY(cell(rowNamed("M42"), TFrmList::Altitude) != QString("34.894ﾟ"));
    // Past noon, the next night.
    platform::setFakeClock(instant(2026, 12, 17, 12, 0, 30, 0, 9 * 3600));
    RYX->model().tick();
    QCOMPARE(updated.count(), 5);
    QCOMPARE(cell(rowNamed("M42"), TFrmList::Rise), QString("17:46"));
    QCOMPARE(RYX->listWindow()->windowTitle(), QString("観測リスト — 2026/12/17（木）の夜"));
}

void TestListWindow::titleNamesTheNight_data()
{
    // After noon the night ahead, before it the one in progress, which began the day
    // before: the times in the rows belong to the night the title names.
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("m42Rise");
    QTest::newRow("the evening") << qint64(instant(2026, 12, 16, 21, 0, 0, 0, 9 * 3600))
                                 << "観測リスト — 2026/12/16（水）の夜" << "17:50";
    QTest::newRow("the next morning") << qint64(instant(2026, 12, 17, 11, 59, 0, 0, 9 * 3600))
                                      << "観測リスト — 2026/12/16（水）の夜" << "17:50";
    QTest::newRow("noon: the next night") << qint64(instant(2026, 12, 17, 12, 0, 0, 0, 9 * 3600))
                                          << "観測リスト — 2026/12/17（木）の夜" << "17:46";
    QTest::newRow("a Sunday in January") << qint64(instant(2027, 1, 3, 13, 0, 0, 0, 9 * 3600))
                                         << "観測リスト — 2027/01/03（日）の夜" << "16:39";
}

void TestListWindow::titleNamesTheNight()
{
    QFETCH(qint64, clock);
    QFETCH(QString, title);
    QFETCH(QString, m42Rise);
    platform::setFakeClock(clock);
    start("M42\n");
    RYX->OpenListWindow();
    QCOMPARE(RYX->listWindow()->windowTitle(), title);
    QCOMPARE(cell(rowNamed("M42"), TFrmList::Rise), m42Rise);
}

void TestListWindow::chartShowsTheLimit()
{
    start("M42\n", tokyoSettings + "[Telescope]\r\nHaLimit=60\r\n");
    RYX->LinkObject(catalogObject("M42"));
    RYX->OpenChartWindow();
    RYX->OpenListWindow();
    const core::Night &night = RYX->chartWindow()->W_Chart->night().night;
    QVERIFY(night.transit && RYX->chartWindow()->W_Chart->night().limitUtcMs);
    // An hour of hour angle after the transit: an hour of sidereal time.
    const double after = double(*RYX->chartWindow()->W_Chart->night().limitUtcMs - night.transit->utcMs);
    QVERIFY2(std::fabs(after - 3'600'000 / core::siderealRate(true)) < 2000, qPrintable(QString::number(after)));
    QCOMPARE(cell(0, TFrmList::Limit), QString("3h36m"));
    // The legend names the line.
    bool named = false;
    for (const NightChart::PlacedText &t : RYX->chartWindow()->W_Chart->placedTexts())
        named = named || t.text == QString("時角の限界");
    QVERIFY(named);

    // A limit on the meridian is the transit, marked already.
    RYX->model().setHaLimit(0);
    QTRY_VERIFY(!RYX->chartWindow()->W_Chart->night().limitUtcMs);
    QTRY_COMPARE(cell(0, TFrmList::Limit), QString("2h36m"));
}

// The column of the time to the limit names what RYX does there, on the local clock: a
// flip waits a minute past the meridian as well. M42 transits at 23:37 that night.
void TestListWindow::limitColumnFollowsTheAction_data()
{
    QTest::addColumn<QByteArray>("telescope");
    QTest::addColumn<QString>("text");
    QTest::newRow("warn") << QByteArray("HaLimit=60\r\nAtLimit=0\r\n") << "3h36m";
    QTest::newRow("flip at a limit past the minute") << QByteArray("HaLimit=60\r\nAtLimit=1\r\n") << "反転 00:36";
    QTest::newRow("flip at a limit of 0") << QByteArray("HaLimit=0\r\nAtLimit=1\r\n") << "反転 23:38";
    QTest::newRow("stop at a limit of 0") << QByteArray("HaLimit=0\r\nAtLimit=2\r\n") << "停止 23:37";
    QTest::newRow("flip at a limit of -60") << QByteArray("HaLimit=-60\r\nAtLimit=1\r\n") << "反転 23:38";
    QTest::newRow("stop at a limit of -60") << QByteArray("HaLimit=-60\r\nAtLimit=2\r\n") << "停止 22:37";
}

void TestListWindow::limitColumnFollowsTheAction()
{
    QFETCH(QByteArray, telescope);
    QFETCH(QString, text);
    start("M42\n", tokyoSettings + "[Telescope]\r\n" + telescope);
    RYX->OpenListWindow();
    QCOMPARE(cell(0, TFrmList::Transit), QString("23:37"));
    QCOMPARE(cell(0, TFrmList::Limit), text);
    // The choice made in the connection dialog takes effect at once.
    RYX->model().setAtLimit(core::LimitAction::Warn);
    QTRY_VERIFY(cell(0, TFrmList::Limit).endsWith("m"));
}

QTEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
