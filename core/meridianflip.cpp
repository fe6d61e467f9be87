#include "core/meridianflip.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/timevalue.h"

namespace core {

namespace {

// "0h12m": whole minutes, cut, never below zero.
std::string countdown(double seconds)
{
    return hoursMinutesText(static_cast<std::int64_t>(std::floor(std::max(0.0, seconds) / 60.0)));
}

// A wait as said: "4 分", or "30 秒" when shorter than a minute.
std::string waitText(std::int64_t ms)
{
    ms = std::max<std::int64_t>(0, ms);
    if (ms >= 60'000)
        return std::to_string((ms + 30'000) / 60'000) + " 分";
    return std::to_string((ms + 999) / 1000) + " 秒";
}

} // namespace

std::string limitActionText(LimitAction action)
{
    switch (action) {
    case LimitAction::Flip:
        return "子午線反転";
    case LimitAction::Stop:
        return "追尾を止める";
    case LimitAction::Warn:
        break;
    }
    return "知らせる";
}

std::string limitActionName(LimitAction action)
{
    switch (action) {
    case LimitAction::Flip:
        return "flip";
    case LimitAction::Stop:
        return "stop";
    case LimitAction::Warn:
        break;
    }
    return "warn";
}

double limitHourAngle(double haHours, PierSide side)
{
    return wrap(side == PierSide::East ? haHours + 12.0 : haHours, -12.0, 24.0);
}

bool limitApplies(const LimitFacts &f)
{
    if (!std::isfinite(f.haHours))
        return false;
    if (f.side != PierSide::East)
        return true;
    // The altitude of the lower culmination, |latitude + declination| − 90°.
    return std::fabs(f.latitudeDeg + f.decDeg) - 90.0 > 0.0;
}

bool follows(const LimitFacts &f)
{
    return f.tracking && !f.parked && !f.slewing && f.distanceDeg <= onTargetDeg;
}

LimitDecision decideAtLimit(const LimitFacts &f)
{
    if (!limitApplies(f))
        return LimitDecision::Nothing;
    const double ha = limitHourAngle(f.haHours, f.side);
    if (ha < f.limitMinutes / 60.0)
        return LimitDecision::Nothing;
    if (f.action == LimitAction::Warn)
        return LimitDecision::Warn;
    if (!follows(f))
        return LimitDecision::Warn;
    if (f.action == LimitAction::Stop)
        return LimitDecision::Stop;
    return ha >= flipPastMeridianMinutes / 60.0 ? LimitDecision::Flip : LimitDecision::Warn;
}

std::optional<double> secondsToAction(const LimitFacts &f, double siderealRate)
{
    if (f.action == LimitAction::Warn || !limitApplies(f) || !(siderealRate > 0))
        return std::nullopt;
    double dueHours = f.limitMinutes / 60.0;
    if (f.action == LimitAction::Flip)
        dueHours = std::max(dueHours, flipPastMeridianMinutes / 60.0);
    return (dueHours - limitHourAngle(f.haHours, f.side)) * 3600.0 / siderealRate;
}

PierSide expectedPierSide(double haHours)
{
    return pierSideFor(haHours);
}

bool pierDisagrees(PierSide reported, double haHours)
{
    if (reported == PierSide::Unknown || !std::isfinite(haHours))
        return false;
    const double fromMeridian = std::fabs(wrap(haHours, -12.0, 24.0));
    if (fromMeridian <= pierDoubtHours || fromMeridian >= 12.0 - pierDoubtHours)
        return false;
    return reported != expectedPierSide(haHours);
}

bool LimitRun::flipShown(const LimitFacts &f) const
{
    const bool onTarget = f.tracking && !f.slewing && !f.parked && f.distanceDeg * 60.0 <= flippedWithinArcmin;
    if (m_sideBefore == PierSide::Unknown)
        return m_seenSlewing && onTarget;
    return onTarget && f.side != PierSide::Unknown && f.side != m_sideBefore;
}

LimitRun::Out LimitRun::startTry(std::int64_t nowMs, const LimitFacts &f)
{
    ++m_tries;
    m_triedMs = nowMs;
    m_sideBefore = f.side;
    m_seenSlewing = false;
    m_limitLeft = false;
    m_phase = Phase::Flipping;
    if (m_tries == 1)
        return {Step::Goto, "子午線反転します", false};
    return {Step::Goto,
            "子午線反転をもう一度試みます（" + std::to_string(m_tries) + "/" + std::to_string(m_timing.tries) + " 回目）",
            false};
}

LimitRun::Out LimitRun::update(std::int64_t nowMs, const std::string &clock, const LimitFacts &f)
{
    const LimitDecision d = decideAtLimit(f);
    const auto flipped = [&]() -> Out {
        m_flippedClock = clock;
        if (m_sideBefore == PierSide::Unknown) {
            m_phase = Phase::Unchecked;
            return {Step::None,
                    "子午線反転の導入をしました（" + clock + "）。望遠鏡がピアの側を示さないので、反転したかどうかは確かめられません",
                    false};
        }
        m_phase = Phase::Flipped;
        return {Step::None, "子午線反転しました（" + clock + "）", false};
    };
    switch (m_phase) {
    case Phase::Idle:
        if (d == LimitDecision::Flip) {
            m_tries = 0;
            return startTry(nowMs, f);
        }
        if (d == LimitDecision::Stop) {
            m_phase = Phase::Stopped;
            return {Step::StopTracking, "限界で追尾を止めました", true};
        }
        return {};
    case Phase::Flipping: {
        if (f.slewing)
            m_seenSlewing = true;
        if (flipShown(f))
            return flipped();
        // Stopped on its way, by a stop from elsewhere (another program's abort, the
        // hand box): the user has taken over.
        if (m_seenSlewing && !f.slewing && !f.tracking) {
            m_phase = Phase::Cancelled;
            return {Step::None, "子午線反転の導入が止められました。この天体の子午線反転はしません", true};
        }
        if (nowMs - m_triedMs < m_timing.checkMs)
            return {};
        if (m_sideBefore == PierSide::Unknown) {
            // Sent once, and not to be sent again: nothing tells whether it took.
            m_phase = Phase::Unchecked;
            m_flippedClock = clock;
            return {Step::None, "子午線反転の導入を送りましたが、望遠鏡がピアの側を示さないので、反転したかどうかは確かめられません",
                    true};
        }
        const std::string what = f.side == m_sideBefore ? "ピアの側が変わりません" : "目標を追尾していません";
        if (m_tries >= m_timing.tries) {
            m_phase = Phase::Failed;
            return {Step::StopTracking,
                    std::to_string(m_tries) + " 回試みても子午線反転できませんでした（" + what + "）。追尾を止めました",
                    true};
        }
        m_phase = Phase::Retrying;
        return {Step::None,
                "子午線反転できませんでした（" + what + "）。" + waitText(m_triedMs + m_timing.retryMs - nowMs)
                    + "後にもう一度試みます",
                true};
    }
    case Phase::Retrying:
        // A mount that took its new side late has flipped all the same.
        if (flipShown(f))
            return flipped();
        if (nowMs - m_triedMs < m_timing.retryMs)
            return {};
        if (d == LimitDecision::Flip)
            return startTry(nowMs, f);
        // Parked, moved elsewhere or not tracking: the user has taken over.
        m_phase = Phase::Idle;
        return {Step::None, "望遠鏡が目標を追尾していないので、子午線反転をやめました", false};
    case Phase::Flipped:
        // Done for this pass of the limit, and shown so; an object going on below the
        // pole meets the limit again once it has left it behind.
        if (d == LimitDecision::Nothing)
            m_limitLeft = true;
        else if (d == LimitDecision::Flip && m_limitLeft) {
            m_tries = 0;
            return startTry(nowMs, f);
        }
        return {};
    case Phase::Stopped:
    case Phase::Unchecked:
    case Phase::Failed:
    case Phase::Cancelled:
        break;
    }
    return {};
}

LimitRun::Out LimitRun::gotoRefused(const std::string &why)
{
    m_phase = Phase::Failed;
    return {Step::StopTracking, "子午線反転の導入を送れません（" + why + "）。追尾を止めました", true};
}

LimitRun::Out LimitRun::cancel()
{
    const bool underWay = m_phase == Phase::Flipping || m_phase == Phase::Retrying;
    m_phase = Phase::Cancelled;
    return {Step::None, underWay ? "子午線反転を取り消しました" : std::string(), false};
}

void LimitRun::newTarget()
{
    m_phase = Phase::Idle;
    m_limitLeft = false;
    m_tries = 0;
    m_sideBefore = PierSide::Unknown;
    m_seenSlewing = false;
    m_flippedClock.clear();
}

std::string limitRunText(const LimitRun &run, LimitAction action, std::optional<double> secondsToAction)
{
    using Phase = LimitRun::Phase;
    switch (run.phase()) {
    case Phase::Flipping:
    case Phase::Retrying:
        return "反転中";
    case Phase::Flipped:
    case Phase::Unchecked:
        return "反転済み " + run.flippedClock();
    case Phase::Failed:
        return "反転できませんでした";
    case Phase::Stopped:
        return "追尾を止めました";
    case Phase::Cancelled:
        return action == LimitAction::Stop ? "追尾停止を取り消しました" : "反転を取り消しました";
    case Phase::Idle:
        break;
    }
    if (action == LimitAction::Warn)
        return "反転しません";
    if (!secondsToAction)
        return {};
    return (action == LimitAction::Flip ? "反転まで " : "追尾停止まで ") + countdown(*secondsToAction);
}

bool limitRunAlarm(const LimitRun &run)
{
    return run.phase() == LimitRun::Phase::Failed || run.phase() == LimitRun::Phase::Stopped;
}

} // namespace core
