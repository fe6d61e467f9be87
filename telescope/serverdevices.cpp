#include "telescope/serverdevices.h"

#include "telescope/mount.h"

namespace telescope {

namespace {

// DRIVER_INFO's DRIVER_INTERFACE bit of a telescope.
constexpr int telescopeInterface = 1;

// How long reaching the server may take; how long it may then say nothing at all; how
// long it may go without a new description before it is taken to have given them all,
// and the longest an ask lasts.
constexpr int connectTimeoutMs = 3000;
constexpr int silentMs = 5000;
constexpr int quietMs = 1500;
constexpr int longestMs = 15000;
constexpr std::size_t mostDevices = 200;

} // namespace

bool describesMount(const std::map<std::string, PropertyCopy> &properties)
{
    if (properties.count(kCoordinates))
        return true;
    const auto info = properties.find(kDriverInfo);
    if (info == properties.end())
        return false;
    const Element *e = info->second.find("DRIVER_INTERFACE");
    bool ok = false;
    const int bits = e ? QString::fromStdString(e->text).trimmed().toInt(&ok) : 0;
    return ok && (bits & telescopeInterface) != 0;
}

ServerDevices::ServerDevices(QObject *parent) : QObject(parent)
{
    connect(&waker_, &platform::Waker::woken, this, &ServerDevices::takeEvents);
    link_ = std::make_unique<IndiLink>([w = &waker_] { w->wake(); });
    for (QTimer *t : {&quiet_, &silent_, &deadline_})
        t->setSingleShot(true);
    // Quiet after describing something, it has described all it has.
    connect(&quiet_, &QTimer::timeout, this, [this] { finish(QString()); });
    const auto silence = [this] {
        finish(heard_ ? QString() : QStringLiteral("サーバー %1 が応答しません").arg(serverName()));
    };
    connect(&silent_, &QTimer::timeout, this, silence);
    connect(&deadline_, &QTimer::timeout, this, silence);
}

ServerDevices::~ServerDevices()
{
    link_.reset();
}

QString ServerDevices::serverName() const
{
    return host_ + QLatin1Char(':') + QString::number(port_);
}

void ServerDevices::ask(const QString &host, int port)
{
    stop();
    host_ = host.trimmed();
    port_ = port;
    heard_ = false;
    properties_.clear();
    devices_.clear();
    emit found(devices_);
    QString why = refusedHost(host_);
    if (host_.isEmpty() || port < 1 || port > 65535)
        why = QStringLiteral("サーバーとポート（1～65535）を入れてください。");
    if (!why.isEmpty()) {
        // Said once the caller is back in its event loop, as any other answer is.
        QTimer::singleShot(0, this, [this, why, asked = ++refusals_] {
            if (asked == refusals_ && connection_ == 0)
                emit finished(why);
        });
        return;
    }
    connection_ = link_->connectToServer(host_.toStdString(), port_, connectTimeoutMs);
    deadline_.start(longestMs);
}

void ServerDevices::stop()
{
    ++refusals_;
    for (QTimer *t : {&quiet_, &silent_, &deadline_})
        t->stop();
    if (connection_ != 0)
        link_->disconnectFromServer();
    connection_ = 0;
}

void ServerDevices::finish(const QString &why)
{
    stop();
    emit finished(why);
}

void ServerDevices::takeEvents()
{
    using K = LinkEvent::Kind;
    for (const LinkEvent &e : link_->takeEvents()) {
        if (e.connection != connection_ || connection_ == 0)
            continue;
        switch (e.kind) {
        case K::ConnectFinished:
            if (!e.ok) {
                finish(cannotReach(host_, port_));
                return;
            }
            if (!heard_)
                silent_.start(silentMs);
            break;
        case K::ServerLost:
        case K::LimitPassed:
            // What came before the end stands; a server that went before saying
            // anything could not be asked.
            finish(heard_ ? QString() : cannotReach(host_, port_));
            return;
        case K::Defined:
        case K::Updated: {
            heard_ = true;
            silent_.stop();
            quiet_.start(quietMs);
            // Only what tells a mount is kept, of a bounded number of devices: a server
            // naming ever new ones cannot make the dialog take memory without end.
            if (e.property.name != kCoordinates && e.property.name != kDriverInfo)
                break;
            if (!properties_.count(e.property.device) && properties_.size() >= mostDevices)
                break;
            properties_[e.property.device][e.property.name] = e.property;
            QStringList now;
            for (const auto &[name, properties] : properties_)
                if (describesMount(properties))
                    now << QString::fromStdString(name);
            if (now != devices_) {
                devices_ = now;
                emit found(devices_);
            }
            break;
        }
        case K::Removed:
        case K::DeviceRemoved:
        case K::Message:
        case K::BadData:
        case K::Unreadable:
            heard_ = true;
            silent_.stop();
            quiet_.start(quietMs);
            break;
        case K::ServerConnected:
            break;
        }
    }
}

} // namespace telescope
