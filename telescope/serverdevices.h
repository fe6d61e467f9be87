#pragma once
// The mounts an INDI server has, asked before connecting to one: what the connection
// dialog lists, so that a new user can pick a mount. The server is only read: the
// request for its descriptions is all that goes to it, no driver is connected and no
// value set. The link does its connecting and reading on threads of its own, so the
// one asking never waits; what was found is said as it comes.
#include <map>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/waker.h"
#include "telescope/indilink.h"

namespace telescope {

// Whether a device's properties are a mount's: equatorial coordinates of the date, or
// a driver that declares itself a telescope (its coordinates come once it connects).
bool describesMount(const std::map<std::string, PropertyCopy> &properties);

class ServerDevices : public QObject {
    Q_OBJECT
public:
    explicit ServerDevices(QObject *parent = nullptr);
    ~ServerDevices() override;

    // Asks the server for its mounts, giving up any ask before. found() follows as they
    // are described, finished() once the server has described nothing new for a moment,
    // or could not be read.
    void ask(const QString &host, int port);
    // Gives the ask up, saying nothing more.
    void stop();
    bool asking() const { return connection_ != 0; }
    QStringList devices() const { return devices_; }

signals:
    void found(const QStringList &devices);
    // why: empty when the server answered, else why it could not be asked.
    void finished(const QString &why);

private:
    void takeEvents();
    void finish(const QString &why);
    QString serverName() const;

    platform::Waker waker_;
    std::unique_ptr<IndiLink> link_;
    int connection_ = 0;
    int refusals_ = 0; // a refusal said later belongs to the ask it was made for
    QString host_;
    int port_ = 0;
    bool heard_ = false;
    // Of each device, the properties that tell a mount.
    std::map<std::string, std::map<std::string, PropertyCopy>> properties_;
    QStringList devices_;
    // The server is taken to have described everything once it has been quiet this
    // long; one that says nothing at all is given up on.
    QTimer quiet_;
    QTimer silent_;
    QTimer deadline_;
};

} // namespace telescope
