// The telescope's windows against a real mount, Debian's INDI simulator (started in
// this test's own network namespace, see netns.sh): the server's mounts listed before
// connecting, connecting through the dialog, the telescope window naming its target,
// mount and server and following the mount through a goto, the hour-angle limit set
// in the dialog and warned of, Esc stopping a slew, a sync asked first, the offsets and
// the target without an object and far away, a goto refused below the horizon and
// asked about behind the observer's own with nothing sent, parking and unparking from
// the window and the menu, each command's outcome on the message line, the server
// killed mid-slew shown and heard at once with the window open or closed, and the
// connection kept in ryx.ini.
#include <cmath>
#include <csignal>

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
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

QStringList itemsOf(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

// The connection dialog from the menu, `act` done in it while it is open.
void inTheConnectionDialog(TRYX *w, const std::function<void(TFrmConnect *)> &act)
{
    whenModal([act](QWidget *d) {
        if (auto *c = qobject_cast<TFrmConnect *>(d))
            act(c);
    });
    w->M_Connect->trigger();
}

// The time to the limit and its text as the telescope window is to show them now.
std::optional<double> limitNow(TRYX *w)
{
    const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
    return w->mount().secondsToLimit(t.lstHours, w->model().haLimit(), t.siderealRate);
}

} // namespace

class TestScopeWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void devicesListedBeforeConnecting();
    void connectThroughTheDialog();
    void windowFollowsAGoto();
    void limitSetInTheDialog();
    void escapeStopsASlew();
    void syncAskedFirst();
    void targetAndOffsets();
    void refusedBelowTheHorizon();
    void askedBehindTheObserversHorizon();
    void refusedNearTheSun();
    void parkedAndUnparked();
    void serverKilledMidSlew();
    void lostWithTheWindowClosed();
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
    for (QAction *a : {w->M_Goto, w->M_Sync, w->M_Abort, w->M_Park, w->M_Unpark})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // パーク解除 follows パーク in the menu.
    const QList<QAction *> items = w->M_Scope->actions();
    QCOMPARE(items.indexOf(w->M_Unpark), items.indexOf(w->M_Park) + 1);
    QCOMPARE(w->M_Unpark->text(), QStringLiteral("パーク解除 (&U)"));
}

// The dialog asks the server it names for its mounts as it opens, again when the port
// typed changes, and when 一覧 is pressed; a server that cannot be reached is said in
// the list. Nothing connects meanwhile.
void TestScopeWindow::devicesListedBeforeConnecting()
{
    TRYX *w = m_window.get();
    QStringList opened, unreachable, again;
    inTheConnectionDialog(w, [&](TFrmConnect *c) {
        QVERIFY(QTest::qWaitFor([&] { return itemsOf(c->C_Device) == QStringList{"Telescope Simulator"}; }, 20000));
        opened = itemsOf(c->C_Device);
        QCOMPARE(c->B_Devices->text(), QStringLiteral("一覧"));
        c->E_Port->selectAll();
        QTest::keyClicks(c->E_Port, "7625");
        QVERIFY(QTest::qWaitFor([&] { return itemsOf(c->C_Device).value(0).contains("接続できません"); }, 20000));
        unreachable = itemsOf(c->C_Device);
        c->E_Port->setText("7624");
        c->B_Devices->click();
        QVERIFY(QTest::qWaitFor([&] { return itemsOf(c->C_Device) == QStringList{"Telescope Simulator"}; }, 20000));
        again = itemsOf(c->C_Device);
        c->B_Cancel->click();
    });
    QCOMPARE(opened, QStringList{"Telescope Simulator"});
    QCOMPARE(unreachable, QStringList{"（サーバー localhost:7625 に接続できません）"});
    QCOMPARE(again, opened);
    QCOMPARE(w->mount().state(), MountState::Disconnected);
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
    // Not parked: nothing to unpark.
    QVERIFY(!w->M_Unpark->isEnabled());
}

void TestScopeWindow::windowFollowsAGoto()
{
    TRYX *w = m_window.get();
    QVERIFY(w->mount().isConnected());
    w->M_ScopeWindow->trigger();
    QVERIFY(RYX->scopeWindow() && RYX->scopeWindow()->isVisible());
    QCOMPARE(RYX->scopeWindow()->windowTitle(), QString("望遠鏡"));
    telescope::Mount &m = w->mount();
    QTRY_VERIFY(m.place().has_value());
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeRA->text(), raOf(m.place()->raHours));
    // What it points at, the mount and its server.
    QCOMPARE(RYX->scopeWindow()->L_ScopeTarget->text(), QStringLiteral("目標: M42 オリオン大星雲"));
    QCOMPARE(RYX->scopeWindow()->L_ScopeDevice->text(), QStringLiteral("望遠鏡: Telescope Simulator（サーバー 127.0.0.1:7624）"));
    // Where the mount points in the sky, by the altitude window's formulas.
    const auto skyText = [&] {
        const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
        return QString::fromStdString(
            core::mountSkyText(core::mountSky(35.0, *m.hourAngleHours(t.lstHours), m.place()->decDeg, false)));
    };
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeAltAz->text(), skyText());

    w->M_Goto->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("導入中"), 10000);
    // While it slews: nothing said yet of this goto, and the time to the limit is the
    // target's (an hour), not the place the mount passes.
    QCOMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QString());
    QVERIFY(m.gotoTarget());
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeLimit->text(), QString::fromStdString(core::limitText(limitNow(w))));
    QVERIFY2(RYX->scopeWindow()->L_ScopeLimit->text().startsWith("限界まで 0h5") || RYX->scopeWindow()->L_ScopeLimit->text().startsWith("限界まで 1h0"),
             qPrintable(RYX->scopeWindow()->L_ScopeLimit->text()));
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("追尾中"), 60000);
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QString("導入しました。"));
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeAltAz->text(), skyText());
    QVERIFY(RYX->scopeWindow()->X_Track->isChecked());
    // On M42: the offset the window shows is the mount's own, under an arcminute.
    const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
    const std::optional<core::PointingOffset> off = m.offsetTo(t.raHours, t.decDeg);
    QVERIFY(off && off->separationArcmin < 1.0);
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeRA->text(), raOf(m.place()->raHours));
    QVERIFY2(RYX->scopeWindow()->L_ScopeOffset->text().contains("離角 0."), qPrintable(RYX->scopeWindow()->L_ScopeOffset->text()));
    // An hour east of the meridian, west of the pier: the limit is some 60 minutes away.
    QCOMPARE(RYX->scopeWindow()->L_ScopePier->text(), QString("西側"));
    QVERIFY2(RYX->scopeWindow()->L_ScopeLimit->text().startsWith("限界まで 0h5") || RYX->scopeWindow()->L_ScopeLimit->text().startsWith("限界まで 1h0"),
             qPrintable(RYX->scopeWindow()->L_ScopeLimit->text()));
}

// The limit is typed in the connection dialog: out of its range it is refused, naming
// the range; OK puts it in force at once, the connection kept. The countdown is red
// under 15 minutes, and reaching the limit beeps once. Its tip says RYX warns.
void TestScopeWindow::limitSetInTheDialog()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    QVERIFY(m.isConnected() && m.pierSide() == core::PierSide::West);
    QSignalSpy reconnected(&m, &telescope::Mount::connected);
    BeepCounter beeps;
    QString refused, tip;
    bool stayed = false;
    const int limitBefore = w->model().haLimit();
    inTheConnectionDialog(w, [&](TFrmConnect *c) {
        tip = c->E_HaLimit->toolTip();
        c->E_HaLimit->selectAll();
        QTest::keyClicks(c->E_HaLimit, "-83");
        c->B_OK->click();
        refused = c->L_ConnectState->text();
        stayed = c->isVisible();
        c->B_Cancel->click();
    });
    QCOMPARE(refused, QStringLiteral("時角の限界「-83」は範囲外です。-60～240 分の整数を入れてください。"));
    QVERIFY(stayed);
    QCOMPARE(w->model().haLimit(), limitBefore);
    QVERIFY2(tip.contains("警告") && !tip.contains("止"), qPrintable(tip));

    // On M42, an hour east of the meridian when the test began: -50 leaves under 15
    // minutes, -60 is past, 30 far off.
    for (const int limit : {-50, -60, 30}) {
        inTheConnectionDialog(w, [&](TFrmConnect *c) {
            c->E_HaLimit->setText(QString::number(limit));
            c->B_OK->click();
        });
        QCOMPARE(w->model().haLimit(), limit);
        QTRY_COMPARE(RYX->scopeWindow()->L_ScopeLimit->text(), QString::fromStdString(core::limitText(limitNow(w))));
        QCOMPARE(isRed(RYX->scopeWindow()->L_ScopeLimit), limit != 30);
        // Heard once as the limit is reached, however many ticks go by.
        const int heard = limit == -50 ? 0 : 1;
        QTRY_COMPARE(beeps.count, heard);
        QTest::qWait(1500);
        QCOMPARE(beeps.count, heard);
    }
    QVERIFY(RYX->scopeWindow()->L_ScopeLimit->text().startsWith("限界まで 1h"));
    QVERIFY(m.isConnected());
    QCOMPARE(reconnected.size(), 0);
    inTheConnectionDialog(w, [&](TFrmConnect *c) {
        c->E_HaLimit->setText(QString::number(limitBefore));
        c->B_OK->click();
    });
    QCOMPARE(w->model().haLimit(), limitBefore);
}

void TestScopeWindow::escapeStopsASlew()
{
    telescope::Mount &m = m_window->mount();
    const telescope::MountPlace from = *m.place();
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 6.0, 24.0), from.decDeg + 20.0));
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("導入中"), 10000);
    QTest::keyClick(RYX->scopeWindow(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(m.state() != MountState::Slewing, 5000);
    QTRY_VERIFY(RYX->scopeWindow()->L_ScopeState->text() != QString("導入中"));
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
    QVERIFY(RYX->scopeWindow()->close());
    QTRY_VERIFY(!RYX->scopeWindow());
    QString asked;
    answerBox(QMessageBox::No, &asked);
    w->M_Sync->trigger();
    QVERIFY2(asked.contains("この差が消えます") && asked.contains("離角"), qPrintable(asked));
    QVERIFY(RYX->scopeWindow() && RYX->scopeWindow()->isVisible());
    QTest::qWait(1000);
    QVERIFY(m.offsetTo(t.raHours, t.decDeg)->separationArcmin > 10.0);
    answerBox(QMessageBox::Yes);
    RYX->scopeWindow()->B_Sync->click();
    QTRY_VERIFY_WITH_TIMEOUT(m.offsetTo(scopeTarget(w->model(), platform::localNow(), nullptr).raHours, t.decDeg)
                                 ->separationArcmin < 1.0,
                             10000);
    // The abort's word gives way to the sync's.
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QStringLiteral("同期しました"));
    QVERIFY(!isRed(RYX->scopeWindow()->L_ScopeMessage));
}

// With no object (the rows emptied) there is no target and no offset; a place typed
// far from the mount is named by its place, its offset in degrees and minutes.
void TestScopeWindow::targetAndOffsets()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    w->model().setObject(storage::entryOf(storage::ObjectRecord{"", "", "", true, true, "", "", ""}));
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeTarget->text(), QStringLiteral("目標: なし"));
    QCOMPARE(RYX->scopeWindow()->L_ScopeOffset->text(), QStringLiteral("—"));
    // 40° north of the mount.
    const double ra = m.place()->raHours, dec = m.place()->decDeg + 40.0;
    const int seconds = static_cast<int>(std::lround(ra * 3600.0)) % 86400;
    const int arcmin = static_cast<int>(std::lround(std::fabs(dec) * 60.0));
    w->model().setObject(storage::entryOf(storage::ObjectRecord{QString::number(seconds / 3600), QString::number(seconds / 60 % 60),
                                               QString::number(seconds % 60), true, dec >= 0, QString::number(arcmin / 60),
                                               QString::number(arcmin % 60), "far"}));
    const core::ObservationResult r = core::observe(w->model().inputAt(platform::localNow()));
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeTarget->text(),
                 QStringLiteral("目標: %1  %2").arg(QString::fromStdString(r.raPlaceText), QString::fromStdString(r.decPlaceText)));
    const auto offsetNow = [&] {
        const ScopeTarget t = scopeTarget(w->model(), platform::localNow(), nullptr);
        return QString::fromStdString(core::offsetText(*m.offsetTo(t.raHours, t.decDeg)));
    };
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeOffset->text(), offsetNow());
    QVERIFY2(QRegularExpression("赤緯 \\+(39°5\\d|40°0\\d)′  離角 (39°5\\d|40°0\\d)′$").match(RYX->scopeWindow()->L_ScopeOffset->text()).hasMatch(),
             qPrintable(RYX->scopeWindow()->L_ScopeOffset->text()));
    w->LinkObject(catalogued("M42"));
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeTarget->text(), QStringLiteral("目標: M42 オリオン大星雲"));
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
    RYX->scopeWindow()->B_Goto->click();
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
// Behind the observer's own horizon (a wall of 80° all round) but above the sky's, a
// goto is asked about, naming the horizon's altitude where the object stands, いいえ
// the default: いいえ sends nothing.
void TestScopeWindow::askedBehindTheObserversHorizon()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    const QString path = m_dir.filePath("wall.hrz");
    QVERIFY(testfiles::writeBytes(path, "0 80\n180 80\n"));
    QCOMPARE(w->model().openHorizon(path), QString());
    QSignalSpy states(&m, &telescope::Mount::stateChanged);
    const telescope::MountPlace before = *m.place();
    QString asked;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    whenModal([&](QWidget *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        if (!box)
            return;
        asked = box->text();
        byDefault = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        box->button(QMessageBox::No)->click();
    });
    RYX->scopeWindow()->B_Goto->click();
    QVERIFY2(QRegularExpression("^天体は地平線の陰にあります（方位 [0-9.]+° で地平線の高度 \\+80\\.0°、天体の高度 \\+[0-9.]+°）。\n導入しますか？$")
                 .match(asked)
                 .hasMatch(),
             qPrintable(asked));
    QCOMPARE(byDefault, QMessageBox::No);
    QTest::qWait(1500);
    for (const QList<QVariant> &s : states)
        QVERIFY(s.first().value<MountState>() != MountState::Slewing);
    QVERIFY(core::pointingOffset(m.place()->raHours, m.place()->decDeg, before.raHours, before.decDeg).separationArcmin < 1.0);
    w->model().clearHorizon();
}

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
    RYX->scopeWindow()->B_Goto->click();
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

// パーク from the window: the message line clears for the slew and then says so; パーク
//解除 and its menu item are enabled only while parked, パーク only while not; a goto is
// refused while parked, and パーク解除 from the menu ends it.
void TestScopeWindow::parkedAndUnparked()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    QTRY_VERIFY(m.state() != MountState::Slewing);
    QVERIFY(RYX->scopeWindow()->B_Park->isEnabled() && !RYX->scopeWindow()->B_Unpark->isEnabled());
    QCOMPARE(RYX->scopeWindow()->B_Unpark->text(), QStringLiteral("パーク解除"));
    RYX->scopeWindow()->B_Park->click();
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("導入中"), 10000);
    QCOMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("パーク"), 50000);
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QStringLiteral("パークしました"));
    QVERIFY(!RYX->scopeWindow()->B_Park->isEnabled() && RYX->scopeWindow()->B_Unpark->isEnabled());
    QVERIFY(!w->M_Park->isEnabled() && w->M_Unpark->isEnabled());
    RYX->scopeWindow()->B_Goto->click();
    QTRY_COMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QStringLiteral("望遠鏡はパークしています。パークを解除してから導入してください"));
    w->M_Unpark->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeMessage->text(), QStringLiteral("パーク解除しました"), 10000);
    QVERIFY(RYX->scopeWindow()->L_ScopeState->text() != QStringLiteral("パーク"));
    QVERIFY(RYX->scopeWindow()->B_Park->isEnabled() && !RYX->scopeWindow()->B_Unpark->isEnabled());
    QVERIFY(w->M_Park->isEnabled() && !w->M_Unpark->isEnabled());
}

void TestScopeWindow::serverKilledMidSlew()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    BeepCounter beeps;
    const telescope::MountPlace from = *m.place();
    QVERIFY(m.gotoPlace(std::fmod(from.raHours + 8.0, 24.0), from.decDeg + 30.0));
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("導入中"), 10000);
    m_server.kill(SIGKILL);
    // Within a second: 切断 in red, the message, the last place greyed.
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeState->text(), QString("切断"), 1000);
    QVERIFY(isRed(RYX->scopeWindow()->L_ScopeState));
    QCOMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), telescope::lostText());
    QVERIFY(isRed(RYX->scopeWindow()->L_ScopeMessage));
    QVERIFY(!RYX->scopeWindow()->L_ScopeRA->isEnabled() && RYX->scopeWindow()->L_ScopeRA->toolTip().startsWith("最後に受け取った位置"));
    for (QAction *a : {w->M_Goto, w->M_Sync, w->M_Abort, w->M_Park, w->M_Unpark})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // Heard, once.
    QCOMPARE(beeps.count, 1);
    QTest::qWait(1500);
    QCOMPARE(beeps.count, 1);
}

// A connection lost while the telescope window is closed beeps and brings the window
// back, 切断 in red and why.
void TestScopeWindow::lostWithTheWindowClosed()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    m_server.stop();
    if (const QString why = m_server.start(); !why.isEmpty())
        QFAIL(qPrintable(why));
    QSignalSpy ready(&m, &telescope::Mount::connected);
    m.connectTo("127.0.0.1", indisim::port);
    QVERIFY(ready.wait(20000));
    QVERIFY(RYX->scopeWindow()->close());
    QTRY_VERIFY(!RYX->scopeWindow());
    BeepCounter beeps;
    m_server.kill(SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(RYX->scopeWindow() && RYX->scopeWindow()->isVisible(), 2000);
    QCOMPARE(RYX->scopeWindow()->L_ScopeState->text(), QString("切断"));
    QVERIFY(isRed(RYX->scopeWindow()->L_ScopeState));
    QCOMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), telescope::lostText());
    QVERIFY(isRed(RYX->scopeWindow()->L_ScopeMessage));
    QCOMPARE(beeps.count, 1);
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
