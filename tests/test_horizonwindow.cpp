// The observer's horizon as a user meets it: Ctrl+H from an entry field opens its
// window; a file opened there is in force in every view (the chart's band and 見える,
// the list's column and dimming), a file refused changes nothing, なし goes back to
// the level horizon; ryx.ini keeps it, and a file gone by the next start is said once.
// The panorama shows tonight's path in the palette it is given.
#include <QtTest>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "app/ryxMain.h"
#include "core/horizon.h"
#include "core/night.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxHorizon.h"
#include "dialogs/ryxList.h"
#include "guitest.h"
#include "model/observinglist.h"
#include "platform/cp932.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "testfiles.h"

using namespace guitest;

namespace {

// Tokyo with the LST from the date, M42 linked.
const QByteArray tokyoSettings = "[Point]\r\nLongitude=139.77\r\nLatitude=35.68\r\n[Option]\r\nLst0FromDate=1\r\n"
                                 "J2000=1\r\n[Object]\r\nName=M42\r\n";

// A garden: trees east, a house's wall south-west, as N.I.N.A. writes it.
const QByteArray garden = "# garden\n0 6\n60 8\n95 22\n130 8\n200 6\n200 24\n240 24\n240 6\n300 10\n";

// The next file dialog answered with a file, typed as a user would; then, when
// `told` is given, the message box that follows answered and its text kept.
void chooseFile(const QString &path, QString *told = nullptr)
{
    whenModal([path, told](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        d->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        if (told)
            answerBox(QMessageBox::Ok, told);
        static_cast<QDialog *>(d)->accept();
    });
}

QString listCell(const QString &column, int row = 0)
{
    const QAbstractItemModel *m = RYX->listWindow()->T_List->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == column)
            return m->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(column);
}

} // namespace

class TestHorizonWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openedByCtrlHFromAnEntryField();
    void everyViewFollowsTheHorizon();
    void keptInTheSettings();
    void missingAtStartSaidOnce();
    void panoramaOfTonight();
    void panoramaInThePalettesColours();

private:
    void start(const QByteArray &settings = tokyoSettings);
    QString file(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHorizonWindow::init()
{
    qputenv("TZ", "JST-9");
    tzset();
    setJapanClock(2026, 12, 16, 21, 0, 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    platform::setProgramDirOverride(m_dir->path());
    QVERIFY(testfiles::writeBytes(file("garden.hrz"), garden));
    QVERIFY(testfiles::writeBytes(file("ryxlist.txt"), "M42\n"));
}

void TestHorizonWindow::start(const QByteArray &settings)
{
    QVERIFY(testfiles::writeBytes(file("ryx.ini"), settings));
    new TRYX(QStringList());
    QVERIFY(RYX);
}

void TestHorizonWindow::cleanup()
{
    const QPointer<TFrmHorizon> window = RYX ? RYX->horizonWindow() : nullptr;
    delete RYX;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!window, "the horizon window outlived the main window");
}

void TestHorizonWindow::openedByCtrlHFromAnEntryField()
{
    start();
    RYX->show();
    QVERIFY(QTest::qWaitForWindowActive(RYX));
    // Under 天体, after 観測リスト.
    const QList<QAction *> sky = RYX->M_Sky->actions();
    QCOMPARE(sky.indexOf(RYX->M_Horizon), sky.indexOf(RYX->M_List) + 1);
    RYX->RA_Hour->setFocus();
    RYX->RA_Hour->end(false);
    const QString typed = RYX->RA_Hour->text();
    QTest::keyClick(RYX->RA_Hour, Qt::Key_H, Qt::ControlModifier);
    QVERIFY2(RYX->horizonWindow(), "Ctrl+H in an entry field opened no horizon window");
    QVERIFY(RYX->horizonWindow()->isVisible());
    QCOMPARE(RYX->RA_Hour->text(), typed); // the key typed nothing, erased nothing
    QCOMPARE(RYX->horizonWindow()->objectName(), QString("FrmHorizon"));
    QCOMPARE(RYX->horizonWindow()->windowTitle(), QString("地平線"));
    QCOMPARE(RYX->horizonWindow()->W_Horizon->objectName(), QString("W_Horizon"));
    QCOMPARE((QStringList{RYX->horizonWindow()->B_HorizonOpen->objectName(), RYX->horizonWindow()->B_HorizonOpen->text(),
                          RYX->horizonWindow()->B_HorizonClear->objectName(), RYX->horizonWindow()->B_HorizonClear->text(),
                          RYX->horizonWindow()->L_HorizonFile->objectName()}),
             (QStringList{"B_HorizonOpen", "開く...", "B_HorizonClear", "なし", "L_HorizonFile"}));
    QCOMPARE(RYX->horizonWindow()->L_HorizonFile->text(), QString("なし（水平な地平線）"));
    checkModelessWindow([] { return RYX->horizonWindow(); }, RYX->M_Horizon);
}

void TestHorizonWindow::everyViewFollowsTheHorizon()
{
    start();
    RYX->OpenChartWindow();
    RYX->OpenListWindow();
    RYX->OpenHorizonWindow();
    const QString levelRise = RYX->chartWindow()->L_ChartRise->text();
    QVERIFY(!RYX->chartWindow()->L_ChartVisible->isVisibleTo(RYX->chartWindow()));
    QVERIFY(!RYX->chartWindow()->W_Chart->night().night.hasHorizon);
    const int levelColumns = RYX->listWindow()->T_List->model()->columnCount();

    // Opened through the file dialog: in force everywhere.
    QSignalSpy chart(RYX->chartWindow(), &TFrmChart::updated), list(RYX->listWindow(), &TFrmList::updated);
    chooseFile(file("garden.hrz"));
    RYX->horizonWindow()->B_HorizonOpen->click();
    QTRY_VERIFY(chart.count() >= 1 && list.count() >= 1);
    const std::shared_ptr<const core::HorizonProfile> profile = RYX->model().horizon();
    QVERIFY(profile);
    QCOMPARE(RYX->horizonWindow()->L_HorizonFile->text(), file("garden.hrz") + "（9 点）");
    QCOMPARE(RYX->horizonWindow()->W_Horizon->scene().profile, profile);
    const core::Night &night = RYX->chartWindow()->W_Chart->night().night;
    QVERIFY(night.hasHorizon);
    QVERIFY(RYX->chartWindow()->L_ChartVisible->isVisibleTo(RYX->chartWindow()));
    const QString visible = model::spansText(night.visible, night.startUtcMs, night.endUtcMs);
    QCOMPARE(RYX->chartWindow()->L_ChartVisible->text(), "見える: " + visible);
    // The trees east hold M42 back past its rise on the sky's horizon, which stays.
    QCOMPARE(RYX->chartWindow()->L_ChartRise->text(), levelRise);
    QVERIFY2(night.visible.size() == 1 && night.rise && night.visible[0].fromUtcMs > night.rise->utcMs + 30 * 60'000,
             qPrintable(visible));
    QCOMPARE(RYX->listWindow()->T_List->model()->columnCount(), levelColumns + 1);
    QCOMPARE(listCell("見える"), visible);

    // A file refused: said with its line, and nothing changes.
    QVERIFY(testfiles::writeBytes(file("bad.hrz"), "0 5\n90 5\n180 high\n"));
    QString told;
    chooseFile(file("bad.hrz"), &told);
    RYX->horizonWindow()->B_HorizonOpen->click();
    QCOMPARE(told, "地平線ファイル " + file("bad.hrz") + " の 3 行目を読めません: 180 high");
    QCOMPARE(RYX->model().horizon(), profile);
    QCOMPARE(RYX->model().horizonFile(), file("garden.hrz"));
    QCOMPARE(RYX->horizonWindow()->L_HorizonFile->text(), file("garden.hrz") + "（9 点）");

    // なし: the level horizon again, as before the file.
    RYX->horizonWindow()->B_HorizonClear->click();
    QTRY_VERIFY(!RYX->chartWindow()->W_Chart->night().night.hasHorizon);
    QVERIFY(!RYX->model().horizon());
    QVERIFY(!RYX->chartWindow()->L_ChartVisible->isVisibleTo(RYX->chartWindow()));
    QTRY_COMPARE(RYX->listWindow()->T_List->model()->columnCount(), levelColumns);
    QCOMPARE(RYX->horizonWindow()->L_HorizonFile->text(), QString("なし（水平な地平線）"));
    QVERIFY(!RYX->horizonWindow()->B_HorizonClear->isEnabled());
}

void TestHorizonWindow::keptInTheSettings()
{
    start();
    RYX->OpenHorizonWindow();
    QVERIFY(RYX->horizonWindow()->OpenHorizonFile(file("garden.hrz")));
    RYX->close();
    QVERIFY2(testfiles::readBytes(file("ryx.ini")).contains("[Horizon]\r\nFile=" + platform::toCp932(file("garden.hrz"))),
             testfiles::readBytes(file("ryx.ini")).constData());
    delete RYX;
    new TRYX(QStringList());
    QCOMPARE(RYX->model().horizonFile(), file("garden.hrz"));
    QVERIFY(RYX->model().horizon());
    QCOMPARE(RYX->model().horizon()->points().size(), std::size_t(9));
}

void TestHorizonWindow::missingAtStartSaidOnce()
{
    QString told;
    answerBox(QMessageBox::Ok, &told);
    start(tokyoSettings + "[Horizon]\r\nFile=" + platform::toCp932(file("gone.hrz")) + "\r\n");
    QTRY_COMPARE(told, "ファイルが見つかりません: " + file("gone.hrz") + "\n地平線なしで計算します。");
    QVERIFY(!RYX->model().horizon());
    // Once: no other box comes, and the settings keep no horizon from now on.
    QTest::qWait(100);
    QVERIFY(!QApplication::activeModalWidget());
    RYX->close();
    QVERIFY2(testfiles::readBytes(file("ryx.ini")).contains("[Horizon]\r\nFile=\r\n"),
             testfiles::readBytes(file("ryx.ini")).constData());
    delete RYX;
    told.clear();
    new TRYX(QStringList());
    QTest::qWait(100);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!RYX->model().horizon());
}

void TestHorizonWindow::panoramaOfTonight()
{
    start();
    RYX->OpenHorizonWindow();
    QVERIFY(RYX->horizonWindow()->OpenHorizonFile(file("garden.hrz")));
    QSignalSpy updated(RYX->horizonWindow(), &TFrmHorizon::updated);
    // The pole star goes round north: its path is cut there, not drawn across.
    RYX->LinkObject(*storage::builtInCatalog().byName("Polaris"));
    QTRY_VERIFY(updated.count() >= 1);
    const HorizonScene &scene = RYX->horizonWindow()->W_Horizon->scene();
    QVERIFY(scene.path.size() > 100);
    QVERIFY2(RYX->horizonWindow()->W_Horizon->pathLines().size() > 1, "a path round north drawn across the panorama");
    QCOMPARE(scene.objectName, QString("北極星"));
    // Tonight: from sunset to sunrise, its whole hours marked on it.
    const platform::NightSpan span = platform::nightAround(platform::localNow().utcMs);
    QVERIFY(scene.path.front().utcMs > span.startUtcMs && scene.path.back().utcMs < span.endUtcMs);
    QVERIFY(!scene.hours.empty());
    for (const auto &[at, hour] : scene.hours)
        QCOMPARE(platform::readingAt(at.utcMs).hour, hour);
    // Now: where the main window's calculation puts it.
    RYX->CalculateHourAngle();
    QVERIFY(scene.now);
    const core::AltAzResult now = RYX->lastObservation().altAz;
    QCOMPARE(scene.now->altitudeDeg, now.altitude);
    QCOMPARE(scene.now->azimuthDeg, core::northAzimuth(now.azimuth));
    // Each minute the dot moves on.
    platform::advanceFakeClock(60'000);
    RYX->model().tick();
    QCOMPARE(RYX->horizonWindow()->W_Horizon->scene().now->utcMs, platform::localNow().utcMs);
}

void TestHorizonWindow::panoramaInThePalettesColours()
{
    start();
    RYX->OpenHorizonWindow();
    QVERIFY(RYX->horizonWindow()->OpenHorizonFile(file("garden.hrz")));
    HorizonView *view = RYX->horizonWindow()->W_Horizon;
    view->resize(900, 330);
    // Two palettes, as a desktop's and a night's: the sky and the ground follow.
    for (const auto &[base, dark, shadow] : {std::tuple{QColor(0xff, 0xff, 0xff), QColor(0x90, 0x90, 0x90), QColor(0, 0, 0)},
                                             std::tuple{QColor(0x30, 0x08, 0x08), QColor(0x50, 0x10, 0x10), QColor(0x10, 0, 0)}}) {
        QPalette p = view->palette();
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::Dark, dark);
        p.setColor(QPalette::Shadow, shadow);
        view->setPalette(p);
        QImage image(view->size(), QImage::Format_RGB32);
        view->render(&image);
        // The sky high in the south-south-west, the ground low in the north-north-east.
        const QColor sky = image.pixelColor(int(view->xOf(195)), int(view->yOf(85)));
        const QColor ground = image.pixelColor(int(view->xOf(15)), int(view->yOf(-5)));
        QCOMPARE(sky, base);
        QVERIFY2(ground != base && ground.lightness() <= dark.lightness() && ground.lightness() >= shadow.lightness(),
                 qPrintable(ground.name()));
    }
}

QTEST_MAIN(TestHorizonWindow)
#include "test_horizonwindow.moc"
