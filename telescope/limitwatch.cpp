#include "telescope/limitwatch.h"

#include <utility>

#include <QScopedValueRollback>

#include "core/hourangle.h"
#include "core/pointing.h"
#include "platform/text.h"
#include "telescope/mount.h"

namespace telescope {

std::optional<core::Site> siteOf(const Mount &mount)
{
    const std::optional<MountSite> s = mount.site();
    return s ? std::optional<core::Site>(core::Site{s->longitude, s->latitude}) : std::nullopt;
}

namespace {

core::ObservationResult trueSky(const core::ObservationInput &in)
{
    core::ObservationInput trueTime = in;
    trueTime.options.lst0FromDate = true;
    return core::observe(trueTime);
}

} // namespace

double trueHourAngleHours(const core::ObservationInput &in)
{
    return trueSky(in).hourAngle.haHours();
}

std::optional<LimitView> limitView(const Mount &mount, const core::ObservationInput &in, int limitMinutes,
                                   core::LimitAction action)
{
    if (!mount.isConnected() || mount.placeIsOld() || !mount.place() || !mount.placeKnown())
        return std::nullopt;
    // The sky the mount turns in is the true one, whatever the typed LST(0) says; the
    // place is the one a goto sends.
    const core::ObservationResult r = trueSky(in);
    const core::MountTarget target = core::mountTarget(in, r);
    LimitView v;
    v.raHours = target.raHours;
    v.decDeg = target.decDeg;
    v.moon = target.moon;
    const std::optional<core::PointingOffset> offset = mount.offsetTo(v.raHours, v.decDeg);
    if (!offset)
        return std::nullopt;
    core::LimitFacts &f = v.facts;
    f.haHours = r.hourAngle.haHours();
    f.decDeg = v.decDeg;
    f.latitudeDeg = in.site.latitudeDeg;
    f.side = mount.pierSide();
    f.tracking = mount.tracking().value_or(false);
    f.parked = mount.parked();
    f.slewing = mount.state() == MountState::Slewing;
    f.distanceDeg = offset->separationArcmin / 60.0;
    f.limitMinutes = limitMinutes;
    f.action = action;
    return v;
}

LimitWatch::LimitWatch(Mount &mount, QObject *parent) : QObject(parent), m_mount(mount)
{
    // A stop, from the window, the menu, Esc or another program's --abort, calls off a
    // flip under way and any still due for the target.
    connect(&m_mount, &Mount::abortSeen, this, &LimitWatch::cancel);
    // What the mount showed of a stop of tracking RYX sent at the limit is said with
    // why it was sent, after whatever shows the mount's own outcome.
    connect(
        &m_mount, &Mount::commandFinished, this,
        [this](const QString &text, bool done) {
            if (!std::exchange(m_stopTold, false))
                return;
            tell(done ? m_told : m_told + QStringLiteral("（%1）").arg(text), true, false);
        },
        Qt::QueuedConnection);
    // A connection lost or made again knows nothing of what this one was doing.
    connect(&m_mount, &Mount::stateChanged, this, [this](MountState s) {
        if (s == MountState::Lost || s == MountState::Disconnected || s == MountState::Connecting) {
            m_run.newTarget();
            m_target.reset();
            m_view.reset();
            m_secondsToAction.reset();
        }
    });
}

void LimitWatch::setLimit(int limitMinutes, core::LimitAction action)
{
    if (limitMinutes == m_limitMinutes && action == m_action)
        return;
    m_limitMinutes = limitMinutes;
    m_action = action;
    m_run.newTarget();
}

void LimitWatch::setTiming(const core::LimitRun::Timing &timing)
{
    m_run = core::LimitRun(timing);
}

QString LimitWatch::text() const
{
    return platform::qstr(core::limitRunText(m_run, m_action, m_secondsToAction));
}

void LimitWatch::cancel()
{
    const core::LimitRun::Out out = m_run.cancel();
    if (!out.text.empty())
        tell(platform::qstr(out.text), out.alarm, false);
}

void LimitWatch::tell(const QString &text, bool alarm, bool step)
{
    m_told = text;
    m_toldAlarm = alarm;
    if (step)
        emit acted(text, alarm);
    else
        emit said(text, alarm);
}

void LimitWatch::look(const core::ObservationInput &in, const QString &clock)
{
    // A command it sends makes the mount report at once; a look that report would
    // start meanwhile waits for the next.
    if (m_looking)
        return;
    const QScopedValueRollback looking(m_looking, true);
    m_view = limitView(m_mount, in, m_limitMinutes, m_action);
    if (!m_view) {
        m_secondsToAction.reset();
        return;
    }
    const core::LimitFacts &f = m_view->facts;
    // A slew RYX did not start for the flip, or another object: a new target, with
    // nothing of the old one's flip kept.
    const bool flipping = m_run.phase() == core::LimitRun::Phase::Flipping;
    if (f.slewing && !m_sawSlewing && !flipping)
        m_run.newTarget();
    m_sawSlewing = f.slewing;
    if (m_target) {
        const core::PointingOffset moved =
            core::pointingOffset(m_view->raHours, m_view->decDeg, m_target->first, m_target->second);
        if (moved.separationArcmin > core::onTargetDeg * 60.0)
            m_run.newTarget();
    }
    m_target = std::pair(m_view->raHours, m_view->decDeg);
    m_secondsToAction = core::secondsToAction(f, core::siderealRate(true));
    take(m_run.update(in.utcMs, clock.toStdString(), f), in, *m_view);
}

void LimitWatch::take(const core::LimitRun::Out &out, const core::ObservationInput &in, const LimitView &view)
{
    using Step = core::LimitRun::Step;
    switch (out.step) {
    case Step::Goto: {
        // Judged as any goto: above the sky's and the observer's horizon now and when
        // the mount gets there, at both sites, away from the Sun. Nobody is there to
        // ask, so what the window would ask about is refused too.
        const core::GotoCheck check = core::checkGoto(in, m_limitMinutes, siteOf(m_mount));
        QString why;
        if (check.refusal != core::GotoRefusal::None)
            why = platform::qstr(check.message);
        else if (check.low)
            why = platform::qstr(check.lowMessage);
        else if (check.behindHorizon)
            why = platform::qstr(check.horizonMessage);
        else if (!m_mount.gotoPlace(view.raHours, view.decDeg, view.moon))
            why = QStringLiteral("望遠鏡が導入を受け付けません");
        if (!why.isEmpty()) {
            take(m_run.gotoRefused(why.toStdString()), in, view);
            return;
        }
        tell(platform::qstr(out.text), out.alarm, true);
        return;
    }
    case Step::StopTracking: {
        const bool sent = m_mount.setTracking(false);
        m_stopTold = sent;
        tell(platform::qstr(out.text) + (sent ? QString() : QStringLiteral("（追尾を止められませんでした）")),
             out.alarm || !sent, true);
        return;
    }
    case Step::None:
        if (!out.text.empty())
            tell(platform::qstr(out.text), out.alarm, false);
        return;
    }
}

} // namespace telescope
