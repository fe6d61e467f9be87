// What goes to the mount, and what came of it: the commands, the goto watched to its
// end, the answers awaited, the site and the time.
#include <cmath>

#include <QDateTime>

#include "telescope/mount.h"

namespace telescope {

namespace {

// A local clock further than this from UTC is a setting gone wrong: its time is not
// sent.
constexpr double maxUtcOffsetHours = 14.0;
// How long a mount may take to show what came of a sync, an unpark, a change of
// tracking or an abort (a park takes as long as a goto).
constexpr int answerMs = 10'000;
constexpr int unparkMs = 60'000;

} // namespace

void Mount::setObservationPoint(double longitudeEast, double latitude, double utcOffsetHours)
{
    pointLongitude_ = longitudeEast;
    pointLatitude_ = latitude;
    utcOffsetHours_ = utcOffsetHours;
}

void Mount::setSiteSending(SiteSending sending)
{
    siteSending_ = sending;
}

void Mount::setTimeouts(int readyMs, int reactionMs, int moveMs)
{
    readyMs_ = readyMs;
    reactionMs_ = reactionMs;
    moveMs_ = moveMs;
}

bool Mount::canAbort() const
{
    return (phase_ == LinkPhase::Ready || phase_ == LinkPhase::Waiting) && device_.capabilities.canAbort;
}

std::optional<double> Mount::hourAngleHours(double lstHours) const
{
    if (!device_.place)
        return std::nullopt;
    return core::hourAngleHours(lstHours, device_.place->raHours);
}

std::optional<double> Mount::secondsToLimit(double lstHours, int limitMinutes, double siderealRate) const
{
    if (move_) {
        const double ha = core::hourAngleHours(lstHours, move_->raHours);
        return core::secondsToLimit(ha, core::pierSideFor(ha), limitMinutes, siderealRate);
    }
    const std::optional<double> ha = hourAngleHours(lstHours);
    if (!ha)
        return std::nullopt;
    return core::secondsToLimit(*ha, pierSide(), limitMinutes, siderealRate);
}

std::optional<MountPlace> Mount::gotoTarget() const
{
    if (!move_)
        return std::nullopt;
    return MountPlace{move_->raHours, move_->decDeg, 0};
}

std::optional<core::PointingOffset> Mount::offsetTo(double raHours, double decDeg) const
{
    if (!device_.place)
        return std::nullopt;
    return core::pointingOffset(raHours, decDeg, device_.place->raHours, device_.place->decDeg);
}

bool Mount::near(double raHours, double decDeg) const
{
    // A place that is only what the mount said before has arrived nowhere.
    if (device_.placeStale)
        return false;
    const std::optional<core::PointingOffset> o = offsetTo(raHours, decDeg);
    return o && o->separationArcmin <= core::arrivedArcmin;
}

void Mount::say(const QString &text)
{
    // A server repeating the same fault four times a second says it once.
    if (text == device_.lastMessage)
        return;
    device_.lastMessage = text;
    emit message(text);
}

void Mount::turnOn(const char *name, const std::string &element)
{
    link_->sendSwitches(connection_, device_.name, name, {{element, true}});
}

void Mount::sendNumbers(const char *name, const std::vector<std::pair<std::string, double>> &values)
{
    link_->sendNumbers(connection_, device_.name, name, values);
}

bool Mount::ready(const char *action)
{
    // A command the user gives is answered every time, even with the words of the
    // last one.
    device_.lastMessage.clear();
    if (phase_ == LinkPhase::Ready)
        return true;
    say(words::notConnected(action));
    return false;
}

bool Mount::ready(const char *action, double raHours, double decDeg)
{
    if (!ready(action))
        return false;
    if (core::validMountPlace(raHours, decDeg))
        return true;
    say(words::placeOutOfRange(raHours, decDeg));
    return false;
}

bool Mount::gotoPlace(double raHours, double decDeg, bool moon)
{
    if (!ready("導入", raHours, decDeg))
        return false;
    if (parked()) {
        say(QStringLiteral("望遠鏡はパークしています。パークを解除してから導入してください"));
        return false;
    }
    if (!device_.capabilities.canGoto) {
        say(QStringLiteral("望遠鏡が位置を受け付けません"));
        return false;
    }
    raHours = core::mountRaHours(raHours);
    if (move_)
        finishMove(false, QStringLiteral("次の導入に代わりました"));
    // The rate first, then tracking on, so that the mount holds the place it reaches
    // instead of the hour angle it reached it at.
    if (const PropertyCopy *mode = device_.property(kTrackMode)) {
        const std::string on = mode->onElement();
        if (moon && mode->find("TRACK_LUNAR") && on != "TRACK_LUNAR")
            turnOn(kTrackMode, "TRACK_LUNAR");
        else if (!moon && on == "TRACK_LUNAR" && mode->find("TRACK_SIDEREAL"))
            turnOn(kTrackMode, "TRACK_SIDEREAL");
    }
    if (tracking() == false)
        turnOn(kTrackState, "TRACK_ON");
    if (device_.capabilities.trackingAtGoto)
        turnOn(kCoordSet, "TRACK");
    sendNumbers(kCoordinates, {{"RA", raHours}, {"DEC", decDeg}});
    awaited_.reset();
    awaitTimer_.stop();
    move_ = Move{raHours, decDeg, false};
    reactionTimer_.start(reactionMs_);
    moveTimer_.start(moveMs_);
    updateState();
    return true;
}

bool Mount::sync(double raHours, double decDeg)
{
    if (!ready("同期", raHours, decDeg))
        return false;
    const PropertyCopy *set = device_.property(kCoordSet);
    if (!set || !device_.capabilities.canSync) {
        say(QStringLiteral("この望遠鏡は同期できません"));
        return false;
    }
    raHours = core::mountRaHours(raHours);
    // Back to what was set after the sync, so that the next place any client sends
    // is not taken as another sync.
    const std::string before = set->onElement().empty() || set->onElement() == "SYNC" ? "TRACK" : set->onElement();
    turnOn(kCoordSet, "SYNC");
    sendNumbers(kCoordinates, {{"RA", raHours}, {"DEC", decDeg}});
    if (set->find(before))
        turnOn(kCoordSet, before);
    await({MountCommand::Sync, raHours, decDeg}, answerMs);
    return true;
}

bool Mount::command(const char *action, const char *name, const char *element, bool offered,
                    const QString &unsupported)
{
    if (!ready(action))
        return false;
    if (!offered) {
        say(unsupported);
        return false;
    }
    turnOn(name, element);
    return true;
}

bool Mount::abort()
{
    device_.lastMessage.clear();
    // A stop goes out as soon as the mount can take it, ready or not.
    if (canAbort()) {
        turnOn(kAbort, "ABORT");
    } else if (!command("停止", kAbort, "ABORT", device_.capabilities.canAbort,
                        QStringLiteral("この望遠鏡は止められません"))) {
        return false;
    }
    device_.abortPending = true;
    await({MountCommand::Abort}, answerMs);
    if (move_)
        finishMove(false, QStringLiteral("中止しました"));
    return true;
}

void Mount::giveUpMove(const QString &why)
{
    // The mount may be on its way still: it is told to stop, and the user so.
    const bool stopped = canAbort();
    if (stopped) {
        turnOn(kAbort, "ABORT");
        device_.abortPending = true;
    }
    finishMove(false, why + (stopped ? QStringLiteral("。望遠鏡に停止を送りました") : QString()));
}

bool Mount::park()
{
    if (move_ && isConnected())
        finishMove(false, QStringLiteral("パークに代わりました"));
    if (!command("パーク", kPark, "PARK", device_.capabilities.canPark, QStringLiteral("この望遠鏡はパークできません")))
        return false;
    await({MountCommand::Park}, moveMs_);
    return true;
}

bool Mount::unpark()
{
    if (!command("パーク解除", kPark, "UNPARK", device_.capabilities.canUnpark,
                 QStringLiteral("この望遠鏡はパークできません")))
        return false;
    await({MountCommand::Unpark}, unparkMs);
    return true;
}

bool Mount::setTracking(bool on)
{
    if (!command("追尾の切り替え", kTrackState, on ? "TRACK_ON" : "TRACK_OFF",
                 on ? device_.capabilities.canTrackOn : device_.capabilities.canTrackOff,
                 QStringLiteral("この望遠鏡は追尾を切り替えられません")))
        return false;
    await({on ? MountCommand::TrackOn : MountCommand::TrackOff}, answerMs);
    return true;
}

void Mount::await(const Awaited &awaited, int timeoutMs)
{
    awaited_ = awaited;
    awaitTimer_.start(timeoutMs);
}

void Mount::endAwaited(const QString &text, bool done)
{
    awaited_.reset();
    awaitTimer_.stop();
    emit commandFinished(text, done);
}

void Mount::awaitedTimedOut()
{
    if (awaited_)
        endAwaited(words::commandNotShown(awaited_->kind, moveMs_ / 1000.0), false);
}

void Mount::judgeAwaited(const PropertyCopy &p)
{
    if (!awaited_)
        return;
    using K = MountCommand;
    const K kind = awaited_->kind;
    // The property that shows each command's outcome; an abort is answered with
    // abortAnswered.
    const char *shows = kind == K::Sync                     ? kCoordinates
                        : kind == K::Park || kind == K::Unpark ? kPark
                        : kind == K::Abort                  ? nullptr
                                                            : kTrackState;
    if (!shows || p.name != shows)
        return;
    if (p.state == PropertyState::Alert) {
        endAwaited(words::commandRefused(kind), false);
        return;
    }
    const bool settled = p.state != PropertyState::Busy;
    bool done = false;
    switch (kind) {
    case K::Sync:
        done = settled && near(awaited_->raHours, awaited_->decDeg);
        break;
    case K::Park:
        done = parked();
        break;
    case K::Unpark:
        done = settled && p.onElement() == "UNPARK";
        break;
    case K::TrackOn:
    case K::TrackOff:
        done = settled && tracking() == (kind == K::TrackOn);
        break;
    case K::Abort:
        break;
    }
    if (done)
        endAwaited(words::commandDone(kind), true);
}

void Mount::sendSite()
{
    if (siteSending_ == SiteSending::Never || !pointLongitude_ || phase_ != LinkPhase::Ready)
        return;
    if (!device_.siteSent && device_.property(kSite)) {
        // A site the mount already keeps is not overwritten without the user's word.
        const std::optional<MountSite> kept = site();
        if (siteSending_ == SiteSending::Ask && kept
            && core::siteDiffers(kept->longitude, kept->latitude, *pointLongitude_, *pointLatitude_)) {
            if (!device_.siteAsked) {
                device_.siteAsked = true;
                emit siteDiffers(*kept);
            }
        } else {
            sendSiteNow();
        }
    }
    if (!device_.timeSent && device_.property(kTime)) {
        device_.timeSent = true;
        if (!(std::fabs(utcOffsetHours_) <= maxUtcOffsetHours)) {
            say(QStringLiteral("時計の UTC からの差 %1 時間は ±%2 時間を超えているので、望遠鏡に時刻を送りません")
                    .arg(utcOffsetHours_, 0, 'f', 2)
                    .arg(maxUtcOffsetHours));
            return;
        }
        const QString utc = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        link_->sendTexts(connection_, device_.name, kTime,
                         {{"UTC", utc.toStdString()}, {"OFFSET", QString::number(utcOffsetHours_, 'f', 2).toStdString()}});
    }
}

bool Mount::sendSiteNow()
{
    const PropertyCopy *p = device_.property(kSite);
    if (phase_ != LinkPhase::Ready || !p || !pointLongitude_)
        return false;
    const Element *elev = p->find("ELEV");
    // The mount takes all three or none: its own elevation goes back unchanged.
    sendNumbers(kSite,
                       {{"LAT", *pointLatitude_},
                        {"LONG", core::mountLongitude(*pointLongitude_)},
                        {"ELEV", elev && std::isfinite(elev->number) ? elev->number : 0.0}});
    device_.siteSent = true;
    return true;
}

void Mount::followMove()
{
    const PropertyCopy *c = device_.property(kCoordinates);
    if (!move_ || !c)
        return;
    switch (c->state) {
    case PropertyState::Busy:
        move_->seenBusy = true;
        break;
    case PropertyState::Alert:
        finishMove(false, QStringLiteral("望遠鏡が導入できませんでした"));
        break;
    case PropertyState::Ok:
    case PropertyState::Idle:
        // Only once the mount has started: a report sent before it read the command,
        // even one near the target, must not end the goto while it still moves. A
        // mount that never goes busy is judged when its time to react is up.
        if (!move_->seenBusy)
            break;
        if (near(move_->raHours, move_->decDeg))
            finishMove(true, QString());
        else
            finishMove(false, QStringLiteral("望遠鏡が目標の手前で止まりました"));
        break;
    }
}

void Mount::finishMove(bool reached, const QString &why)
{
    move_.reset();
    reactionTimer_.stop();
    moveTimer_.stop();
    emit gotoFinished(reached, why);
    updateState();
}

} // namespace telescope
