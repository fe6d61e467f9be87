#pragma once
// The mount on an INDI server, as the telescope window and the command line see it:
// one object on the GUI thread that connects, keeps the mount's last report, sends
// gotos, syncs, aborts and parks, and says what changed through its signals. It never
// blocks and never reconnects by itself: a lost connection stays lost, shown, until
// someone connects again.
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "core/pointing.h"
#include "platform/waker.h"
#include "telescope/indilink.h"
#include "telescope/mountdevice.h"
#include "telescope/mountstate.h"
#include "telescope/mountwords.h"

namespace telescope {

// Whether the observation point and the time go to the mount once it is ready. Ask:
// they do, unless the mount keeps a site of its own that differs from the point; then
// siteDiffers() asks, and the site stays until sendSiteNow(). The time goes with
// either, unless its offset from UTC is beyond ±14 hours.
enum class SiteSending { Never, Ask, Always };

// How many of the mount's own messages are kept.
inline constexpr int deviceLogSize = 100;

class Mount : public QObject {
    Q_OBJECT
public:
    explicit Mount(QObject *parent = nullptr);
    ~Mount() override;

    // The observation point (longitude east positive, latitude, degrees) and the
    // local clock's offset from UTC (hours east): sent to the mount with the time
    // when it is ready, unless sending is turned off.
    void setObservationPoint(double longitudeEast, double latitude, double utcOffsetHours);
    void setSiteSending(SiteSending sending);
    // Sends the observation point now, when the mount is ready and keeps a site.
    bool sendSiteNow();
    // How long a connection may take to find its mount (default 10 s), a mount to
    // start moving after a goto (default 5 s) and to finish it (default 300 s).
    void setTimeouts(int readyMs, int reactionMs, int moveMs = 300'000);

    // Connects to a server and takes the named mount, or the first one there. Returns
    // at once; connected() or connectFailed() follows.
    void connectTo(const QString &host, int port, const QString &device = QString());
    // Drops the connection; the mount is left as it is.
    void disconnectFrom();

    MountState state() const;
    // A mount is ready: the commands reach it.
    bool isConnected() const;
    QString host() const { return host_; }
    int port() const { return port_; }
    QString device() const;
    // The server's mounts: devices with equatorial coordinates of the date, or drivers
    // that declare themselves telescopes (their coordinates come once they connect).
    QStringList devices() const { return device_.devices; }

    std::optional<MountPlace> place() const { return device_.place; }
    // After a lost connection, or a report that could not be read, the last place is
    // only what the mount said before.
    bool placeIsOld() const { return phase_ == LinkPhase::Lost || device_.placeStale; }
    core::PierSide pierSide() const { return device_.pierSide(); }
    std::optional<bool> tracking() const { return device_.tracking(); }
    bool parked() const { return device_.parked(); }
    bool offersLunarTracking() const { return device_.capabilities.lunarTracking; }
    std::optional<MountSite> site() const { return device_.site(); }
    // What the mount offers, and what it last said of itself.
    const Capabilities &capabilities() const { return device_.capabilities; }
    MountFacts facts() const { return device_.facts(move_.has_value()); }
    // Whether the mount has defined a property (of the standard ones: "TELESCOPE_PARK").
    bool hasProperty(const char *name) const { return device_.property(name) != nullptr; }
    // Whether an abort can be sent: the mount defines its abort, ready or not.
    bool canAbort() const;
    // A driver RYX connected to its mount itself describes it first with what it had
    // before (a place of 0 h, 0°); its first report after that is the mount's own.
    bool placeKnown() const { return !device_.askedToConnect || device_.placeReported; }
    // The mount's own messages, the last deviceLogSize of them, oldest first.
    const QStringList &deviceLog() const { return device_.log; }
    // Why the connection was lost, as connectionLost() said it.
    QString whyLost() const { return device_.whyLost; }
    // Why the last attempt to connect failed, as connectFailed() said it, until the
    // next attempt; empty otherwise.
    QString whyFailed() const { return whyFailed_; }
    // Where the goto under way is taking the mount; nothing when none is.
    std::optional<MountPlace> gotoTarget() const;

    // From the local sidereal time in force (hours): the mount's hour angle
    // (-12..12 hours), its time to the limit (core::secondsToLimit), and an object's
    // offset from it. Nothing while no place is known. During a goto the time to the
    // limit is its target's, on the side of the pier the mount takes for it: the place
    // the mount passes on its way says nothing of where it will stand.
    std::optional<double> hourAngleHours(double lstHours) const;
    std::optional<double> secondsToLimit(double lstHours, int limitMinutes, double siderealRate) const;
    std::optional<core::PointingOffset> offsetTo(double raHours, double decDeg) const;

    // The commands. Each returns false, with a message(), when nothing could be sent.
    // A goto turns tracking on (lunar for the Moon where the mount offers it) and
    // sends the place of the date; gotoFinished() follows. A goto given up on (the
    // mount does not start, or takes too long, another connection or mount is taken)
    // is aborted. An abort goes out as soon as the mount defines it, before it is
    // ready; abortAnswered() follows when the mount answers it. A sync, an abort, a
    // park, an unpark and a change of tracking are followed by commandFinished() once
    // the mount shows what came of them.
    bool gotoPlace(double raHours, double decDeg, bool moon = false);
    bool sync(double raHours, double decDeg);
    bool abort();
    bool park();
    bool unpark();
    bool setTracking(bool on);

signals:
    void stateChanged(telescope::MountState state);
    // The place, the pier side, tracking, parking or the site changed.
    void placeChanged();
    void devicesChanged(const QStringList &devices);
    void connected();
    void connectFailed(const QString &why);
    // The server or the mount went away; text is lostText(), after why when RYX
    // ended the connection itself.
    void connectionLost(const QString &text);
    // The mount keeps a site other than the observation point, and SiteSending::Ask
    // is in force: nothing was sent of it.
    void siteDiffers(const telescope::MountSite &mountSite);
    // The mount's answer to an abort: stopped, or refused (its property in alert).
    void abortAnswered(bool stopped);
    // The mount showed a stop, sent by this program or another one.
    void abortSeen();
    // A problem to show: bad data from the server, a command refused.
    void message(const QString &text);
    // The mount's own messages.
    void deviceMessage(const QString &text);
    // The mount defined a property of its own.
    void propertyDefined();
    void gotoFinished(bool reached, const QString &why);
    // What came of the last command other than a goto, as the mount showed it:
    // "同期しました", "パークしました", "パーク解除しました", …; done is false when the
    // mount refused it or did not show it in time.
    void commandFinished(const QString &text, bool done);

private:
    struct Move {
        double raHours = 0.0;
        double decDeg = 0.0;
        bool seenBusy = false;
    };
    // A command whose outcome the mount is yet to show.
    struct Awaited {
        MountCommand kind = MountCommand::Sync;
        double raHours = 0.0; // a sync's place
        double decDeg = 0.0;
    };

    // The connection (mount.cpp).
    void takeEvents();
    void handle(const LinkEvent &e);
    void define(const PropertyCopy &p, bool fresh);
    bool checkNumbers(PropertyCopy &p);
    void takePlace(const PropertyCopy &coordinates);
    void refreshDevices();
    void chooseDevice();
    void becomeReady();
    void fail(const QString &why);
    // Back to no connection, forgetting the server's devices.
    void drop();
    void lose(const QString &why = QString());
    void deviceMissing();
    void note(const PropertyCopy &p, const std::string &text);
    void reset();
    void stopTimers();
    void updateState();
    void say(const QString &text);

    // What goes to the mount, and what came of it (mountcommands.cpp).
    void sendSite();
    void followMove();
    void finishMove(bool reached, const QString &why);
    // Ends a goto that RYX gives up on: the mount is told to stop.
    void giveUpMove(const QString &why);
    void await(const Awaited &awaited, int timeoutMs);
    void awaitedTimedOut();
    // The awaited command's outcome, when the property just taken shows it.
    void judgeAwaited(const PropertyCopy &p);
    void endAwaited(const QString &text, bool done);
    // Whether a command can go out, said when not; with a place, whether it is one
    // the mount may be given.
    bool ready(const char *action);
    bool ready(const char *action, double raHours, double decDeg);
    // Turns a switch of the mount on, when connected and the mount offers it.
    bool command(const char *action, const char *name, const char *element, bool offered, const QString &unsupported);
    // What goes to the mount taken, on the connection it was taken on.
    void turnOn(const char *name, const std::string &element);
    void sendNumbers(const char *name, const std::vector<std::pair<std::string, double>> &values);
    bool near(double raHours, double decDeg) const;

    platform::Waker waker_;
    std::unique_ptr<IndiLink> link_;
    int connection_ = 0;
    LinkPhase phase_ = LinkPhase::Idle;
    QString host_;
    int port_ = 0;
    std::string wanted_;
    DeviceState device_;
    QString whyFailed_;
    std::optional<Move> move_;
    std::optional<Awaited> awaited_;
    MountState state_ = MountState::Disconnected;

    std::optional<double> pointLongitude_, pointLatitude_;
    double utcOffsetHours_ = 0.0;
    SiteSending siteSending_ = SiteSending::Ask;
    int readyMs_ = 10000;
    int reactionMs_ = 5000;
    int moveMs_ = 300'000;
    QTimer readyTimer_;
    QTimer reactionTimer_;
    QTimer moveTimer_;
    QTimer awaitTimer_;
    // A named mount the server does not have is told once the server has named no
    // new device for a while.
    QTimer deviceTimer_;
};

} // namespace telescope
