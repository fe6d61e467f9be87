// The meridian flip against a real mount, Debian's INDI simulator (in this test's own
// network namespace, see netns.sh). The simulator chooses its side only at a goto, by
// the sign of the hour angle, and never flips by itself: a target put 40 s before a
// limit of 0 is tracked west of the pier; with 子午線反転 RYX sends the same goto once
// the target is a minute past the meridian, and the mount stands east of the pier,
// tracking within 1′; with 追尾を止める its tracking goes off at the limit. Through the
// window, and through `ryx --scope … --watch --flip`. Each case waits for the sky to
// turn, so this test has minutes where the others have seconds.
//
// With RYX_TEST_SHOTS set to a folder, the telescope window is saved there before,
// during and after the flip, to be looked at.
#include <cmath>
#include <csignal>

#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "app/ryxMain.h"
#include "core/meridianflip.h"
#include "core/pointing.h"
#include "core/sidereal.h"
#include "dialogs/ryxScope.h"
#include "fakeindi.h"
#include "guitest.h"
#include "indisim.h"
#include "platform/widgets.h"
#include "telescope/limitwatch.h"
#include "telescope/mount.h"
#include "testfiles.h"

using namespace guitest;
using telescope::MountState;

namespace {

// An object on the 20th parallel of declination this many seconds of hour angle from
// the meridian now (east negative), as rows of the date: right ascension hours, and
// its three fields with seconds.
struct Rows {
    double raHours = 0.0;
    QString hour, minute, second;
};
Rows rowsAt(double haSeconds)
{
    const double ra = std::fmod(fakeindi::observerLst() - haSeconds / 3600.0 + 48.0, 24.0);
    const int s = static_cast<int>(std::lround(ra * 3600.0)) % 86400;
    return {s / 3600.0, QString::asprintf("%02d", s / 3600), QString::asprintf("%02d", s / 60 % 60),
            QString::asprintf("%02d", s % 60)};
}
constexpr double decDeg = 20.0;

core::ObjectEntry entryOf(const Rows &r)
{
    core::ObjectEntry e;
    e.rows.ra = {r.hour.toStdString(), r.minute.toStdString(), r.second.toStdString()};
    e.rows.raInSeconds = true;
    e.rows.decDegrees = "20";
    e.rows.decMinutes = "00";
    return e;
}

double arcminFrom(const telescope::Mount &m, const Rows &r)
{
    const std::optional<core::PointingOffset> o = m.offsetTo(r.raHours, decDeg);
    return o ? o->separationArcmin : 1e9;
}

void shot(QWidget *w, const char *name)
{
    const QString folder = qEnvironmentVariable("RYX_TEST_SHOTS");
    if (!folder.isEmpty() && w)
        w->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}

} // namespace

class TestScopeFlip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void watchFlips();
    void windowFlips();
    void windowStopsTracking();

private:
    // A goto the user asks for, to rows 40 s east of the meridian (or these), tracked
    // west of the pier once there.
    Rows trackedWestOfThePier(std::optional<Rows> rows = std::nullopt);

    QTemporaryDir m_dir;
    indisim::Simulator m_server;
    std::unique_ptr<TRYX> m_window;
};

void TestScopeFlip::initTestCase()
{
    if (const QString why = m_server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    platform::setProgramDirOverride(m_dir.path());
    m_window = std::make_unique<TRYX>();
    TRYX *w = m_window.get();
    // Where the Sun is at its lower culmination: the meridian is far from it.
    w->SetObservationPoint(fakeindi::observerLongitude(), fakeindi::observerLatitude);
    w->M_Lst0Date->trigger();
    telescope::Mount &m = w->mount();
    m.setObservationPoint(fakeindi::observerLongitude(), fakeindi::observerLatitude, 0.0);
    m.setSiteSending(telescope::SiteSending::Always);
    m.connectTo("127.0.0.1", indisim::port);
    QTRY_VERIFY_WITH_TIMEOUT(m.isConnected(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m.site() && std::fabs(m.site()->latitude - fakeindi::observerLatitude) < 0.01, 10000);
    w->M_ScopeWindow->trigger();
    QVERIFY(w->scopeWindow());
}

void TestScopeFlip::cleanupTestCase()
{
    m_window.reset();
    m_server.stop();
}

Rows TestScopeFlip::trackedWestOfThePier(std::optional<Rows> rows)
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    const Rows r = rows.value_or(rowsAt(-40.0));
    w->model().setObject(entryOf(r));
    [&] { QVERIFY(m.gotoPlace(r.raHours, decDeg)); }();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(m.state() == MountState::Tracking && arcminFrom(m, r) < 1.0, 90000);
        QCOMPARE(m.pierSide(), core::PierSide::West);
    }();
    return r;
}

// 子午線反転 in the window: the flip's goto once the target is a minute past the
// meridian, told and heard once, the window brought forward; done once the mount
// reports east of the pier, tracking within 1′.
void TestScopeFlip::windowFlips()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    w->model().setHaLimit(0);
    w->model().setAtLimit(core::LimitAction::Warn);
    const Rows r = trackedWestOfThePier();
    if (QTest::currentTestFailed())
        return;
    // Chosen once the mount is there: a slew over the pier may take the 40 s.
    w->model().setAtLimit(core::LimitAction::Flip);
    BeepCounter beeps;
    QTRY_VERIFY(w->scopeWindow()->L_ScopeFlip->text().startsWith("反転まで 0h0"));
    shot(w->scopeWindow(), "flip-countdown");
    // Past the meridian, its limit heard as before; the flip a minute on, once more.
    QTRY_VERIFY_WITH_TIMEOUT(w->scopeWindow()->L_ScopeFlip->text() == "反転まで 0h00m", 90000);
    QTest::qWait(2000);
    const int heard = beeps.count;
    QVERIFY(heard <= 1);
    w->scopeWindow()->close();
    QTRY_VERIFY_WITH_TIMEOUT(w->scopeWindow() && w->scopeWindow()->L_ScopeFlip->text() == "反転中", 120000);
    QCOMPARE(beeps.count, heard + 1);
    QVERIFY(w->scopeWindow()->isVisible());
    QCOMPARE(w->scopeWindow()->L_ScopeMessage->text(), QString("子午線反転します"));
    shot(w->scopeWindow(), "flip-during");
    QTRY_VERIFY_WITH_TIMEOUT(w->scopeWindow()->L_ScopeFlip->text().startsWith("反転済み "), 120000);
    QCOMPARE(m.pierSide(), core::PierSide::East);
    QCOMPARE(m.state(), MountState::Tracking);
    QVERIFY2(arcminFrom(m, r) < core::flippedWithinArcmin, qPrintable(QString::number(arcminFrom(m, r))));
    QVERIFY2(w->scopeWindow()->L_ScopeMessage->text().startsWith("子午線反転しました（"), qPrintable(w->scopeWindow()->L_ScopeMessage->text()));
    QTRY_COMPARE(w->scopeWindow()->L_ScopePier->text(), QString("東側"));
    shot(w->scopeWindow(), "flip-after");
    // One goto for the flip, heard once; nothing more for this target.
    QTest::qWait(3000);
    QCOMPARE(beeps.count, heard + 1);
    QCOMPARE(w->scopeWindow()->L_ScopeFlip->text().left(5), QString("反転済み "));
    QCOMPARE(m.pierSide(), core::PierSide::East);
}

// 追尾を止める: tracking goes off at the limit, said in red.
void TestScopeFlip::windowStopsTracking()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    w->model().setHaLimit(0);
    w->model().setAtLimit(core::LimitAction::Warn);
    trackedWestOfThePier();
    if (QTest::currentTestFailed())
        return;
    BeepCounter beeps;
    w->model().setAtLimit(core::LimitAction::Stop);
    QTRY_VERIFY_WITH_TIMEOUT(m.tracking() == std::optional<bool>(false), 90000);
    // The stop and the limit come together: heard once.
    QTest::qWait(1500);
    QCOMPARE(beeps.count, 1);
    QCOMPARE(w->scopeWindow()->L_ScopeMessage->text(), QString("限界で追尾を止めました"));
    QVERIFY(w->scopeWindow()->L_ScopeMessage->isWarning());
    QCOMPARE(m.pierSide(), core::PierSide::West);
    w->model().setAtLimit(core::LimitAction::Warn);
}

// ryx --scope … --watch --flip, the window away: the same flip, said on its lines, and
// a signal ends it with 0.
void TestScopeFlip::watchFlips()
{
    TRYX *w = m_window.get();
    telescope::Mount &m = w->mount();
    w->model().setAtLimit(core::LimitAction::Warn);
    // Watching from before the goto, as from the start of a night; the rows a goto to
    // 40 s east of the meridian will take once the command line is up.
    const Rows ahead = rowsAt(-40.0 - 3.0);
    QTemporaryDir folder;
    QVERIFY(testfiles::placeProgram(RYX_EXECUTABLE, folder.filePath("ryx")));
    QVERIFY(testfiles::writeBytes(folder.filePath("ryx.ini"), fakeindi::observer() + fakeindi::rowsOf(ahead.raHours, decDeg)));
    QProcess ryx;
    ryx.setWorkingDirectory(folder.path());
    ryx.start(folder.filePath("ryx"), {"--scope", QStringLiteral("127.0.0.1:%1").arg(indisim::port), "--watch", "--flip"});
    QByteArray out;
    // Its first line: it watches.
    QTRY_VERIFY_WITH_TIMEOUT(!(out += ryx.readAllStandardOutput()).isEmpty(), 20000);
    const Rows r = trackedWestOfThePier(ahead);
    if (QTest::currentTestFailed())
        return;
    const bool flipped = QTest::qWaitFor(
        [&] {
            out += ryx.readAllStandardOutput();
            return out.contains("子午線反転しました") || ryx.state() == QProcess::NotRunning;
        },
        130000);
    QVERIFY2(flipped && out.contains("子午線反転します"), (out + ryx.readAllStandardError()).constData());
    QCOMPARE(m.pierSide(), core::PierSide::East);
    QTRY_VERIFY(m.state() == MountState::Tracking && arcminFrom(m, r) < core::flippedWithinArcmin);
    ::kill(static_cast<pid_t>(ryx.processId()), SIGTERM);
    QVERIFY(ryx.waitForFinished(10000));
    QCOMPARE(ryx.exitCode(), 0);
    // The window, set to warn, sent nothing of its own meanwhile.
    QVERIFY2(w->scopeWindow()->L_ScopeFlip->text() == "反転しません", qPrintable(w->scopeWindow()->L_ScopeFlip->text()));
}

QTEST_MAIN(TestScopeFlip)
#include "test_scope_flip.moc"
