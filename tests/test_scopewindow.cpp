// The telescope's windows against a real mount, Debian's INDI simulator (started in
// this test's own network namespace, see netns.sh): connecting through the dialog,
// the telescope window's texts following the mount through a goto, Esc stopping a
// slew, a sync asked first, a goto refused below the horizon with nothing sent, the
// server killed mid-slew shown at once, and the connection kept in ryx.ini.
#include <cmath>
#include <csignal>

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ryxMain.h"
#include "core/angles.h"
#include "core/bodies.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/place.h"
#include "core/pointing.h"
#include "core/sidereal.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxScope.h"
#include "guitest.h"
#include "indisim.h"
#include "platform/look.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "telescope/mount.h"
#include "testfiles.h"

using namespace guitest;
using telescope::MountState;

namespace {

const core::CatalogObject &catalogued(const char *name)
{
    return *storage::builtInCatalog().byName(name);
}

QString raOf(double raHours)
{
    return QString::fromStdString(core::raText(raHours / 12.0 * core::pi));
}

bool isRed(const QWidget *w)
{
    const QColor c = w->palette().color(w->foregroundRole()).toHsv();
    return (c.hsvHue() <= 10 || c.hsvHue() >= 350) && c.hsvSaturationF() > 0.5;
}

} // namespace

class TestScopeWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectThroughTheDialog();
    void windowFollowsAGoto();
    void escapeStopsASlew();
    void syncAskedFirst();
    void refusedBelowTheHorizon();
    void refusedNearTheSun();
    void serverKilledMidSlew();
    void connectionKeptInTheSettings();

private:
    QTemporaryDir m_dir;
    indisim::Simulator m_server;
    std::unique_ptr<TRYX> m_window;
    double m_longitude = 0.0;
};

void TestScopeWindow::initTestCase()
{
    if (const QString why = m_server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    platform::setProgramDirOverride(m_dir.path());
    // The real clock, as the simulator's: M42 an hour east of the meridian at 35° north,
    // the sidereal time from the date.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const core::ApparentPlace m42 = core::apparentPlace(catalogued("M42").place, now);
    const double lstHours = m42.ra * 12 / core::pi - 1.0;
    m_longitude = std::remainder((lstHours / 24.0 - core::apparentSiderealTime(now)) * 360.0, 360.0);
    m_window = std::make_unique<TRYX>();
    TRYX *w = m_window.get();
    w->SetObservationPoint(m_longitude, 35.0);
    w->M_Lst0Date->trigger();
    w->LinkObject(catalogued("M42"));
    // Nothing to command before a mount is there.
    for (QAction *a : {w->M_Goto, w->M_Sync, w->M_Abort, w->M_Park})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
}

void TestScopeWindow::cleanupTestCase()
{
    m_window.reset();
    m_server.stop();
}

void TestScopeWindow::connectThroughTheDialog()
{
    TRYX *w = m_window.get();
    QString title, asked;
    whenModal([&](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        title = c->windowTitle();
        QCOMPARE(c->E_Host->text(), QString("localhost"));
        QCOMPARE(c->E_Port->text(), QString("7624"));
        c->E_Host->setText("127.0.0.1");
        c->B_Connect->click();
        // Connected, the dialog has done its job and closes itself.
        QVERIFY(QTest::qWaitFor([c] { return !c->isVisible(); }, 20000));
        // The simulator keeps a site of its own: the observation point is sent once
        // the user says so.
        answerBox(QMessageBox::Yes, &asked);
    });
    w->M_Connect->trigger();
    QTRY_VERIFY(!asked.isEmpty());
    QVERIFY2(asked.startsWith("望遠鏡の地点と観測地点が違います。望遠鏡に観測地点を送りますか？"), qPrintable(asked));
    // The simulator takes the point: gotos are judged there alone from then on.
    QTRY_VERIFY_WITH_TIMEOUT(w->mount().site() && std::fabs(w->mount().site()->latitude - 35.0) < 0.01, 10000);
    QCOMPARE(title, QString("望遠鏡に接続"));
    QVERIFY(w->mount().isConnected());
    QCOMPARE(w->mount().device(), QString("Telescope Simulator"));
    for (QAction *a : {w->M_Goto, w->M_Sync, w->M_Abort, w->M_Park})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
}

void TestScopeWindow::windowFollowsAGoto()
{
    TRYX *w = m_window.get();
    QVERIFY(w->mount().isConnected());
    w->M_ScopeWindow->trigger();
    QVERIFY(FrmScope && FrmScope->isVisible());
    QCOMPARE(FrmScope->windowTitle(), QString("望遠鏡"));
    telescope::Mount &m = w->mount();
    QTRY_VERIFY(m.place().has_value());
    QTRY_COMPARE(FrmScope->L_ScopeRA->text(), raOf(m.place()->raHours));

    w->M_Goto->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(FrmScope->L_ScopeState->text(), QString("導入中"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(FrmScope->L_ScopeState->text(), QString("追尾中"), 60000);
    QVERIFY(FrmScope->X_Track->isChecked());
    // On M42: the offset the window shows is the mount's own, under an arcminute.
    const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
    const std::optional<core::PointingOffset> off = m.offsetTo(t.raHours, t.decDeg);
    QVERIFY(off && off->separationArcmin < 1.0);
    QTRY_COMPARE(FrmScope->L_ScopeRA->text(), raOf(m.place()->raHours));
    QVERIFY2(FrmScope->L_ScopeOffset->text().contains("離角 0."), qPrintable(FrmScope->L_ScopeOffset->text()));
    // An hour east of the meridian, west of the pier: the limit is some 60 minutes away.
    QCOMPARE(FrmScope->L_ScopePier->text(), QString("西側"));
    QVERIFY2(FrmScope->L_ScopeLimit->text().startsWith("限界まで 0h5") || FrmScope->L_ScopeLimit->text().startsWith("限界まで 1h0"),
             qPrintable(FrmScope->L_ScopeLimit->text()));
}

void TestScopeWindow::escapeStopsASlew()
{
    telescope::Mount &m = m_window->mount();
    const telescope::MountPlace from = *m.place();
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 6.0, 24.0), from.decDeg + 20.0));
    QTRY_COMPARE_WITH_TIMEOUT(FrmScope->L_ScopeState->text(), QString("導入中"), 10000);
    QTest::keyClick(FrmScope, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(m.state() != MountState::Slewing, 5000);
    QTRY_VERIFY(FrmScope->L_ScopeState->text() != QString("導入中"));
}

void TestScopeWindow::syncAskedFirst()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    // A second of a slew away from the object, some degrees: the question shows what a
    // sync would erase.
    const telescope::MountPlace from = *m.place();
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 6.0, 24.0), from.decDeg + 20.0));
    QTRY_COMPARE_WITH_TIMEOUT(m.state(), MountState::Slewing, 10000);
    QTest::qWait(1000);
    QVERIFY(m.abort());
    QTRY_VERIFY_WITH_TIMEOUT(m.state() != MountState::Slewing, 5000);
    const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
    QVERIFY(m.offsetTo(t.raHours, t.decDeg)->separationArcmin > 10.0);
    // From the menu with the telescope window closed: it comes forward, where what the
    // mount does is told.
    QVERIFY(FrmScope->close());
    QTRY_VERIFY(!FrmScope);
    QString asked;
    answerBox(QMessageBox::No, &asked);
    w->M_Sync->trigger();
    QVERIFY2(asked.contains("この差が消えます") && asked.contains("離角"), qPrintable(asked));
    QVERIFY(FrmScope && FrmScope->isVisible());
    QTest::qWait(1000);
    QVERIFY(m.offsetTo(t.raHours, t.decDeg)->separationArcmin > 10.0);
    answerBox(QMessageBox::Yes);
    FrmScope->B_Sync->click();
    QTRY_VERIFY_WITH_TIMEOUT(m.offsetTo(scopeTarget(w->model(), platform::localNow(), nullptr).raHours, t.decDeg)
                                 ->separationArcmin < 1.0,
                             10000);
}

void TestScopeWindow::refusedBelowTheHorizon()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    // σ Octantis never rises at 35° north: nothing is sent.
    w->LinkObject(catalogued("Polaris Australis"));
    QSignalSpy states(&m, &telescope::Mount::stateChanged);
    QString said;
    answerBox(QMessageBox::Ok, &said);
    FrmScope->B_Goto->click();
    QVERIFY2(said.contains("地平線の下") && said.contains("太陽から"), qPrintable(said));
    QTest::qWait(1500);
    QVERIFY(m.state() != MountState::Slewing);
    for (const QList<QVariant> &s : states)
        QVERIFY(s.first().value<MountState>() != MountState::Slewing);
    w->LinkObject(catalogued("M42"));
}

// Nothing within 15° of the Sun is sent, by the Sun's place on the day the test runs:
// from a point with the Sun overhead (sent to the mount when asked), typed rows 5° from
// it are refused, and the mount stays where it was.
void TestScopeWindow::refusedNearTheSun()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const core::ApparentPlace sun = core::bodyPlace(core::Body::Sun, now, 0.0, 0.0);
    const double sunRa = sun.ra * 12.0 / core::pi, sunDec = sun.dec * core::degreesPerRadian;
    const double longitude = std::remainder((sunRa - core::apparentSiderealTime(now) * 24.0) * 15.0, 360.0);
    answerBox(QMessageBox::Yes);
    w->SetObservationPoint(longitude, sunDec);
    QTRY_VERIFY_WITH_TIMEOUT(m.site() && std::fabs(m.site()->latitude - sunDec) < 0.01, 10000);
    // A mount not tracking points elsewhere in the sky of its new site: where, it says
    // within a moment.
    QTest::qWait(1000);
    const int seconds = static_cast<int>(std::lround(sunRa * 3600.0)) % 86400;
    const double dec = sunDec > 0 ? sunDec - 5.0 : sunDec + 5.0;
    const int arcmin = static_cast<int>(std::lround(std::fabs(dec) * 60.0));
    w->model().setObject(storage::entryOf(storage::ObjectRecord{
        QString::number(seconds / 3600), QString::number(seconds / 60 % 60), QString::number(seconds % 60), true,
        dec >= 0, QString::number(arcmin / 60), QString::number(arcmin % 60), "near the Sun"}));
    const telescope::MountPlace before = *m.place();
    QSignalSpy states(&m, &telescope::Mount::stateChanged);
    QString said;
    answerBox(QMessageBox::Ok, &said);
    FrmScope->B_Goto->click();
    // The Sun moves on while the test runs: some 5°.
    const QRegularExpressionMatch distance =
        QRegularExpression("^天体が太陽に近すぎます（太陽から ([0-9.]+)°、15° 以内）。導入しません。$").match(said);
    QVERIFY2(distance.hasMatch() && std::fabs(distance.captured(1).toDouble() - 5.0) < 0.2, qPrintable(said));
    QTest::qWait(1500);
    for (const QList<QVariant> &s : states)
        QVERIFY(s.first().value<MountState>() != MountState::Slewing);
    const double moved = core::pointingOffset(m.place()->raHours, m.place()->decDeg, before.raHours, before.decDeg)
                             .separationArcmin;
    QVERIFY2(moved < 1.0, qPrintable(QString("%1′").arg(moved)));
    answerBox(QMessageBox::Yes);
    w->SetObservationPoint(m_longitude, 35.0);
    w->LinkObject(catalogued("M42"));
}

void TestScopeWindow::serverKilledMidSlew()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    const telescope::MountPlace from = *m.place();
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 8.0, 24.0), from.decDeg + 30.0));
    QTRY_COMPARE_WITH_TIMEOUT(FrmScope->L_ScopeState->text(), QString("導入中"), 10000);
    m_server.kill(SIGKILL);
    // Within a second: 切断 in red, the message, the last place greyed.
    QTRY_COMPARE_WITH_TIMEOUT(FrmScope->L_ScopeState->text(), QString("切断"), 1000);
    QVERIFY(isRed(FrmScope->L_ScopeState));
    QCOMPARE(FrmScope->L_ScopeMessage->text(), telescope::lostText());
    QVERIFY(isRed(FrmScope->L_ScopeMessage));
    QVERIFY(!FrmScope->L_ScopeRA->isEnabled() && FrmScope->L_ScopeRA->toolTip().startsWith("最後に受け取った位置"));
    for (QAction *a : {w->M_Goto, w->M_Sync, w->M_Abort, w->M_Park})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
}

void TestScopeWindow::connectionKeptInTheSettings()
{
    QVERIFY(m_window->close());
    m_window.reset();
    const QByteArray ini = testfiles::readBytes(m_dir.filePath("ryx.ini"));
    QVERIFY2(ini.contains("[Telescope]\r\nHost=127.0.0.1\r\n") && ini.contains("Device=Telescope Simulator\r\n"),
             ini.constData());
}

QTEST_MAIN(TestScopeWindow)
#include "test_scopewindow.moc"
