// The action at the hour-angle limit: when a flip or a stop is due, the countdown to
// it, the side a goto would give, and how a flip is carried through, tried again and
// given up on, fed instants as the window and the command line feed it.
#include <cmath>

#include <QtTest>

#include "core/meridianflip.h"

using namespace core;

Q_DECLARE_METATYPE(core::PierSide)
Q_DECLARE_METATYPE(core::LimitAction)
Q_DECLARE_METATYPE(core::LimitDecision)
Q_DECLARE_METATYPE(core::LimitFacts)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

constexpr double rate = 1.00273781191135448;
constexpr double minute = 1.0 / 60.0; // of hour angle, in hours
constexpr std::int64_t secondMs = 1000;

// A mount tracking the target from the west of the pier, RYX at Tokyo's latitude.
LimitFacts tracking(double haHours, LimitAction action, int limitMinutes = 0)
{
    LimitFacts f;
    f.haHours = haHours;
    f.decDeg = 20.0;
    f.latitudeDeg = 35.0;
    f.side = PierSide::West;
    f.tracking = true;
    f.limitMinutes = limitMinutes;
    f.action = action;
    return f;
}

} // namespace

class TestMeridianFlip : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void pierSide_data();
    void pierSide();
    void flipDoneOnTheNewSide();
    void triesThreeTimesThenStopsTracking();
    void mountWithoutSideFlippedOnce();
    void stopTrackingOnce();
    void abortCancelsTheFlip();
    void refusedFlipStopsTracking();
};

void TestMeridianFlip::decision_data()
{
    QTest::addColumn<LimitFacts>("facts");
    QTest::addColumn<LimitDecision>("decision");
    QTest::addColumn<std::optional<double>>("seconds"); // to the action, of time
    QTest::addColumn<QString>("text");                   // the window's line, nothing done yet
    using A = LimitAction;
    using D = LimitDecision;
    const double hour = 3600.0 / rate;
    const auto with = [](LimitFacts f, auto change) {
        change(f);
        return f;
    };
    QTest::newRow("flip: 12 minutes before the meridian")
        << tracking(-0.2, A::Flip) << D::Nothing << std::optional(0.2 * hour + 60.0 / rate) << "反転まで 0h12m";
    // A limit of 0 is past at the meridian, but the flip waits a minute more.
    QTest::newRow("flip: at the meridian, limit 0") << tracking(0.0, A::Flip) << D::Warn
                                                    << std::optional(60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: 59 s past the meridian")
        << tracking(59.0 / 3600.0, A::Flip) << D::Warn << std::optional(1.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: a minute past the meridian")
        << tracking(minute, A::Flip) << D::Flip << std::optional(0.0) << "反転まで 0h00m";
    QTest::newRow("flip: just before a limit of 30")
        << tracking(0.5 - 0.001, A::Flip, 30) << D::Nothing << std::optional(0.001 * hour) << "反転まで 0h00m";
    QTest::newRow("flip: just after a limit of 30")
        << tracking(0.5 + 0.001, A::Flip, 30) << D::Flip << std::optional(-0.001 * hour) << "反転まで 0h00m";
    QTest::newRow("flip: a limit of -60 warns until past the meridian")
        << tracking(-0.5, A::Flip, -60) << D::Warn << std::optional(0.5 * hour + 60.0 / rate) << "反転まで 0h30m";
    QTest::newRow("flip: a limit of -60, past the meridian")
        << tracking(0.1, A::Flip, -60) << D::Flip << std::optional(-0.1 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: a limit of 240, 3 hours past")
        << tracking(3.0, A::Flip, 240) << D::Nothing << std::optional(hour) << "反転まで 0h59m";
    QTest::newRow("flip: a limit of 240, past it") << tracking(4.01, A::Flip, 240) << D::Flip
                                                    << std::optional(-0.01 * hour) << "反転まで 0h00m";
    QTest::newRow("flip: hour angle 23 h is an hour east")
        << tracking(23.0, A::Flip) << D::Nothing << std::optional(hour + 60.0 / rate) << "反転まで 1h00m";
    // After the flip the mount stands east of the pier: no limit for an object that
    // sets before its lower culmination.
    QTest::newRow("flip: east of the pier after the flip")
        << with(tracking(0.5, A::Flip), [](LimitFacts &f) { f.side = PierSide::East; }) << D::Nothing
        << std::optional<double>() << "";
    // An object below the pole, the mount east of the pier: the lower meridian.
    const auto belowPole = [&](double ha) {
        return with(tracking(ha, A::Flip), [](LimitFacts &f) {
            f.side = PierSide::East;
            f.decDeg = 80.0;
        });
    };
    QTest::newRow("flip: below the pole, before the lower meridian")
        << belowPole(11.9) << D::Nothing << std::optional(0.1 * hour + 60.0 / rate) << "反転まで 0h06m";
    QTest::newRow("flip: below the pole, two minutes past the lower meridian")
        << belowPole(-12.0 + 2 * minute) << D::Flip << std::optional(-60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: a mount without side, past")
        << with(tracking(0.1, A::Flip), [](LimitFacts &f) { f.side = PierSide::Unknown; }) << D::Flip
        << std::optional(-0.1 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: a mount without side, before")
        << with(tracking(-0.1, A::Flip), [](LimitFacts &f) { f.side = PierSide::Unknown; }) << D::Nothing
        << std::optional(0.1 * hour + 60.0 / rate) << "反転まで 0h06m";
    // Not following the target: only a warning, whatever the choice.
    QTest::newRow("flip: parked") << with(tracking(0.2, A::Flip), [](LimitFacts &f) { f.parked = true; }) << D::Warn
                                  << std::optional(-0.2 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: slewing") << with(tracking(0.2, A::Flip), [](LimitFacts &f) { f.slewing = true; }) << D::Warn
                                   << std::optional(-0.2 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: not tracking")
        << with(tracking(0.2, A::Flip), [](LimitFacts &f) { f.tracking = false; }) << D::Warn
        << std::optional(-0.2 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: moved by hand 1.5° away")
        << with(tracking(0.2, A::Flip), [](LimitFacts &f) { f.distanceDeg = 1.5; }) << D::Warn
        << std::optional(-0.2 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("flip: 0.9° away is still the target")
        << with(tracking(0.2, A::Flip), [](LimitFacts &f) { f.distanceDeg = 0.9; }) << D::Flip
        << std::optional(-0.2 * hour + 60.0 / rate) << "反転まで 0h00m";
    QTest::newRow("stop: before the limit")
        << tracking(-0.2, A::Stop) << D::Nothing << std::optional(0.2 * hour) << "追尾停止まで 0h11m";
    QTest::newRow("stop: at the limit, no minute's wait") << tracking(0.0, A::Stop) << D::Stop << std::optional(0.0)
                                                          << "追尾停止まで 0h00m";
    QTest::newRow("stop: a limit of -60") << tracking(-0.99, A::Stop, -60) << D::Stop
                                          << std::optional(-0.01 * hour) << "追尾停止まで 0h00m";
    QTest::newRow("stop: west of the pier, not tracking")
        << with(tracking(0.2, A::Stop), [](LimitFacts &f) { f.tracking = false; }) << D::Warn
        << std::optional(-0.2 * hour) << "追尾停止まで 0h00m";
    QTest::newRow("warn: before") << tracking(-0.2, A::Warn) << D::Nothing << std::optional<double>() << "反転しません";
    QTest::newRow("warn: past") << tracking(0.5, A::Warn) << D::Warn << std::optional<double>() << "反転しません";
}

void TestMeridianFlip::decision()
{
    QFETCH(LimitFacts, facts);
    QFETCH(LimitDecision, decision);
    QFETCH(std::optional<double>, seconds);
    QFETCH(QString, text);
    QCOMPARE(decideAtLimit(facts), decision);
    const std::optional<double> got = secondsToAction(facts, rate);
    QCOMPARE(got.has_value(), seconds.has_value());
    if (got)
        QVERIFY2(std::fabs(*got - *seconds) < 1e-6, qPrintable(QString("%1 s, expected %2 s").arg(*got).arg(*seconds)));
    QCOMPARE(QString::fromStdString(limitRunText(LimitRun(), facts.action, got)), text);
}

void TestMeridianFlip::pierSide_data()
{
    QTest::addColumn<PierSide>("reported");
    QTest::addColumn<double>("ha");
    QTest::addColumn<PierSide>("expected");
    QTest::addColumn<bool>("disagrees");
    QTest::newRow("east of the meridian, west of the pier") << PierSide::West << -2.0 << PierSide::West << false;
    QTest::newRow("reported reversed, two hours east") << PierSide::East << -2.0 << PierSide::West << true;
    QTest::newRow("reported reversed, two hours west") << PierSide::West << 2.0 << PierSide::East << true;
    // Between the meridian and the limit either side is normal.
    QTest::newRow("half an hour past, not yet flipped") << PierSide::West << 0.5 << PierSide::East << false;
    QTest::newRow("half an hour before, flipped early") << PierSide::East << -0.5 << PierSide::West << false;
    QTest::newRow("near the lower meridian") << PierSide::East << -11.5 << PierSide::West << false;
    QTest::newRow("the mount does not say") << PierSide::Unknown << 3.0 << PierSide::East << false;
}

void TestMeridianFlip::pierSide()
{
    QFETCH(PierSide, reported);
    QFETCH(double, ha);
    QFETCH(PierSide, expected);
    QFETCH(bool, disagrees);
    QCOMPARE(expectedPierSide(ha), expected);
    QCOMPARE(pierDisagrees(reported, ha), disagrees);
}

void TestMeridianFlip::flipDoneOnTheNewSide()
{
    LimitRun run;
    LimitFacts f = tracking(-minute, LimitAction::Flip);
    QCOMPARE(run.update(0, "23:40", f).step, LimitRun::Step::None);
    f.haHours = 1.1 * minute;
    LimitRun::Out out = run.update(60 * secondMs, "23:41", f);
    QCOMPARE(out.step, LimitRun::Step::Goto);
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, secondsToAction(f, rate))), "反転中");
    // Still on the old side at the goto's instant, slewing, then east within 1′.
    QCOMPARE(run.update(61 * secondMs, "23:41", f).step, LimitRun::Step::None);
    f.slewing = true;
    f.distanceDeg = 20.0;
    f.side = PierSide::East;
    QCOMPARE(run.update(70 * secondMs, "23:41", f).step, LimitRun::Step::None);
    QCOMPARE(run.phase(), LimitRun::Phase::Flipping);
    f.slewing = false;
    f.distanceDeg = 0.5 / 60.0;
    out = run.update(90 * secondMs, "23:42", f);
    QCOMPARE(out.step, LimitRun::Step::None);
    QCOMPARE(QString::fromStdString(out.text), "子午線反転しました（23:42）");
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, secondsToAction(f, rate))), "反転済み 23:42");
    // Nothing more for this pass, long after, and the flip still shown.
    QCOMPARE(run.update(3600 * secondMs, "00:41", f).step, LimitRun::Step::None);
    QCOMPARE(run.tries(), 1);
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, secondsToAction(f, rate))), "反転済み 23:42");
    // A circumpolar object, twelve hours on: past the lower meridian east of the pier,
    // the next pass of the limit.
    f.decDeg = 80.0;
    f.haHours = 11.9;
    QCOMPARE(run.update(12 * 3600 * secondMs, "11:40", f).step, LimitRun::Step::None);
    f.haHours = -12.0 + 2 * minute;
    QCOMPARE(run.update(13 * 3600 * secondMs, "11:55", f).step, LimitRun::Step::Goto);
}

void TestMeridianFlip::triesThreeTimesThenStopsTracking()
{
    // The waits as the tests shorten them: they count from each try.
    LimitRun run({2 * secondMs, 4 * secondMs, 3});
    LimitFacts f = tracking(2 * minute, LimitAction::Flip);
    std::vector<std::int64_t> gotos;
    LimitRun::Out last;
    for (std::int64_t t = 0; t <= 20 * secondMs; t += 250) {
        const LimitRun::Out out = run.update(t, "23:41", f); // the side never changes
        if (out.step == LimitRun::Step::Goto)
            gotos.push_back(t);
        if (out.step == LimitRun::Step::StopTracking) {
            QCOMPARE(int(gotos.size()), 3);
            QVERIFY(out.alarm);
            QCOMPARE(QString::fromStdString(out.text),
                     "3 回試みても子午線反転できませんでした（ピアの側が変わりません）。追尾を止めました");
            QCOMPARE(t, gotos.back() + 2 * secondMs);
        }
        if (!out.text.empty())
            last = out;
    }
    QCOMPARE(gotos, (std::vector<std::int64_t>{0, 4 * secondMs, 8 * secondMs}));
    QCOMPARE(last.step, LimitRun::Step::StopTracking);
    QCOMPARE(run.phase(), LimitRun::Phase::Failed);
    QVERIFY(limitRunAlarm(run));
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, std::nullopt)), "反転できませんでした");

    // A failed try is said in red with when the next comes.
    LimitRun once({2 * secondMs, 4 * secondMs, 3});
    once.update(0, "23:41", f);
    const LimitRun::Out failed = once.update(2 * secondMs, "23:41", f);
    QVERIFY(failed.alarm);
    QCOMPARE(QString::fromStdString(failed.text), "子午線反転できませんでした（ピアの側が変わりません）。2 秒後にもう一度試みます");
}

void TestMeridianFlip::mountWithoutSideFlippedOnce()
{
    LimitRun run({2 * secondMs, 4 * secondMs, 3});
    LimitFacts f = tracking(2 * minute, LimitAction::Flip);
    f.side = PierSide::Unknown;
    QCOMPARE(run.update(0, "23:41", f).step, LimitRun::Step::Goto);
    // Still on the target before it starts: not yet taken as flipped.
    QCOMPARE(run.update(250, "23:41", f).text, std::string());
    f.slewing = true;
    run.update(500, "23:41", f);
    f.slewing = false;
    const LimitRun::Out out = run.update(1500, "23:41", f);
    QCOMPARE(QString::fromStdString(out.text),
             "子午線反転の導入をしました（23:41）。望遠鏡がピアの側を示さないので、反転したかどうかは確かめられません");
    for (std::int64_t t = 1500; t <= 60 * secondMs; t += 500)
        QCOMPARE(run.update(t, "23:42", f).step, LimitRun::Step::None);
    QCOMPARE(run.phase(), LimitRun::Phase::Unchecked);

    // One that never shows it moved is not sent again either.
    LimitRun quiet({2 * secondMs, 4 * secondMs, 3});
    int gotos = 0;
    for (std::int64_t t = 0; t <= 60 * secondMs; t += 500)
        gotos += quiet.update(t, "23:41", f).step == LimitRun::Step::Goto;
    QCOMPARE(gotos, 1);
    QCOMPARE(quiet.phase(), LimitRun::Phase::Unchecked);
}

void TestMeridianFlip::stopTrackingOnce()
{
    LimitRun run;
    LimitFacts f = tracking(-0.001, LimitAction::Stop);
    QCOMPARE(run.update(0, "23:40", f).step, LimitRun::Step::None);
    f.haHours = 0.0001;
    const LimitRun::Out out = run.update(1000, "23:41", f);
    QCOMPARE(out.step, LimitRun::Step::StopTracking);
    QVERIFY(out.alarm);
    QCOMPARE(QString::fromStdString(out.text), "限界で追尾を止めました");
    // The user turns tracking on again: that is the user's to decide.
    QCOMPARE(run.update(5000, "23:41", f).step, LimitRun::Step::None);
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, secondsToAction(f, rate))), "追尾を止めました");
}

void TestMeridianFlip::abortCancelsTheFlip()
{
    LimitRun run;
    LimitFacts f = tracking(2 * minute, LimitAction::Flip);
    QCOMPARE(run.update(0, "23:41", f).step, LimitRun::Step::Goto);
    QCOMPARE(QString::fromStdString(run.cancel().text), "子午線反転を取り消しました");
    // The flip still due for the target is called off with it.
    for (std::int64_t t = 0; t <= 20 * 60 * secondMs; t += 10 * secondMs)
        QCOMPARE(run.update(t, "23:41", f).step, LimitRun::Step::None);
    QCOMPARE(QString::fromStdString(limitRunText(run, f.action, secondsToAction(f, rate))), "反転を取り消しました");
    // A stop from elsewhere (another program's --abort) during the flip's slew.
    LimitRun stopped;
    QCOMPARE(stopped.update(0, "23:41", f).step, LimitRun::Step::Goto);
    LimitFacts slewing = f;
    slewing.slewing = true;
    stopped.update(1000, "23:41", slewing);
    LimitFacts halted = f;
    halted.tracking = false;
    halted.distanceDeg = 30.0;
    QCOMPARE(QString::fromStdString(stopped.update(2000, "23:41", halted).text),
             "子午線反転の導入が止められました。この天体の子午線反転はしません");
    QCOMPARE(stopped.phase(), LimitRun::Phase::Cancelled);
    QCOMPARE(stopped.update(600'000, "23:51", f).step, LimitRun::Step::None);
    // Nothing under way: called off silently.
    LimitRun idle;
    QCOMPARE(idle.cancel().text, std::string());
    QCOMPARE(idle.update(0, "23:41", f).step, LimitRun::Step::None);
    // A new goto the user asks for starts afresh.
    run.newTarget();
    QCOMPARE(run.update(0, "23:45", f).step, LimitRun::Step::Goto);
}

void TestMeridianFlip::refusedFlipStopsTracking()
{
    LimitRun run;
    LimitFacts f = tracking(2 * minute, LimitAction::Flip);
    QCOMPARE(run.update(0, "23:41", f).step, LimitRun::Step::Goto);
    const LimitRun::Out out = run.gotoRefused("地平線の下です");
    QCOMPARE(out.step, LimitRun::Step::StopTracking);
    QVERIFY(out.alarm);
    QCOMPARE(QString::fromStdString(out.text), "子午線反転の導入を送れません（地平線の下です）。追尾を止めました");
    QCOMPARE(run.update(1000, "23:41", f).step, LimitRun::Step::None);
}

QTEST_GUILESS_MAIN(TestMeridianFlip)
#include "test_meridianflip.moc"
