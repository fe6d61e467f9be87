#pragma once
// The action at the hour-angle limit carried out against a mount: looked at each second
// by the telescope window's owner or by `ryx --scope … --watch`, it judges the target
// where it stands now (core::decideAtLimit), sends the flip's goto once it passes the
// checks of any goto, checks the new side, tries again, and stops tracking when the
// choice or a failed flip says so. Every step it takes by itself is told through
// acted(), so that the window beeps and comes forward and the command line says it.
#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>

#include "core/meridianflip.h"
#include "core/observation.h"

namespace telescope {

class Mount;

// The site the mount reports, where it reports one: a goto is judged there too.
std::optional<core::Site> siteOf(const Mount &mount);

// The target's hour angle (-12..12 hours) at the input's instant and observation point
// by the true sidereal time, whatever the typed LST(0) says: the sky the mount turns in.
double trueHourAngleHours(const core::ObservationInput &in);

// What the decision is judged on at the input's instant: the target's place of the
// date and its hour angle from the true sidereal time at the observation point, and
// what the mount reports. Nothing while the mount's place is unknown or old.
struct LimitView {
    core::LimitFacts facts;
    double raHours = 0.0; // the place sent for the target, of the date
    double decDeg = 0.0;
    bool moon = false;
};
std::optional<LimitView> limitView(const Mount &mount, const core::ObservationInput &in, int limitMinutes,
                                   core::LimitAction action);

class LimitWatch : public QObject {
    Q_OBJECT
public:
    explicit LimitWatch(Mount &mount, QObject *parent = nullptr);

    void setLimit(int limitMinutes, core::LimitAction action);
    int limitMinutes() const { return m_limitMinutes; }
    core::LimitAction action() const { return m_action; }
    // The waits of a flip; the tests shorten them (never the program itself).
    void setTiming(const core::LimitRun::Timing &timing);

    // One look at the target of `in` (the object as the window or the command line has
    // it, at the instant of in.utcMs), clock its local time ("23:41"). Sends what is due.
    void look(const core::ObservationInput &in, const QString &clock);
    // An abort: the flip under way, and any still due for this target, are called off.
    void cancel();
    // Where it stands, for the windows and the command line.
    const core::LimitRun &run() const { return m_run; }
    // From the last look: the seconds to the action (core::secondsToAction) and the
    // target's hour angle; unset before a look with the mount's place known.
    std::optional<double> secondsToAction() const { return m_secondsToAction; }
    std::optional<LimitView> lastView() const { return m_view; }
    // "反転まで 0h12m", "反転中", "反転済み 23:41", … (core::limitRunText).
    QString text() const;
    // The last thing acted() or said() told, for a window opened by it; empty before.
    QString lastTold() const { return m_told; }
    bool lastToldAlarm() const { return m_toldAlarm; }

signals:
    // A step taken by itself (a flip's goto, tracking stopped, a flip seen done or
    // failed): text what is said, alarm when in red. Each one is to be heard once.
    void acted(const QString &text, bool alarm);
    // What came of a step, or a flip called off: to be shown, not heard again.
    void said(const QString &text, bool alarm);

private:
    void take(const core::LimitRun::Out &out, const core::ObservationInput &in, const LimitView &view);
    void tell(const QString &text, bool alarm, bool step);

    Mount &m_mount;
    core::LimitRun m_run;
    int m_limitMinutes = 0;
    core::LimitAction m_action = core::LimitAction::Warn;
    std::optional<double> m_secondsToAction;
    std::optional<LimitView> m_view;
    // The target of the last look: one more than a degree from it is another target.
    std::optional<std::pair<double, double>> m_target;
    bool m_sawSlewing = false;
    bool m_looking = false;
    bool m_stopTold = false; // a stop of tracking sent, its outcome not yet shown
    QString m_told;
    bool m_toldAlarm = false;
};

} // namespace telescope
