// The polar alignment window as a user meets it: Ctrl+K from an entry field opens it
// once, it follows the clock every second on its own, the reticle shows the star
// where the clock position says, and the view chosen is kept in ryx.ini.
#include <cmath>
#include <memory>

#include <QtTest>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/ryxMain.h"
#include "dialogs/ryxPolar.h"
#include "guitest.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/widgets.h"
#include "testfiles.h"

using namespace guitest;

namespace {

// Where the star's dot is drawn: the centre of the pixels in its colour.
std::optional<QPointF> dotInImage(TPolarReticle *reticle)
{
    const QImage image = reticle->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb star = reticle->starColour().rgb();
    double x = 0, y = 0;
    int n = 0;
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i)
            if (image.pixel(i, j) == star) {
                x += i + 0.5;
                y += j + 0.5;
                ++n;
            }
    if (n == 0)
        return std::nullopt;
    const qreal ratio = image.devicePixelRatio();
    return QPointF(x / n / ratio, y / n / ratio);
}

// A dial position (hours, 0 at the top, clockwise) seen from the reticle's centre.
double dialHoursOf(QPointF point, const QWidget *reticle)
{
    const QPointF d = point - QRectF(reticle->rect()).center();
    double hours = std::atan2(d.x(), -d.y()) / (2 * M_PI) * 12.0;
    return hours < 0 ? hours + 12.0 : hours;
}

double dialApart(double a, double b)
{
    const double d = std::fabs(std::fmod(a - b + 18.0, 12.0) - 6.0);
    return d;
}

} // namespace

class TestPolarWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ctrlKFromAnEntryOpensOneWindow();
    void updatesOnItsOwnTimer();
    void reticleShowsTheClockPosition_data();
    void reticleShowsTheClockPosition();
    void followsTheHemisphere();
    void viewKeptInTheSettings();

private:
    TRYX *create();
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TRYX> m_window;
};

void TestPolarWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    platform::setProgramDirOverride(m_dir->path());
    useJapan();
    // 09:00 in Japan, 0h UT on 1 January 2025.
    setJapanClock(2025, 1, 1, 9, 0, 0);
}

void TestPolarWindow::cleanup()
{
    const QPointer<TFrmPolar> window = m_window ? m_window->polarWindow() : nullptr;
    m_window.reset();
    QVERIFY2(!window, "the polar window outlived the main window");
    platform::setFakeClock(std::nullopt);
    platform::setProgramDirOverride({});
}

TRYX *TestPolarWindow::create()
{
    m_window = std::make_unique<TRYX>();
    return m_window.get();
}

void TestPolarWindow::ctrlKFromAnEntryOpensOneWindow()
{
    // On X11 Qt's line edit binds Ctrl+K to deleting to the end of the line (the
    // offscreen platform these tests run on binds it to nothing; under xcb it does).
    // The entry field leaves Ctrl and a letter to the menu: it does not claim the key
    // before the shortcuts, so the window opens and the text after the cursor stays.
    TRYX *w = create();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Lst0_Hour->setText("06");
    w->Lst0_Hour->setFocus();
    w->Lst0_Hour->setCursorPosition(0);
    QKeyEvent claim(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    claim.ignore();
    QApplication::sendEvent(w->Lst0_Hour, &claim);
    QVERIFY2(!claim.isAccepted(), "the entry field claims Ctrl+K before the menu");
    QTest::keyClick(w->Lst0_Hour, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(w->Lst0_Hour->text(), QString("06"));
    QVERIFY(RYX->polarWindow());
    QVERIFY(RYX->polarWindow()->isVisible());
    QCOMPARE(RYX->polarWindow()->objectName(), QString("FrmPolar"));
    QCOMPARE(RYX->polarWindow()->windowTitle(), QString("極軸合わせ"));
    QVERIFY2(!RYX->polarWindow()->isModal() && RYX->polarWindow()->isWindow(), "the window is modal or not a window of its own");
    QCOMPARE(RYX->polarWindow()->L_PolarStar->text(), QString("北極星 (α UMi)"));
    QVERIFY(RYX->polarWindow()->R_Inverted->isChecked() && !RYX->polarWindow()->R_Upright->isChecked());

    // Once more: the same window, raised.
    const QPointer<TFrmPolar> first = RYX->polarWindow();
    w->Lst0_Hour->setFocus();
    QTest::keyClick(w->Lst0_Hour, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(RYX->polarWindow(), first.data());
    QCOMPARE(w->findChildren<TFrmPolar *>().size(), 1);

    // Closed, it is gone, and the menu opens a new one.
    RYX->polarWindow()->close();
    QTRY_VERIFY(!first);
    QVERIFY(!RYX->polarWindow());
    w->M_Polar->trigger();
    QVERIFY(RYX->polarWindow() && RYX->polarWindow()->isVisible());
}

void TestPolarWindow::updatesOnItsOwnTimer()
{
    TRYX *w = create();
    QVERIFY(!w->M_Real->isChecked());
    w->M_Lst0Date->trigger();
    w->OpenPolarWindow();
    QVERIFY(RYX->polarWindow() && RYX->polarWindow()->reading());
    const double before = RYX->polarWindow()->reading()->hourAngleHours;
    const QString haBefore = RYX->polarWindow()->L_PolarHA->text();
    const QString mainHa = w->HA->text();

    // An hour later the next tick shows the star an hour of sidereal time on, with
    // the main window not calculating at all.
    platform::advanceFakeClock(3'600'000);
    QTRY_VERIFY_WITH_TIMEOUT(RYX->polarWindow()->L_PolarHA->text() != haBefore, 3000);
    const double after = RYX->polarWindow()->reading()->hourAngleHours;
    QVERIFY2(std::fabs(after - before - 1.0027379) < 1e-4,
             qPrintable(QString("the hour angle moved by %1 h").arg(after - before, 0, 'f', 6)));
    QCOMPARE(RYX->polarWindow()->L_PolarHA->text(), QString::fromStdString(RYX->polarWindow()->reading()->observation.hourAngle.haText));
    QCOMPARE(RYX->polarWindow()->L_PolarClock->text(), QString::fromStdString(RYX->polarWindow()->reading()->clockInvertedText));
    QCOMPARE(w->HA->text(), mainHa);

    // And again a second later: every second, not once.
    const QString haThen = RYX->polarWindow()->L_PolarHA->text();
    platform::advanceFakeClock(1000);
    QTRY_VERIFY_WITH_TIMEOUT(RYX->polarWindow()->L_PolarHA->text() != haThen, 3000);
}

void TestPolarWindow::reticleShowsTheClockPosition_data()
{
    QTest::addColumn<bool>("upright");
    QTest::addColumn<QSize>("size");
    QTest::newRow("inverted, default size") << false << QSize();
    QTest::newRow("upright, default size") << true << QSize();
    QTest::newRow("inverted, large") << false << QSize(700, 900);
}

void TestPolarWindow::reticleShowsTheClockPosition()
{
    QFETCH(bool, upright);
    QFETCH(QSize, size);
    TRYX *w = create();
    w->OpenPolarWindow();
    QVERIFY(RYX->polarWindow());
    TFrmPolar *f = RYX->polarWindow();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    const int smallSide = std::min(f->W_Reticle->width(), f->W_Reticle->height());
    if (upright)
        f->R_Upright->click();
    if (size.isValid()) {
        f->resize(size);
        QTRY_VERIFY(std::min(f->W_Reticle->width(), f->W_Reticle->height()) > smallSide);
    }
    QVERIFY(f->reading());
    const double clock = f->reading()->clock(upright ? core::PolarView::Upright : core::PolarView::Inverted);
    QCOMPARE(f->L_PolarClock->text(), QString::fromStdString(core::clockText(clock)));

    const std::optional<QPointF> dot = dotInImage(f->W_Reticle);
    QVERIFY2(dot, "no star drawn");
    const double seen = dialHoursOf(*dot, f->W_Reticle);
    QVERIFY2(dialApart(seen, clock) < 0.1,
             qPrintable(QString("the dot is at %1 on the dial, the clock says %2").arg(seen).arg(clock)));
    // The dot stands on the circle, which fills a fixed part of the reticle at any size.
    const double side = std::min(f->W_Reticle->width(), f->W_Reticle->height());
    const QPointF fromCentre = *dot - QRectF(f->W_Reticle->rect()).center();
    const double part = std::hypot(fromCentre.x(), fromCentre.y()) / (side / 2);
    QVERIFY2(part > 0.5 && part < 0.75, qPrintable(QString("the dot is %1 of the way out").arg(part)));
}

void TestPolarWindow::followsTheHemisphere()
{
    TRYX *w = create();
    w->OpenPolarWindow();
    QVERIFY(RYX->polarWindow());
    const QString north = RYX->polarWindow()->L_PolarDist->text();
    w->SetObservationPoint(151.21, -33.87);
    QTRY_COMPARE_WITH_TIMEOUT(RYX->polarWindow()->L_PolarStar->text(), QString("はちぶんぎ座σ星 (σ Oct)"), 3000);
    QVERIFY(RYX->polarWindow()->reading() && RYX->polarWindow()->reading()->star->south);
    QVERIFY2(RYX->polarWindow()->L_PolarDist->text() != north, qPrintable(north));
    w->SetObservationPoint(135.15, 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(RYX->polarWindow()->L_PolarStar->text(), QString("北極星 (α UMi)"), 3000);
}

void TestPolarWindow::viewKeptInTheSettings()
{
    {
        TRYX *w = create();
        w->OpenPolarWindow();
        RYX->polarWindow()->R_Upright->click();
        QCOMPARE(w->polarView(), 1);
        QCOMPARE(RYX->polarWindow()->L_PolarClock->text(), QString::fromStdString(RYX->polarWindow()->reading()->clockUprightText));
        RYX->polarWindow()->close();
        QTRY_VERIFY(!RYX->polarWindow());
        QVERIFY(w->close());
        m_window.reset();
    }
    const QByteArray ini = testfiles::readBytes(path("ryx.ini"));
    QVERIFY2(ini.contains("[Polar]\r\nView=1\r\n"), ini.constData());

    TRYX *w = create();
    w->OpenPolarWindow();
    QVERIFY(RYX->polarWindow()->R_Upright->isChecked());
    QCOMPARE(RYX->polarWindow()->L_PolarClock->text(), QString::fromStdString(RYX->polarWindow()->reading()->clockUprightText));
    RYX->polarWindow()->R_Inverted->click();
    QVERIFY(w->close());
    m_window.reset();
    QVERIFY2(testfiles::readBytes(path("ryx.ini")).contains("[Polar]\r\nView=0\r\n"),
             testfiles::readBytes(path("ryx.ini")).constData());
}

QTEST_MAIN(TestPolarWindow)
#include "test_polarwindow.moc"
