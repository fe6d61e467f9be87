// The mount's connection: its phases, the server's properties as they come, and the
// choice of the mount among the server's devices.
#include "telescope/mount.h"

#include <QDateTime>

#include "platform/text.h"
#include "telescope/serverdevices.h"

namespace telescope {

namespace {

// How long connecting to the server itself may take.
constexpr int connectTimeoutMs = 3000;
// How long the server may go without naming a new device before a mount it does not
// have is told.
constexpr int deviceQuietMs = 1500;

} // namespace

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
        if (phase_ == LinkPhase::Connecting || (phase_ == LinkPhase::Waiting && !device_.heard)) {
            fail(QStringLiteral("サーバー %1 が応答しません").arg(words::serverName(host_, port_)));
        } else if (phase_ == LinkPhase::Waiting) {
            if (!wanted_.empty() && !device_.devices.contains(platform::qstr(wanted_)))
                deviceMissing();
            else if (device_.devices.isEmpty())
                fail(QStringLiteral("サーバーに望遠鏡がありません"));
            else
                fail(QStringLiteral("望遠鏡「%1」の準備ができません").arg(device()));
        }
    });
    connect(&deviceTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == LinkPhase::Waiting && device_.name.empty() && !wanted_.empty() && device_.heard
            && !device_.devices.contains(platform::qstr(wanted_)))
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
    connect(&awaitTimer_, &QTimer::timeout, this, &Mount::awaitedTimedOut);
}

Mount::~Mount()
{
    // The library's threads end first: nothing calls back into a mount being destroyed.
    link_.reset();
}

void Mount::deviceMissing()
{
    // The mounts the server has (else whatever devices it has), so that a name
    // mistyped can be put right.
    QStringList all = device_.devices;
    if (all.isEmpty())
        for (const auto &[name, properties] : device_.properties)
            all << platform::qstr(name);
    fail(words::noSuchMount(wanted_, all));
}

void Mount::stopTimers()
{
    for (QTimer *t : {&readyTimer_, &reactionTimer_, &moveTimer_, &deviceTimer_, &awaitTimer_})
        t->stop();
}

void Mount::reset()
{
    stopTimers();
    awaited_.reset();
    device_ = {};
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
    phase_ = LinkPhase::Connecting;
    connection_ = link_->connectToServer(host.toStdString(), port, connectTimeoutMs);
    readyTimer_.start(readyMs_);
    emit devicesChanged(device_.devices);
    emit placeChanged();
    updateState();
}

void Mount::disconnectFrom()
{
    if (phase_ == LinkPhase::Idle)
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
    phase_ = LinkPhase::Idle;
    reset();
    emit devicesChanged(device_.devices);
    emit placeChanged();
}

QString Mount::device() const
{
    return platform::qstr(device_.name.empty() ? wanted_ : device_.name);
}

MountState Mount::state() const
{
    return state_;
}

bool Mount::isConnected() const
{
    return phase_ == LinkPhase::Ready;
}

// ---- what the server says

void Mount::takeEvents()
{
    for (const LinkEvent &e : link_->takeEvents())
        if (e.connection == connection_ && connection_ != 0 && phase_ != LinkPhase::Idle)
            handle(e);
}

void Mount::handle(const LinkEvent &e)
{
    using K = LinkEvent::Kind;
    if (phase_ == LinkPhase::Lost)
        return; // the last report stays as it was
    switch (e.kind) {
    case K::ServerConnected:
        device_.serverUp = true;
        break;
    case K::ConnectFinished:
        if (!e.ok) {
            fail(cannotReach(host_, port_));
        } else if (phase_ == LinkPhase::Connecting) {
            // Only now has the library written all it sends on connecting: what the
            // mount is sent from here on cannot cut into it. The definitions that came
            // meanwhile are kept, and looked at now.
            phase_ = LinkPhase::Waiting;
            deviceTimer_.start(deviceQuietMs);
            chooseDevice();
            updateState();
        }
        break;
    case K::ServerLost:
        // Before the connection was up this is the failed attempt, which
        // ConnectFinished reports.
        if (!device_.serverUp)
            break;
        if (phase_ == LinkPhase::Ready)
            lose();
        else
            fail(QStringLiteral("サーバー %1:%2 との接続が切れました").arg(host_).arg(port_));
        break;
    case K::Defined:
    case K::Updated:
        device_.heard = true;
        define(e.property, e.kind == K::Defined);
        break;
    case K::Removed: {
        auto d = device_.properties.find(e.property.device);
        if (d != device_.properties.end())
            d->second.erase(e.property.name);
        refreshDevices();
        if (e.property.device == device_.name) {
            device_.refreshCapabilities();
            if (e.property.name == kCoordinates && phase_ == LinkPhase::Ready) {
                lose();
                return;
            }
            emit placeChanged();
            updateState();
        }
        break;
    }
    case K::DeviceRemoved:
        device_.properties.erase(e.property.device);
        refreshDevices();
        if (e.property.device == device_.name) {
            device_.refreshCapabilities();
            if (phase_ == LinkPhase::Ready)
                lose();
        }
        break;
    case K::Message:
        device_.heard = true;
        if (e.property.device.empty() || e.property.device == device_.name || device_.name.empty()) {
            // The log RYX keeps is bounded whatever a server sends.
            const QString text = words::shown(e.text);
            device_.log << text;
            if (device_.log.size() > deviceLogSize)
                device_.log.remove(0, device_.log.size() - deviceLogSize);
            emit deviceMessage(text);
        }
        break;
    case K::BadData:
        device_.heard = true;
        // Once a connection: a server that keeps sending it says it once.
        if (!device_.badDataSaid) {
            device_.badDataSaid = true;
            say(QStringLiteral("サーバーから読めないデータが届きました（%1）。その部分は無視しました")
                    .arg(words::serverName(host_, port_)));
        }
        break;
    case K::Unreadable:
        device_.heard = true;
        note(e.property, e.text);
        break;
    case K::LimitPassed:
        if (const QString why = words::limitPassed(words::serverName(host_, port_), e.limit); phase_ == LinkPhase::Ready)
            lose(why);
        else
            fail(why);
        break;
    }
}

// A number the server sent that is not one: told (the mount's own, or any before a
// mount is chosen), and its values not taken. Its "nan" follows in the property.
void Mount::note(const PropertyCopy &p, const std::string &text)
{
    constexpr std::size_t mostKept = 1000;
    if (device_.unreadable.size() >= mostKept)
        device_.unreadable.clear();
    device_.unreadable.insert({p.device, p.name});
    if (!device_.name.empty() && p.device != device_.name)
        return;
    if (p.name == kCoordinates && p.device == device_.name)
        device_.placeStale = true;
    say(words::unreadableValue(p, text));
}

// Values the program uses are checked before use: a place or a site out of range, or
// not a number, is reported and the last good values kept.
bool Mount::checkNumbers(PropertyCopy &p)
{
    const bool good = valuesInRange(p);
    // A number that came unreadable has been told as such already.
    const bool told = device_.unreadable.erase({p.device, p.name}) > 0;
    if (good)
        return true;
    if (!told)
        say(words::valuesOutOfRange(p));
    // The state stays the mount's; the values stay the last good ones, or none.
    const auto d = device_.properties.find(p.device);
    const PropertyCopy *old = nullptr;
    if (d != device_.properties.end()) {
        const auto o = d->second.find(p.name);
        if (o != d->second.end())
            old = &o->second;
    }
    p.elements = old ? old->elements : std::vector<Element>{};
    if (p.name == kCoordinates && p.device == device_.name)
        device_.placeStale = true;
    return false;
}

void Mount::define(const PropertyCopy &received, bool fresh)
{
    PropertyCopy p = received;
    const bool good = checkNumbers(p);
    const bool mine = !device_.name.empty() && p.device == device_.name;
    // A device not named before gives a mount asked for by name more time to appear.
    if (!device_.properties.count(p.device) && phase_ == LinkPhase::Waiting)
        deviceTimer_.start(deviceQuietMs);
    device_.properties[p.device][p.name] = p;
    if (mine)
        device_.refreshCapabilities();
    if (fresh && (p.name == kCoordinates || p.name == kDriverInfo))
        refreshDevices();
    // A stop from anyone (this program, another one's --abort) comes back to every
    // client as a new value of the abort.
    if (mine && !fresh && p.name == kAbort && p.state != PropertyState::Busy)
        emit abortSeen();
    // The mount's answer to an abort, whatever phase it is in.
    if (mine && !fresh && p.name == kAbort && device_.abortPending && p.state != PropertyState::Busy) {
        device_.abortPending = false;
        const bool stopped = p.state != PropertyState::Alert;
        // The user's own stop is told; a goto given up on has said why already.
        if (awaited_ && awaited_->kind == MountCommand::Abort)
            endAwaited(stopped ? words::commandDone(MountCommand::Abort) : words::commandRefused(MountCommand::Abort),
                       stopped);
        emit abortAnswered(stopped);
    }
    if (phase_ == LinkPhase::Waiting && device_.name.empty()) {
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
        device_.placeReported = device_.placeReported || !fresh;
    }
    if (!fresh && phase_ == LinkPhase::Ready)
        judgeAwaited(p);
    if (phase_ == LinkPhase::Waiting) {
        chooseDevice();
        return;
    }
    if (phase_ == LinkPhase::Ready) {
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
    if (const auto place = placeOf(coordinates, QDateTime::currentMSecsSinceEpoch())) {
        device_.place = place;
        device_.placeStale = false;
    }
}

void Mount::refreshDevices()
{
    QStringList found;
    for (const auto &[name, properties] : device_.properties)
        if (describesMount(properties))
            found << platform::qstr(name);
    if (found != device_.devices) {
        device_.devices = found;
        emit devicesChanged(device_.devices);
    }
}

void Mount::chooseDevice()
{
    if (device_.name.empty()) {
        if (!wanted_.empty()) {
            if (!device_.devices.contains(platform::qstr(wanted_)))
                return;
            device_.name = wanted_;
        } else if (!device_.devices.isEmpty()) {
            device_.name = device_.devices.first().toStdString();
        } else {
            return;
        }
        device_.refreshCapabilities();
    }
    // A driver not yet connected to its mount defines its coordinates once it is.
    if (const PropertyCopy *c = device_.property(kConnection); c && !device_.askedToConnect) {
        const Element *on = c->find("CONNECT");
        if (on && !on->on) {
            turnOn(kConnection, "CONNECT");
            device_.askedToConnect = true;
        }
    }
    if (const PropertyCopy *c = device_.property(kCoordinates)) {
        takePlace(*c);
        becomeReady();
    }
}

void Mount::becomeReady()
{
    phase_ = LinkPhase::Ready;
    readyTimer_.stop();
    sendSite();
    emit connected();
    emit placeChanged();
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
    phase_ = LinkPhase::Lost;
    stopTimers();
    awaited_.reset();
    device_.whyLost = why.isEmpty() ? lostText() : why + QLatin1Char('\n') + lostText();
    if (move_)
        finishMove(false, device_.whyLost);
    updateState();
    emit placeChanged();
    emit connectionLost(device_.whyLost);
}

void Mount::updateState()
{
    const MountState s = stateOf(phase_, facts());
    if (s != state_) {
        state_ = s;
        emit stateChanged(s);
    }
}

} // namespace telescope
