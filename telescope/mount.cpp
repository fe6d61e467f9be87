#include "telescope/mount.h"

#include <cmath>
#include <iterator>

#include <QDateTime>

#include "telescope/serverdevices.h"

namespace telescope {

namespace {

// The standard properties of a mount that the program reads and sends.
constexpr char kCoordinates[] = "EQUATORIAL_EOD_COORD";
constexpr char kCoordSet[] = "ON_COORD_SET";
constexpr char kTrackState[] = "TELESCOPE_TRACK_STATE";
constexpr char kTrackMode[] = "TELESCOPE_TRACK_MODE";
constexpr char kAbort[] = "TELESCOPE_ABORT_MOTION";
constexpr char kPark[] = "TELESCOPE_PARK";
constexpr char kPierSide[] = "TELESCOPE_PIER_SIDE";
constexpr char kSite[] = "GEOGRAPHIC_COORD";
constexpr char kTime[] = "TIME_UTC";
constexpr char kConnection[] = "CONNECTION";
constexpr char kDriverInfo[] = "DRIVER_INFO";

// How long connecting to the server itself may take.
constexpr int connectTimeoutMs = 3000;
// A goto within this of its target has arrived.
constexpr double arrivedArcmin = 1.0;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

// A server's text as the program shows it: a control character (an escape sequence's
// start among them) as U+FFFD.
QString shown(const std::string &s)
{
    QString text = qs(s);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    return text;
}

// How long the server may go without naming a new device before a mount it does not
// have is told.
constexpr int deviceQuietMs = 1500;
// A local clock further than this from UTC is a setting gone wrong: its time is not
// sent.
constexpr double maxUtcOffsetHours = 14.0;
// How long a mount may take to show what came of a sync, an unpark, a change of
// tracking or an abort (a park takes as long as a goto).
constexpr int answerMs = 10'000;
constexpr int unparkMs = 60'000;

} // namespace

namespace {

// Each state as the window shows it and as scripts read it, in the enum's order.
struct StateWords {
    const char16_t *text;
    const char *name;
};
constexpr StateWords stateWords[] = {
    {u"未接続", "disconnected"}, {u"接続中", "connecting"}, {u"停止", "stopped"}, {u"導入中", "slewing"},
    {u"追尾中", "tracking"},     {u"パーク", "parked"},     {u"切断", "lost"},
};

const StateWords &wordsOf(MountState state)
{
    const auto i = static_cast<std::size_t>(state);
    return stateWords[i < std::size(stateWords) ? i : 0];
}

} // namespace

QString stateText(MountState state)
{
    return QString::fromUtf16(wordsOf(state).text);
}

QString stateName(MountState state)
{
    return QString::fromLatin1(wordsOf(state).name);
}

bool stateIsAlarm(MountState state)
{
    return state == MountState::Lost;
}

QString pierText(core::PierSide side)
{
    return side == core::PierSide::West   ? QStringLiteral("西側")
           : side == core::PierSide::East ? QStringLiteral("東側")
                                          : QString();
}

QString pierName(core::PierSide side)
{
    return side == core::PierSide::West   ? QStringLiteral("west")
           : side == core::PierSide::East ? QStringLiteral("east")
                                          : QString();
}

QString lostText()
{
    return QStringLiteral("望遠鏡との接続が切れました。望遠鏡は動いているかもしれません。");
}

QString cannotReach(const QString &host, int port)
{
    return QStringLiteral("サーバー %1:%2 に接続できません").arg(host).arg(port);
}

QString refusedHost(const QString &host)
{
    if (!host.contains(QLatin1Char(':')))
        return {};
    return QStringLiteral("IPv6 のアドレスには接続できません: \"%1\"（IPv4 のアドレスかホスト名で）").arg(host);
}

Mount::Mount(QObject *parent) : QObject(parent)
{
    // The link wakes the mount from the library's threads; the events are taken here,
    // on the thread the mount lives on.
    connect(&waker_, &platform::Waker::woken, this, &Mount::takeEvents);
    link_ = std::make_unique<IndiLink>([w = &waker_] { w->wake(); });
    for (QTimer *t : {&readyTimer_, &reactionTimer_, &moveTimer_, &deviceTimer_, &awaitTimer_})
        t->setSingleShot(true);
    connect(&readyTimer_, &QTimer::timeout, this, [this] {
        // A server that took the connection and said nothing is not a server without
        // a mount.
        if (phase_ == Phase::Connecting || (phase_ == Phase::Waiting && !heard_)) {
            fail(QStringLiteral("サーバー %1 が応答しません").arg(serverName()));
        } else if (phase_ == Phase::Waiting) {
            if (!wanted_.empty() && !devices_.contains(qs(wanted_)))
                deviceMissing();
            else if (devices_.isEmpty())
                fail(QStringLiteral("サーバーに望遠鏡がありません"));
            else
                fail(QStringLiteral("望遠鏡「%1」の準備ができません").arg(device()));
        }
    });
    connect(&deviceTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Waiting && device_.empty() && !wanted_.empty() && heard_ && !devices_.contains(qs(wanted_)))
            deviceMissing();
    });
    connect(&reactionTimer_, &QTimer::timeout, this, [this] {
        if (!move_ || move_->seenBusy)
            return;
        if (near(move_->raHours, move_->decDeg))
            finishMove(true, QString());
        else
            giveUpMove(QStringLiteral("望遠鏡が導入を始めません"));
    });
    connect(&moveTimer_, &QTimer::timeout, this, [this] {
        if (move_)
            giveUpMove(QStringLiteral("導入が %1 秒で終わりません").arg(moveMs_ / 1000.0));
    });
    connect(&awaitTimer_, &QTimer::timeout, this, [this] {
        if (!awaited_)
            return;
        using K = Awaited::Kind;
        switch (awaited_->kind) {
        case K::Sync:
            endAwaited(QStringLiteral("望遠鏡が同期した位置を示しません"), false);
            break;
        case K::Park:
            endAwaited(QStringLiteral("パークが %1 秒で終わりません。望遠鏡は動いているかもしれません").arg(moveMs_ / 1000.0),
                       false);
            break;
        case K::Unpark:
            endAwaited(QStringLiteral("望遠鏡がパーク解除を示しません"), false);
            break;
        case K::TrackOn:
        case K::TrackOff:
            endAwaited(QStringLiteral("望遠鏡が追尾の切り替えを示しません"), false);
            break;
        case K::Abort:
            endAwaited(QStringLiteral("望遠鏡に停止を送りましたが、返事がありません。止まったかどうかわかりません"), false);
            break;
        }
    });
}

Mount::~Mount()
{
    // The library's threads end first: nothing calls back into a mount being destroyed.
    link_.reset();
}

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

QString Mount::serverName() const
{
    return (host_.contains(QLatin1Char(':')) ? QLatin1Char('[') + host_ + QLatin1Char(']') : host_) + QLatin1Char(':')
           + QString::number(port_);
}

void Mount::deviceMissing()
{
    // The mounts the server has (else whatever devices it has), so that a name
    // mistyped can be put right.
    QStringList all;
    if (devices_.isEmpty())
        for (const auto &[name, properties] : properties_)
            all << shown(name);
    else
        for (const QString &d : devices_)
            all << shown(d.toStdString());
    fail(QStringLiteral("サーバーに望遠鏡「%1」がありません（あるもの: %2）")
             .arg(shown(wanted_), all.isEmpty() ? QStringLiteral("なし") : all.join(QStringLiteral("、"))));
}

void Mount::reset()
{
    for (QTimer *t : {&readyTimer_, &reactionTimer_, &moveTimer_, &deviceTimer_, &awaitTimer_})
        t->stop();
    awaited_.reset();
    serverUp_ = false;
    askedToConnect_ = false;
    siteSent_ = false;
    siteAsked_ = false;
    timeSent_ = false;
    heard_ = false;
    badDataSaid_ = false;
    placeStale_ = false;
    placeReported_ = false;
    abortPending_ = false;
    unreadable_.clear();
    deviceLog_.clear();
    whyLost_.clear();
    device_.clear();
    properties_.clear();
    devices_.clear();
    place_.reset();
    lastMessage_.clear();
}

void Mount::connectTo(const QString &host, int port, const QString &device)
{
    if (move_)
        giveUpMove(QStringLiteral("接続し直しました"));
    reset();
    whyFailed_.clear();
    host_ = host;
    port_ = port;
    wanted_ = device.trimmed().toStdString();
    if (const QString why = refusedHost(host); !why.isEmpty()) {
        drop();
        updateState();
        QTimer::singleShot(0, this, [this, why] { emit connectFailed(why); });
        return;
    }
    phase_ = Phase::Connecting;
    connection_ = link_->connectToServer(host.toStdString(), port, connectTimeoutMs);
    readyTimer_.start(readyMs_);
    emit devicesChanged(devices_);
    emit placeChanged();
    updateState();
}

void Mount::disconnectFrom()
{
    if (phase_ == Phase::Idle)
        return;
    if (move_)
        giveUpMove(QStringLiteral("切断しました"));
    drop();
    updateState();
}

void Mount::drop()
{
    link_->disconnectFromServer();
    connection_ = 0;
    phase_ = Phase::Idle;
    reset();
    emit devicesChanged(devices_);
    emit placeChanged();
}

void Mount::setDevice(const QString &device)
{
    const std::string name = device.trimmed().toStdString();
    if (name == device_ || (phase_ != Phase::Waiting && phase_ != Phase::Ready))
        return;
    if (move_)
        giveUpMove(QStringLiteral("望遠鏡を替えました"));
    wanted_ = name;
    device_.clear();
    askedToConnect_ = false;
    siteSent_ = false;
    siteAsked_ = false;
    timeSent_ = false;
    placeStale_ = false;
    abortPending_ = false;
    awaited_.reset();
    awaitTimer_.stop();
    place_.reset();
    phase_ = Phase::Waiting;
    readyTimer_.start(readyMs_);
    chooseDevice();
    emit placeChanged();
    updateState();
}

QString Mount::device() const
{
    return qs(device_.empty() ? wanted_ : device_);
}

MountState Mount::state() const
{
    return state_;
}

bool Mount::isConnected() const
{
    return phase_ == Phase::Ready;
}

const PropertyCopy *Mount::property(const char *name) const
{
    const auto d = properties_.find(device_);
    if (device_.empty() || d == properties_.end())
        return nullptr;
    const auto p = d->second.find(name);
    return p == d->second.end() ? nullptr : &p->second;
}

core::PierSide Mount::pierSide() const
{
    const PropertyCopy *p = property(kPierSide);
    const std::string on = p ? p->onElement() : std::string();
    return on == "PIER_WEST" ? core::PierSide::West : on == "PIER_EAST" ? core::PierSide::East : core::PierSide::Unknown;
}

std::optional<bool> Mount::tracking() const
{
    const PropertyCopy *p = property(kTrackState);
    const std::string on = p ? p->onElement() : std::string();
    if (on == "TRACK_ON")
        return true;
    if (on == "TRACK_OFF")
        return false;
    return std::nullopt;
}

bool Mount::parked() const
{
    const PropertyCopy *p = property(kPark);
    return p && p->state != PropertyState::Busy && p->onElement() == "PARK";
}

bool Mount::offersLunarTracking() const
{
    const PropertyCopy *p = property(kTrackMode);
    return p && p->find("TRACK_LUNAR");
}

bool Mount::canAbort() const
{
    const PropertyCopy *p = property(kAbort);
    return (phase_ == Phase::Ready || phase_ == Phase::Waiting) && p && p->find("ABORT");
}

std::optional<MountSite> Mount::site() const
{
    const PropertyCopy *p = property(kSite);
    const Element *lat = p ? p->find("LAT") : nullptr;
    const Element *lon = p ? p->find("LONG") : nullptr;
    if (!lat || !lon)
        return std::nullopt;
    const Element *elev = p->find("ELEV");
    return MountSite{lon->number, lat->number, elev ? elev->number : 0.0};
}

std::optional<double> Mount::hourAngleHours(double lstHours) const
{
    if (!place_)
        return std::nullopt;
    return core::hourAngleHours(lstHours, place_->raHours);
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
    if (!place_)
        return std::nullopt;
    return core::pointingOffset(raHours, decDeg, place_->raHours, place_->decDeg);
}

bool Mount::near(double raHours, double decDeg) const
{
    // A place that is only what the mount said before has arrived nowhere.
    if (placeStale_)
        return false;
    const std::optional<core::PointingOffset> o = offsetTo(raHours, decDeg);
    return o && o->separationArcmin <= arrivedArcmin;
}

// ---- commands

void Mount::say(const QString &text)
{
    // A server repeating the same fault four times a second says it once.
    if (text == lastMessage_)
        return;
    lastMessage_ = text;
    emit message(text);
}

bool Mount::ready(const char *action)
{
    // A command the user gives is answered every time, even with the words of the
    // last one.
    lastMessage_.clear();
    if (phase_ == Phase::Ready)
        return true;
    say(QStringLiteral("望遠鏡に接続していないので、%1できません").arg(QString::fromUtf8(action)));
    return false;
}

bool Mount::gotoPlace(double raHours, double decDeg, bool moon)
{
    if (!ready("導入"))
        return false;
    if (!core::validMountPlace(raHours, decDeg)) {
        say(QStringLiteral("範囲外の位置は送りません（赤経 %1 h、赤緯 %2°）").arg(numberText(raHours), numberText(decDeg)));
        return false;
    }
    if (parked()) {
        say(QStringLiteral("望遠鏡はパークしています。パークを解除してから導入してください"));
        return false;
    }
    if (!property(kCoordinates)) {
        say(QStringLiteral("望遠鏡が位置を受け付けません"));
        return false;
    }
    if (raHours >= 24.0)
        raHours = 0.0;
    if (move_)
        finishMove(false, QStringLiteral("次の導入に代わりました"));
    // The rate first, then tracking on, so that the mount holds the place it reaches
    // instead of the hour angle it reached it at.
    if (const PropertyCopy *mode = property(kTrackMode)) {
        const std::string on = mode->onElement();
        if (moon && mode->find("TRACK_LUNAR") && on != "TRACK_LUNAR")
            link_->sendSwitches(device_, kTrackMode, {{"TRACK_LUNAR", true}});
        else if (!moon && on == "TRACK_LUNAR" && mode->find("TRACK_SIDEREAL"))
            link_->sendSwitches(device_, kTrackMode, {{"TRACK_SIDEREAL", true}});
    }
    if (tracking() == false)
        link_->sendSwitches(device_, kTrackState, {{"TRACK_ON", true}});
    if (const PropertyCopy *set = property(kCoordSet); set && set->find("TRACK"))
        link_->sendSwitches(device_, kCoordSet, {{"TRACK", true}});
    link_->sendNumbers(device_, kCoordinates, {{"RA", raHours}, {"DEC", decDeg}});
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
    if (!ready("同期"))
        return false;
    if (!core::validMountPlace(raHours, decDeg)) {
        say(QStringLiteral("範囲外の位置は送りません（赤経 %1 h、赤緯 %2°）").arg(numberText(raHours), numberText(decDeg)));
        return false;
    }
    const PropertyCopy *set = property(kCoordSet);
    if (!set || !set->find("SYNC") || !property(kCoordinates)) {
        say(QStringLiteral("この望遠鏡は同期できません"));
        return false;
    }
    if (raHours >= 24.0)
        raHours = 0.0;
    // Back to what was set after the sync, so that the next place any client sends
    // is not taken as another sync.
    const std::string before = set->onElement().empty() || set->onElement() == "SYNC" ? "TRACK" : set->onElement();
    link_->sendSwitches(device_, kCoordSet, {{"SYNC", true}});
    link_->sendNumbers(device_, kCoordinates, {{"RA", raHours}, {"DEC", decDeg}});
    if (set->find(before))
        link_->sendSwitches(device_, kCoordSet, {{before, true}});
    await({Awaited::Kind::Sync, raHours, decDeg}, answerMs);
    return true;
}

bool Mount::command(const char *action, const char *name, const char *element, const QString &unsupported)
{
    if (!ready(action))
        return false;
    const PropertyCopy *p = property(name);
    if (!p || !p->find(element)) {
        say(unsupported);
        return false;
    }
    link_->sendSwitches(device_, name, {{element, true}});
    return true;
}

bool Mount::abort()
{
    lastMessage_.clear();
    // A stop goes out as soon as the mount can take it, ready or not.
    if (canAbort()) {
        link_->sendSwitches(device_, kAbort, {{"ABORT", true}});
    } else if (!command("停止", kAbort, "ABORT", QStringLiteral("この望遠鏡は止められません"))) {
        return false;
    }
    abortPending_ = true;
    await({Awaited::Kind::Abort}, answerMs);
    if (move_)
        finishMove(false, QStringLiteral("中止しました"));
    return true;
}

void Mount::giveUpMove(const QString &why)
{
    // The mount may be on its way still: it is told to stop, and the user so.
    const bool stopped = canAbort();
    if (stopped) {
        link_->sendSwitches(device_, kAbort, {{"ABORT", true}});
        abortPending_ = true;
    }
    finishMove(false, why + (stopped ? QStringLiteral("。望遠鏡に停止を送りました") : QString()));
}

bool Mount::park()
{
    if (move_ && isConnected())
        finishMove(false, QStringLiteral("パークに代わりました"));
    if (!command("パーク", kPark, "PARK", QStringLiteral("この望遠鏡はパークできません")))
        return false;
    await({Awaited::Kind::Park}, moveMs_);
    return true;
}

bool Mount::unpark()
{
    if (!command("パーク解除", kPark, "UNPARK", QStringLiteral("この望遠鏡はパークできません")))
        return false;
    await({Awaited::Kind::Unpark}, unparkMs);
    return true;
}

bool Mount::setTracking(bool on)
{
    if (!command("追尾の切り替え", kTrackState, on ? "TRACK_ON" : "TRACK_OFF",
                 QStringLiteral("この望遠鏡は追尾を切り替えられません")))
        return false;
    await({on ? Awaited::Kind::TrackOn : Awaited::Kind::TrackOff}, answerMs);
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

void Mount::judgeAwaited(const PropertyCopy &p)
{
    if (!awaited_)
        return;
    using K = Awaited::Kind;
    const bool alert = p.state == PropertyState::Alert;
    const bool settled = p.state != PropertyState::Busy && !alert;
    switch (awaited_->kind) {
    case K::Sync:
        if (p.name != kCoordinates)
            return;
        if (alert)
            endAwaited(QStringLiteral("望遠鏡が同期を受け付けませんでした"), false);
        else if (settled && near(awaited_->raHours, awaited_->decDeg))
            endAwaited(QStringLiteral("同期しました"), true);
        return;
    case K::Park:
    case K::Unpark:
        if (p.name != kPark)
            return;
        if (alert)
            endAwaited(awaited_->kind == K::Park ? QStringLiteral("望遠鏡がパークできませんでした")
                                                 : QStringLiteral("望遠鏡がパークを解除できませんでした"),
                       false);
        else if (awaited_->kind == K::Park && parked())
            endAwaited(QStringLiteral("パークしました"), true);
        else if (awaited_->kind == K::Unpark && settled && p.onElement() == "UNPARK")
            endAwaited(QStringLiteral("パーク解除しました"), true);
        return;
    case K::TrackOn:
    case K::TrackOff:
        if (p.name != kTrackState)
            return;
        if (alert)
            endAwaited(QStringLiteral("望遠鏡が追尾を切り替えられませんでした"), false);
        else if (settled && tracking() == (awaited_->kind == K::TrackOn))
            endAwaited(awaited_->kind == K::TrackOn ? QStringLiteral("追尾を入れました")
                                                    : QStringLiteral("追尾を切りました"),
                       true);
        return;
    case K::Abort:
        return; // answered with abortAnswered
    }
}

void Mount::sendSite()
{
    if (siteSending_ == SiteSending::Never || !pointLongitude_ || phase_ != Phase::Ready)
        return;
    if (!siteSent_ && property(kSite)) {
        // A site the mount already keeps is not overwritten without the user's word.
        const std::optional<MountSite> kept = site();
        if (siteSending_ == SiteSending::Ask && kept
            && core::siteDiffers(kept->longitude, kept->latitude, *pointLongitude_, *pointLatitude_)) {
            if (!siteAsked_) {
                siteAsked_ = true;
                emit siteDiffers(*kept);
            }
        } else {
            sendSiteNow();
        }
    }
    if (!timeSent_ && property(kTime)) {
        timeSent_ = true;
        if (!(std::fabs(utcOffsetHours_) <= maxUtcOffsetHours)) {
            say(QStringLiteral("時計の UTC からの差 %1 時間は ±%2 時間を超えているので、望遠鏡に時刻を送りません")
                    .arg(utcOffsetHours_, 0, 'f', 2)
                    .arg(maxUtcOffsetHours));
            return;
        }
        const QString utc = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        link_->sendTexts(device_, kTime,
                         {{"UTC", utc.toStdString()}, {"OFFSET", QString::number(utcOffsetHours_, 'f', 2).toStdString()}});
    }
}

bool Mount::sendSiteNow()
{
    const PropertyCopy *p = property(kSite);
    if (phase_ != Phase::Ready || !p || !pointLongitude_)
        return false;
    const Element *elev = p->find("ELEV");
    // The mount takes all three or none: its own elevation goes back unchanged.
    link_->sendNumbers(device_, kSite,
                       {{"LAT", *pointLatitude_},
                        {"LONG", core::mountLongitude(*pointLongitude_)},
                        {"ELEV", elev && std::isfinite(elev->number) ? elev->number : 0.0}});
    siteSent_ = true;
    return true;
}

// ---- what the server says

void Mount::takeEvents()
{
    for (const LinkEvent &e : link_->takeEvents())
        if (e.connection == connection_ && connection_ != 0 && phase_ != Phase::Idle)
            handle(e);
}

void Mount::handle(const LinkEvent &e)
{
    using K = LinkEvent::Kind;
    if (phase_ == Phase::Lost)
        return; // the last report stays as it was
    switch (e.kind) {
    case K::ServerConnected:
        serverUp_ = true;
        break;
    case K::ConnectFinished:
        if (!e.ok) {
            fail(cannotReach(host_, port_));
        } else if (phase_ == Phase::Connecting) {
            // Only now has the library written all it sends on connecting: what the
            // mount is sent from here on cannot cut into it. The definitions that came
            // meanwhile are kept, and looked at now.
            phase_ = Phase::Waiting;
            deviceTimer_.start(deviceQuietMs);
            chooseDevice();
            updateState();
        }
        break;
    case K::ServerLost:
        // Before the connection was up this is the failed attempt, which
        // ConnectFinished reports.
        if (!serverUp_)
            break;
        if (phase_ == Phase::Ready)
            lose();
        else
            fail(QStringLiteral("サーバー %1:%2 との接続が切れました").arg(host_).arg(port_));
        break;
    case K::Defined:
    case K::Updated:
        heard_ = true;
        define(e.property, e.kind == K::Defined);
        break;
    case K::Removed: {
        auto d = properties_.find(e.property.device);
        if (d != properties_.end())
            d->second.erase(e.property.name);
        refreshDevices();
        if (e.property.device == device_) {
            if (e.property.name == kCoordinates && phase_ == Phase::Ready) {
                lose();
                return;
            }
            emit placeChanged();
            updateState();
        }
        break;
    }
    case K::DeviceRemoved:
        properties_.erase(e.property.device);
        refreshDevices();
        if (e.property.device == device_ && phase_ == Phase::Ready)
            lose();
        break;
    case K::Message:
        heard_ = true;
        if (e.property.device.empty() || e.property.device == device_ || device_.empty()) {
            // The log RYX keeps is bounded whatever a server sends.
            const QString text = shown(e.text);
            deviceLog_ << text;
            if (deviceLog_.size() > deviceLogSize)
                deviceLog_.remove(0, deviceLog_.size() - deviceLogSize);
            emit deviceMessage(text);
        }
        break;
    case K::BadData:
        heard_ = true;
        // Once a connection: a server that keeps sending it says it once.
        if (!badDataSaid_) {
            badDataSaid_ = true;
            say(QStringLiteral("サーバーから読めないデータが届きました（%1）。その部分は無視しました").arg(serverName()));
        }
        break;
    case K::Unreadable:
        heard_ = true;
        note(e.property, e.text);
        break;
    case K::LimitPassed: {
        const QString why = e.limit == StreamLimit::Nesting
                                ? QStringLiteral("サーバー %1 から %2 段より深く入れ子になった XML が届いたので、切断しました")
                                      .arg(serverName())
                                      .arg(maxNesting)
                            : e.limit == StreamLimit::ElementSize
                                ? QStringLiteral("サーバー %1 から %2 MiB を超える要素が届いたので、切断しました")
                                      .arg(serverName())
                                      .arg(maxElementBytes >> 20)
                                : QStringLiteral("サーバー %1 から BLOB が届いたので、切断しました（RYX は BLOB を受け付けません）")
                                      .arg(serverName());
        if (phase_ == Phase::Ready)
            lose(why);
        else
            fail(why);
        break;
    }
    }
}

// A number the server sent that is not one: told (the mount's own, or any before a
// mount is chosen), and its values not taken. Its "nan" follows in the property.
void Mount::note(const PropertyCopy &p, const std::string &text)
{
    constexpr std::size_t mostKept = 1000;
    if (unreadable_.size() >= mostKept)
        unreadable_.clear();
    unreadable_.insert({p.device, p.name});
    if (!device_.empty() && p.device != device_)
        return;
    if (p.name == kCoordinates && p.device == device_)
        placeStale_ = true;
    say(QStringLiteral("望遠鏡「%1」から読めない値が届きました（%2 %3）。無視しました")
            .arg(shown(p.device), shown(p.name), shown(text)));
}

// Values the program uses are checked before use: a place or a site out of range, or
// not a number, is reported and the last good values kept.
bool Mount::checkNumbers(PropertyCopy &p)
{
    const auto value = [&p](const char *name) -> std::optional<double> {
        const Element *e = p.find(name);
        return e ? std::optional<double>(e->number) : std::nullopt;
    };
    bool good = true;
    QString values;
    if (p.name == kCoordinates) {
        const auto ra = value("RA"), dec = value("DEC");
        good = ra && dec && core::validMountPlace(*ra, *dec);
    } else if (p.name == kSite) {
        const auto lat = value("LAT"), lon = value("LONG"), elev = value("ELEV");
        good = lat && lon && std::isfinite(*lat) && std::isfinite(*lon) && *lat >= -90 && *lat <= 90 && *lon >= -180
               && *lon <= 360 && (!elev || std::isfinite(*elev));
    }
    // A number that came unreadable has been told as such already.
    const bool told = unreadable_.erase({p.device, p.name}) > 0;
    if (good)
        return true;
    if (!told) {
        for (const Element &e : p.elements)
            values += QStringLiteral(" %1=%2").arg(shown(e.name), numberText(e.number));
        say(QStringLiteral("望遠鏡「%1」から範囲外の値が届きました（%2%3）。無視しました")
                .arg(shown(p.device), shown(p.name), values));
    }
    // The state stays the mount's; the values stay the last good ones, or none.
    const auto d = properties_.find(p.device);
    const PropertyCopy *old = nullptr;
    if (d != properties_.end()) {
        const auto o = d->second.find(p.name);
        if (o != d->second.end())
            old = &o->second;
    }
    p.elements = old ? old->elements : std::vector<Element>{};
    if (p.name == kCoordinates && p.device == device_)
        placeStale_ = true;
    return false;
}

void Mount::define(const PropertyCopy &received, bool fresh)
{
    PropertyCopy p = received;
    const bool good = checkNumbers(p);
    const bool mine = !device_.empty() && p.device == device_;
    // A device not named before gives a mount asked for by name more time to appear.
    if (!properties_.count(p.device) && phase_ == Phase::Waiting)
        deviceTimer_.start(deviceQuietMs);
    properties_[p.device][p.name] = p;
    if (fresh && (p.name == kCoordinates || p.name == kDriverInfo))
        refreshDevices();
    // The mount's answer to an abort, whatever phase it is in.
    if (mine && !fresh && p.name == kAbort && abortPending_ && p.state != PropertyState::Busy) {
        abortPending_ = false;
        const bool stopped = p.state != PropertyState::Alert;
        // The user's own stop is told; a goto given up on has said why already.
        if (awaited_ && awaited_->kind == Awaited::Kind::Abort)
            endAwaited(stopped ? QStringLiteral("停止しました") : QStringLiteral("望遠鏡が停止できないと答えました"),
                       stopped);
        emit abortAnswered(stopped);
    }
    if (phase_ == Phase::Waiting && device_.empty()) {
        chooseDevice();
        return;
    }
    if (!mine)
        return;
    if (fresh)
        emit propertyDefined();
    // The place keeps the time of the report it came from.
    if (p.name == kCoordinates && good) {
        takePlace(p);
        placeReported_ = placeReported_ || !fresh;
    }
    if (!fresh && phase_ == Phase::Ready)
        judgeAwaited(p);
    if (phase_ == Phase::Waiting) {
        chooseDevice();
        return;
    }
    if (phase_ == Phase::Ready) {
        if (fresh)
            sendSite();
        if (p.name == kCoordinates)
            followMove();
        emit placeChanged();
        updateState();
    }
}

void Mount::takePlace(const PropertyCopy &coordinates)
{
    const Element *ra = coordinates.find("RA");
    const Element *dec = coordinates.find("DEC");
    if (ra && dec) {
        place_ = MountPlace{ra->number >= 24.0 ? 0.0 : ra->number, dec->number, QDateTime::currentMSecsSinceEpoch()};
        placeStale_ = false;
    }
}

void Mount::refreshDevices()
{
    QStringList found;
    for (const auto &[name, properties] : properties_)
        if (describesMount(properties))
            found << qs(name);
    if (found != devices_) {
        devices_ = found;
        emit devicesChanged(devices_);
    }
}

void Mount::chooseDevice()
{
    if (device_.empty()) {
        if (!wanted_.empty()) {
            if (!devices_.contains(qs(wanted_)))
                return;
            device_ = wanted_;
        } else if (!devices_.isEmpty()) {
            device_ = devices_.first().toStdString();
        } else {
            return;
        }
    }
    // A driver not yet connected to its mount defines its coordinates once it is.
    if (const PropertyCopy *c = property(kConnection); c && !askedToConnect_) {
        const Element *on = c->find("CONNECT");
        if (on && !on->on) {
            link_->sendSwitches(device_, kConnection, {{"CONNECT", true}});
            askedToConnect_ = true;
        }
    }
    if (const PropertyCopy *c = property(kCoordinates)) {
        takePlace(*c);
        becomeReady();
    }
}

void Mount::becomeReady()
{
    phase_ = Phase::Ready;
    readyTimer_.stop();
    sendSite();
    emit connected();
    emit placeChanged();
    updateState();
}

void Mount::followMove()
{
    const PropertyCopy *c = property(kCoordinates);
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

void Mount::fail(const QString &why)
{
    drop();
    whyFailed_ = why;
    emit connectFailed(why);
    updateState();
}

void Mount::lose(const QString &why)
{
    // The connection is not taken up again: the observer decides.
    link_->disconnectFromServer();
    connection_ = 0;
    phase_ = Phase::Lost;
    for (QTimer *t : {&readyTimer_, &reactionTimer_, &moveTimer_, &deviceTimer_, &awaitTimer_})
        t->stop();
    awaited_.reset();
    whyLost_ = why.isEmpty() ? lostText() : why + QLatin1Char('\n') + lostText();
    if (move_)
        finishMove(false, whyLost_);
    updateState();
    emit placeChanged();
    emit connectionLost(whyLost_);
}

void Mount::updateState()
{
    MountState s = MountState::Disconnected;
    switch (phase_) {
    case Phase::Idle:
        break;
    case Phase::Connecting:
    case Phase::Waiting:
        s = MountState::Connecting;
        break;
    case Phase::Lost:
        s = MountState::Lost;
        break;
    case Phase::Ready: {
        const PropertyCopy *c = property(kCoordinates);
        const PropertyCopy *p = property(kPark);
        if (move_ || (c && c->state == PropertyState::Busy) || (p && p->state == PropertyState::Busy))
            s = MountState::Slewing;
        else if (parked())
            s = MountState::Parked;
        else if (tracking() == true)
            s = MountState::Tracking;
        else
            s = MountState::Stopped;
        break;
    }
    }
    if (s != state_) {
        state_ = s;
        emit stateChanged(s);
    }
}

} // namespace telescope
