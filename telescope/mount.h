#pragma once
// The mount on an INDI server, as the telescope window and the command line see it:
// one object on the GUI thread that connects, keeps the mount's last report, sends
// gotos, syncs, aborts and parks, and says what changed through its signals. It never
// blocks and never reconnects by itself: a lost connection stays lost, shown, until
// someone connects again.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "core/pointing.h"
#include "platform/waker.h"
#include "telescope/indilink.h"

namespace telescope {

Q_NAMESPACE

enum class MountState { Disconnected, Connecting, Stopped, Slewing, Tracking, Parked, Lost };
Q_ENUM_NS(MountState)

// 未接続 / 接続中 / 停止 / 導入中 / 追尾中 / パーク / 切断.
QString stateText(MountState state);
// The same for scripts: "disconnected", "connecting", "stopped", "slewing",
// "tracking", "parked", "lost".
QString stateName(MountState state);
// Whether the state is shown as an alarm (red): a lost connection.
bool stateIsAlarm(MountState state);
// 西側 / 東側, and "west" / "east"; empty where the mount does not say.
QString pierText(core::PierSide side);
QString pierName(core::PierSide side);

// What a lost connection shows.
QString lostText();

// Why a connection failed when nothing answered at the server's address:
// "サーバー 127.0.0.1:7625 に接続できません".
QString cannotReach(const QString &host, int port);

// Why RYX does not connect to a host, or empty: libindi connects over IPv4 alone, so
// an IPv6 address is refused rather than left to fail unexplained.
QString refusedHost(const QString &host);

// Whether the observation point and the time go to the mount once it is ready. Ask:
// they do, unless the mount keeps a site of its own that differs from the point; then
// siteDiffers() asks, and the site stays until sendSiteNow(). The time goes with
// either, unless its offset from UTC is beyond ±14 hours.
enum class SiteSending { Never, Ask, Always };

// How many of the mount's own messages are kept.
inline constexpr int deviceLogSize = 100;

// The mount's place of the date as it last reported it, and when (ms since 1970 UTC).
struct MountPlace {
    double raHours = 0.0;
    double decDeg = 0.0;
    qint64 utcMs = 0;
};

// The site the mount keeps: longitude east as it counts it (0..360), latitude, metres.
struct MountSite {
    double longitude = 0.0;
    double latitude = 0.0;
    double elevation = 0.0;
};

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
    // Takes another of the server's mounts.
    void setDevice(const QString &device);

    MountState state() const;
    // A mount is ready: the commands reach it.
    bool isConnected() const;
    QString host() const { return host_; }
    int port() const { return port_; }
    QString device() const;
    // The server's mounts: devices with equatorial coordinates of the date, or drivers
    // that declare themselves telescopes (their coordinates come once they connect).
    QStringList devices() const { return devices_; }

    std::optional<MountPlace> place() const { return place_; }
    // After a lost connection, or a report that could not be read, the last place is
    // only what the mount said before.
    bool placeIsOld() const { return phase_ == Phase::Lost || placeStale_; }
    core::PierSide pierSide() const;
    std::optional<bool> tracking() const;
    bool parked() const;
    bool offersLunarTracking() const;
    std::optional<MountSite> site() const;
    // Whether the mount has defined a property (of the standard ones: "TELESCOPE_PARK").
    bool hasProperty(const char *name) const { return property(name) != nullptr; }
    // Whether an abort can be sent: the mount defines its abort, ready or not.
    bool canAbort() const;
    // A driver RYX connected to its mount itself describes it first with what it had
    // before (a place of 0 h, 0°); its first report after that is the mount's own.
    bool placeKnown() const { return !askedToConnect_ || placeReported_; }
    // The mount's own messages, the last deviceLogSize of them, oldest first.
    const QStringList &deviceLog() const { return deviceLog_; }
    // Why the connection was lost, as connectionLost() said it.
    QString whyLost() const { return whyLost_; }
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
    enum class Phase { Idle, Connecting, Waiting, Ready, Lost };
    struct Move {
        double raHours = 0.0;
        double decDeg = 0.0;
        bool seenBusy = false;
    };
    // A command whose outcome the mount is yet to show.
    struct Awaited {
        enum class Kind { Sync, Park, Unpark, TrackOn, TrackOff, Abort } kind = Kind::Sync;
        double raHours = 0.0; // a sync's place
        double decDeg = 0.0;
    };
    using Properties = std::map<std::string, PropertyCopy>;

    void takeEvents();
    void handle(const LinkEvent &e);
    void define(const PropertyCopy &p, bool fresh);
    bool checkNumbers(PropertyCopy &p);
    void takePlace(const PropertyCopy &coordinates);
    void refreshDevices();
    void chooseDevice();
    void becomeReady();
    void sendSite();
    void followMove();
    void finishMove(bool reached, const QString &why);
    // Ends a goto that RYX gives up on: the mount is told to stop.
    void giveUpMove(const QString &why);
    void await(const Awaited &awaited, int timeoutMs);
    // The awaited command's outcome, when the property just taken shows it.
    void judgeAwaited(const PropertyCopy &p);
    void endAwaited(const QString &text, bool done);
    void fail(const QString &why);
    // Back to no connection, forgetting the server's devices.
    void drop();
    void lose(const QString &why = QString());
    void deviceMissing();
    QString serverName() const;
    void note(const PropertyCopy &p, const std::string &text);
    void reset();
    void updateState();
    void say(const QString &text);
    bool ready(const char *action);
    // Turns a switch of the mount on, when connected and the mount has it.
    bool command(const char *action, const char *name, const char *element, const QString &unsupported);
    const PropertyCopy *property(const char *name) const;
    bool near(double raHours, double decDeg) const;

    platform::Waker waker_;
    std::unique_ptr<IndiLink> link_;
    int connection_ = 0;
    Phase phase_ = Phase::Idle;
    bool serverUp_ = false;
    QString host_;
    int port_ = 0;
    std::string wanted_;
    std::string device_;
    bool askedToConnect_ = false;
    bool siteSent_ = false;
    bool siteAsked_ = false;
    bool timeSent_ = false;
    bool heard_ = false;         // the server has sent something
    bool badDataSaid_ = false;   // once a connection
    bool placeStale_ = false;    // the last report of the place could not be read
    bool placeReported_ = false; // a report of the place has come since its definition
    bool abortPending_ = false;  // an abort sent, its answer not yet come
    // Properties whose values just came unreadable, told already; a server naming ever
    // new ones cannot grow it without end.
    std::set<std::pair<std::string, std::string>> unreadable_;
    QStringList deviceLog_;
    QString whyLost_;
    QString whyFailed_;
    std::map<std::string, Properties> properties_;
    QStringList devices_;
    std::optional<MountPlace> place_;
    std::optional<Move> move_;
    std::optional<Awaited> awaited_;
    MountState state_ = MountState::Disconnected;
    QString lastMessage_;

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
