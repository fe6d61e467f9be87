#pragma once
// What RYX does when a German equatorial mount reaches its hour-angle limit: warn, flip
// it by a second goto to the same target, or stop its tracking; when that is due, and
// how a flip is carried through (checked, tried again, given up on). Pure arithmetic
// and a small state machine fed with the instant, so the window, the command line and
// the tests drive it the same way.
#include <cstdint>
#include <optional>
#include <string>

#include "core/limitaction.h"
#include "core/pointing.h"

namespace core {

// "知らせる", "子午線反転", "追尾を止める".
std::string limitActionText(LimitAction action);
// "warn", "flip", "stop".
std::string limitActionName(LimitAction action);

// A mount chooses its side by the target's hour angle and may keep the old one right at
// the meridian: a flip waits until the target is this far past it (minutes of hour
// angle).
inline constexpr double flipPastMeridianMinutes = 1.0;
// A mount further than this from the target was moved elsewhere: RYX only warns.
inline constexpr double onTargetDeg = 1.0;
// A flip is done once the mount tracks within this of the target on its new side.
inline constexpr double flippedWithinArcmin = 1.0;
// A target more than this from the meridian leaves no doubt which side a goto gives.
inline constexpr double pierDoubtHours = 1.0;

// What is known at one instant of the mount and of the target RYX sent it.
struct LimitFacts {
    double haHours = 0.0; // the target's, from RYX's sidereal time and the place sent
    double decDeg = 0.0;  // the target's declination
    double latitudeDeg = 0.0;
    PierSide side = PierSide::Unknown; // as the mount reports it
    bool tracking = false;
    bool parked = false;
    bool slewing = false;
    double distanceDeg = 0.0; // from where the mount points to the target
    int limitMinutes = 0;
    LimitAction action = LimitAction::Warn;
};

// The hour angle the limit is judged by: the target's own with the mount west of the
// pier (or not saying), 12 hours on with the mount east of it, where an object that
// passes below the pole meets the limit past the lower meridian. -12 <= h < 12.
double limitHourAngle(double haHours, PierSide side);
// Whether the limit applies at all: always west of the pier; east of it only for an
// object whose lower culmination stands above the horizon.
bool limitApplies(const LimitFacts &f);

// Whether the mount follows the target: tracking it, not parked, not slewing, within
// onTargetDeg. Only then is anything but a warning done.
bool follows(const LimitFacts &f);

enum class LimitDecision { Nothing, Warn, Flip, Stop };
// Nothing before the limit. Past it: Warn when that is the choice, or while the mount
// is parked, slewing, not tracking or away from the target; Stop; Flip once the target
// is also flipPastMeridianMinutes past the meridian (a limit east of it warns until
// then).
LimitDecision decideAtLimit(const LimitFacts &f);

// Seconds of time until the chosen action is due, at the rate of the sidereal time in
// force; zero or less once due. Nothing when only a warning is chosen or no limit
// applies.
std::optional<double> secondsToAction(const LimitFacts &f, double siderealRate);

// The side a goto to the target would give now, and whether the side the mount reports
// disagrees with it while the target is more than pierDoubtHours from either meridian
// (a mount that reports its side reversed).
PierSide expectedPierSide(double haHours);
bool pierDisagrees(PierSide reported, double haHours);

// How the action at the limit goes for one target. Fed each second (and at each report
// of the mount) with the instant and the facts; it answers what to send and what to
// say. It sends nothing itself.
class LimitRun {
public:
    struct Timing {
        std::int64_t checkMs = 2 * 60 * 1000; // a flip must show within this
        std::int64_t retryMs = 4 * 60 * 1000; // from one try to the next
        int tries = 3;
    };
    enum class Phase {
        Idle,      // nothing done for this target yet (or again)
        Flipping,  // the flip's goto sent, its outcome awaited
        Retrying,  // a try failed; the next waits
        Flipped,   // the mount stands on its new side (until the limit comes again)
        Unchecked, // flipped once; the mount tells no side to check it by
        Failed,    // every try failed, tracking stopped
        Stopped,   // tracking stopped at the limit, once for this target
        Cancelled, // called off by an abort, until a new target
    };
    enum class Step { None, Goto, StopTracking };
    // What to do and to say now; every automatic step is told (alarm: in red).
    struct Out {
        Step step = Step::None;
        std::string text;
        bool alarm = false;
    };

    LimitRun() = default;
    explicit LimitRun(Timing timing) : m_timing(timing) {}

    // nowMs and clock (the local time as the windows show it, "23:41") of this look.
    Out update(std::int64_t nowMs, const std::string &clock, const LimitFacts &facts);
    // The flip's goto was refused (below the horizon, near the Sun) or could not be
    // sent: tracking stops, and why is said.
    Out gotoRefused(const std::string &why);
    // An abort: a flip under way and any still due for this target are called off.
    Out cancel();
    // A goto the user asked for: a new target, nothing of the old one kept.
    void newTarget();

    Phase phase() const { return m_phase; }
    int tries() const { return m_tries; }
    // When the last flip was seen done, as update() was given it.
    const std::string &flippedClock() const { return m_flippedClock; }
    const Timing &timing() const { return m_timing; }

private:
    bool flipShown(const LimitFacts &f) const;
    Out startTry(std::int64_t nowMs, const LimitFacts &f);

    Timing m_timing;
    Phase m_phase = Phase::Idle;
    int m_tries = 0;
    std::int64_t m_triedMs = 0;
    PierSide m_sideBefore = PierSide::Unknown;
    bool m_seenSlewing = false;
    bool m_limitLeft = false; // since the last flip, the limit left behind
    std::string m_flippedClock;
};

// What the telescope window shows of the limit's action: "反転まで 0h12m", "反転中",
// "反転済み 23:41", "反転しません" (warn only), "追尾停止まで 0h12m", …
std::string limitRunText(const LimitRun &run, LimitAction action, std::optional<double> secondsToAction);
// Whether that text is a warning: a flip given up on, or tracking stopped.
bool limitRunAlarm(const LimitRun &run);

} // namespace core
