// --scope: the mount on an INDI server, read and driven from the command line.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include "app/cli.h"
#include "core/angles.h"
#include "core/angletext.h"
#include "core/meridianflip.h"
#include "core/pointing.h"
#include "core/timevalue.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "telescope/limitwatch.h"
#include "telescope/mount.h"

namespace cli {

namespace {

// Turns command-line arguments into a checked Request, then carries out exactly one command on a
// mount over an event-loop connection and returns its exit status. parseScopeArguments validates
// without touching the network; scope builds the Session, configures the Mount, connects through
// connectMount and hands over to the command's own function. Those functions share one pattern:
// connect handlers, send, then spin the event loop through runUntil or follow until a flag, a
// mount state or a deadline ends the wait. The object's place is recalculated by targetNow at each
// use, so sending and comparing both refer to the present instant. Results go to output, reasons
// and progress to standard error.
constexpr int defaultPort = 7624;
// Exit status when the server or its mount cannot be reached, or the connection is
// lost.
constexpr int unreachable = 3;
// How long the mount may take: to appear on the server, to finish a goto or a park
// (the mount gives a goto up itself then; the command line waits a little longer), to
// answer an abort, and to show a sync.
constexpr int readyMs = 10'000;
constexpr int moveMs = 300'000;
// 300 s for the mount plus 15 s here, so 315 s: the mount's own gotoFinished, which carries a
// reason, normally arrives before this wait runs out. A park is waited for with moveMs alone.
constexpr int moveWaitMs = moveMs + 15'000;
constexpr int stopMs = 5'000;
// How long a mount may take to show the site it was sent.
constexpr int siteShownMs = 2'000;
// A command waits for the properties it reads to be defined; a mount that lacks some
// is taken as it is once it has defined nothing new for this long.
constexpr int settleMs = 500;
// A driver connected to its mount by this very run reports the mount within this.
constexpr int firstReportMs = 2'500;

using core::pi;

// The commands that point at an object: a file's, --object's or the settings'.
bool takesAnObject(ScopeCommand c)
{
    // Decides two things that must agree: whether parseScopeArguments accepts a file, --object,
    // --j2000 and --refraction, and whether scope opens a full session or reads the settings
    // alone.
    return c == ScopeCommand::Status || c == ScopeCommand::Goto || c == ScopeCommand::Sync || c == ScopeCommand::Watch;
}

Request scopeUsageError(const QString &message)
{
    Request r;
    r.action = Action::UsageError;
    r.error = message;
    return r;
}

// "HOST" or "HOST:PORT"; an IPv6 address ("[::1]:7624") is refused, since libindi
// connects over IPv4 alone. The reason when it is not one of them.
QString parseServer(const QString &text, QString &host, int &port)
{
    // Built before any test because several of the returns below share it.
    const QString wrong = QStringLiteral("--scope のサーバーが正しくありません: \"%1\"（HOST[:PORT] の形で）").arg(text);
    // Group 1 is a bracketed address, group 2 a host without colons or spaces, group 3 an optional
    // port of one to five digits. "pi:7624" gives "pi" and "7624"; "pi" leaves group 3 empty;
    // "pi:" does not match at all.
    static const QRegularExpression form(QStringLiteral(R"(^(?:\[([^\]]+)\]|([^:\s]+))(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    // Brackets hold an IPv6 address and nothing else: refused, or no server at all.
    if (!m.captured(1).isEmpty() || text.count(QLatin1Char(':')) > 1) {
        // A bare "::1" cannot match the form, so it is recognised by its two colons and passed on
        // whole; "[::1]:7624" passes on only "::1". Where refusedHost gives no reason, the general
        // message serves.
        const QString why = telescope::refusedHost(m.captured(1).isEmpty() ? text : m.captured(1));
        return why.isEmpty() ? wrong : why;
    }
    // Must stay after the address test, or a bare IPv6 address would get the general message
    // instead of its own reason.
    if (!m.hasMatch())
        return wrong;
    host = m.captured(2);
    port = defaultPort;
    if (!m.captured(3).isEmpty()) {
        // Five digits at most, so the conversion cannot overflow. "0" and "70000" pass the pattern
        // and are refused here by range. By then host and port have been written, so the caller
        // may use them only when the returned reason is empty.
        port = m.captured(3).toInt();
        if (port < 1 || port > 65535)
            return wrong;
    }
    return {};
}

// Runs the event loop until done() holds or the time is up; done() then.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    // A condition that already holds returns without running the event loop, so no signal is
    // delivered in that case.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    // The conditions read plain flags and the mount's getters, so they are polled, every 20 ms.
    // done() is thus called many times and must be cheap and repeatable.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    // Asked once more rather than remembering which timer ended the loop: a condition that became
    // true just as the deadline fired still counts as met.
    return done();
}

// The object where it stands now: the calculation at this instant, and what the
// mount is sent for it.
struct Target : core::MountTarget {
    // Kept beside the mount's coordinates because callers need both: the input for the limit and
    // goto checks, the result for the place shown as text.
    core::ObservationInput input;
    core::ObservationResult result;
};

// Takes the session's input, moves it to the current clock time and runs the whole calculation
// again. Nothing is cached, so a comparison made minutes after a command was sent uses the
// object's place at that later moment.
Target targetNow(const Session &session)
{
    Target t;
    t.input = core::inputAt(session.input, QDateTime::currentMSecsSinceEpoch());
    t.result = core::observe(t.input);
    // Assigns only the base part of the Target; the input and result set just above stay as they
    // are.
    static_cast<core::MountTarget &>(t) = core::mountTarget(t.input, t.result);
    return t;
}

// The session's label wins and the object's memo is the fallback. The result can still be empty,
// which syncObject allows for when it builds its text.
QString objectName(const Session &s)
{
    return printable(s.objectLabel.isEmpty() ? qstr(s.observation.object.memo) : s.objectLabel);
}

// Hours as the result labels show them, "hh'h' nn'm' ss's'", within one day.
QString hoursText(double hours)
{
    // formatHms takes a fraction of a day, hence the division: 6 hours go in as 0.25.
    return qstr(core::formatHms(hours / 24.0));
}

// What --status shows.
struct Status {
    bool connected = false;
    QString device;
    telescope::MountState state = telescope::MountState::Disconnected;
    // Empty while the mount's place is unknown; shown as null in JSON and as "不明" in text, so it
    // cannot be mistaken for zero coordinates.
    std::optional<telescope::MountPlace> place;
    bool placeOld = false;
    std::optional<double> haHours;
    core::PierSide pier = core::PierSide::Unknown;
    // Unknown (null) where the connection is closed.
    std::optional<bool> tracking;
    std::optional<bool> parked;
    QString target;
    double targetRa = 0.0, targetDec = 0.0;
    std::optional<core::PointingOffset> offset;
    // Seconds until the hour-angle limit; empty when the mount gives no such time, which the text
    // shows as "なし" rather than as unknown.
    std::optional<double> limitSeconds;
    // What ryx.ini has RYX do at the limit, the time to a flip when that is the choice,
    // and the side a goto to the object would give now.
    core::LimitAction atLimit = core::LimitAction::Warn;
    // Filled only when the configured action is a flip; empty under the other choices.
    std::optional<double> flipSeconds;
    core::PierSide expectedPier = core::PierSide::Unknown;
};

// Takes one snapshot for both the text and the JSON form. The object's values are filled in first
// and do not need a mount, so a failed connection can still be reported together with the target.
Status statusOf(const telescope::Mount &mount, const Session &session)
{
    Status s;
    s.connected = mount.isConnected();
    s.device = mount.device();
    s.state = mount.state();
    // One Target serves all the values below, so the hour angle, the offset and the time to the
    // limit refer to the same instant and sidereal time.
    const Target t = targetNow(session);
    s.target = objectName(session);
    s.targetRa = t.raHours;
    s.targetDec = t.decDeg;
    s.atLimit = session.observation.atLimit;
    s.expectedPier = core::expectedPierSide(telescope::trueHourAngleHours(t.input));
    // From here on the values come from the mount; without a connection they keep their empty
    // defaults.
    if (!s.connected)
        return s;
    s.place = mount.place();
    s.placeOld = mount.placeIsOld();
    s.haHours = mount.hourAngleHours(t.lstHours);
    s.pier = mount.pierSide();
    s.tracking = mount.tracking();
    s.parked = mount.parked();
    s.offset = mount.offsetTo(t.raHours, t.decDeg);
    s.limitSeconds = mount.secondsToLimit(t.lstHours, session.observation.haLimitMinutes, t.siderealRate);
    // The view may be missing, so it is tested before its facts are read. The time is kept only
    // for a flip, since flip_in_s would mean nothing under another action.
    if (const std::optional<telescope::LimitView> v =
            telescope::limitView(mount, t.input, session.observation.haLimitMinutes, s.atLimit);
        v && s.atLimit == core::LimitAction::Flip)
        s.flipSeconds = core::secondsToAction(v->facts, core::siderealRate(true));
    return s;
}

// A default QJsonValue is null, which keeps "unknown" apart from a real 0.
QJsonValue orNull(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

QJsonValue pierJson(core::PierSide side)
{
    return side == core::PierSide::Unknown ? QJsonValue() : QJsonValue(telescope::pierName(side));
}

QJsonObject targetJson(const QString &name, double raHours, double decDeg)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("ra_hours"), raHours},
                       {QStringLiteral("dec_deg"), decDeg}};
}

// Inserts the three keys even without an offset, as nulls, so a reader finds the same keys in each
// object. The member pointer picks the field and the lambda tests the optional in one place.
void addOffset(QJsonObject &o, const std::optional<core::PointingOffset> &offset)
{
    const auto value = [&offset](double core::PointingOffset::*field) {
        return offset ? QJsonValue((*offset).*field) : QJsonValue();
    };
    o.insert(QStringLiteral("offset_ha_s"), value(&core::PointingOffset::haSeconds));
    o.insert(QStringLiteral("offset_dec_arcmin"), value(&core::PointingOffset::decArcmin));
    o.insert(QStringLiteral("separation_arcmin"), value(&core::PointingOffset::separationArcmin));
}

// The compact form holds no line breaks, so each object takes exactly one line and --watch output
// can be read line by line.
QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QJsonObject statusJson(const Status &s)
{
    // Values that are missing become null instead of dropping their key, so the layout does not
    // depend on what the mount reports. The hour angle goes to hoursOfDay as a fraction of a day:
    // 6 hours as 0.25. watchMount later replaces some of these keys with its own values.
    QJsonObject o{
        {QStringLiteral("connected"), s.connected},
        {QStringLiteral("device"), s.device.isEmpty() ? QJsonValue() : QJsonValue(s.device)},
        {QStringLiteral("state"), telescope::stateName(s.state)},
        {QStringLiteral("ra_hours"), s.place ? QJsonValue(s.place->raHours) : QJsonValue()},
        {QStringLiteral("dec_deg"), s.place ? QJsonValue(s.place->decDeg) : QJsonValue()},
        {QStringLiteral("place_old"), s.placeOld},
        {QStringLiteral("ha_hours"), s.haHours ? QJsonValue(hoursOfDay(*s.haHours / 24.0)) : QJsonValue()},
        {QStringLiteral("pier_side"), pierJson(s.pier)},
        {QStringLiteral("tracking"), s.tracking ? QJsonValue(*s.tracking) : QJsonValue()},
        {QStringLiteral("parked"), s.parked ? QJsonValue(*s.parked) : QJsonValue()},
        {QStringLiteral("target"), targetJson(s.target, s.targetRa, s.targetDec)},
        {QStringLiteral("limit_in_s"), orNull(s.limitSeconds)},
        {QStringLiteral("at_limit"), qstr(core::limitActionName(s.atLimit))},
        {QStringLiteral("flip_in_s"), orNull(s.flipSeconds)},
        {QStringLiteral("expected_pier_side"), pierJson(s.expectedPier)},
    };
    addOffset(o, s.offset);
    return o;
}

QString jsonOf(const Status &s)
{
    return jsonText(statusJson(s));
}

QString textOf(const Status &s, const QString &server)
{
    const QString none = QStringLiteral("なし");
    const QString unknown = QStringLiteral("不明");
    // A place the mount reported before one that could not be read.
    const QString old = s.placeOld ? QStringLiteral("（古い値）") : QString();
    QList<std::pair<const char16_t *, QString>> lines = {
        {u"望遠鏡", printable(s.device.isEmpty() ? none : s.device) + QStringLiteral("（%1）").arg(server)},
        {u"状態", telescope::stateText(s.state)},
    };
    // Without a connection only the device and the state are printed; a list full of "不明" would
    // add nothing.
    if (s.connected) {
        lines += {
            {u"赤経", s.place ? qstr(core::raText(core::radiansFromHours(s.place->raHours))) + old : unknown},
            {u"赤緯", s.place ? qstr(core::decText(s.place->decDeg * pi / 180.0)) + old : unknown},
            {u"時角", s.haHours ? hoursText(*s.haHours) + old : unknown},
            {u"ピアの側", s.pier == core::PierSide::Unknown ? unknown : telescope::pierText(s.pier)},
            {u"追尾", !s.tracking ? unknown : *s.tracking ? QStringLiteral("入") : QStringLiteral("切")},
            {u"パーク", !s.parked ? unknown : *s.parked ? QStringLiteral("はい") : QStringLiteral("いいえ")},
            {u"天体", s.target},
            {u"差", s.offset ? qstr(core::offsetText(*s.offset)) + old : unknown},
            {u"限界", s.limitSeconds ? qstr(core::limitText(s.limitSeconds)) : none},
        };
    }
    QString out;
    for (const auto &[label, value] : lines)
        out += QString::fromUtf16(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    return out;
}

// The properties each command reads, that it waits for.
QList<const char *> readBy(ScopeCommand c)
{
    switch (c) {
    case ScopeCommand::Status:
        return {"TELESCOPE_PIER_SIDE", "TELESCOPE_TRACK_STATE", "TELESCOPE_PARK"};
    case ScopeCommand::Watch:
        return {"TELESCOPE_PIER_SIDE", "TELESCOPE_TRACK_STATE", "TELESCOPE_PARK", "ON_COORD_SET", "TIME_UTC"};
    case ScopeCommand::Goto:
        return {"GEOGRAPHIC_COORD", "TIME_UTC",         "TELESCOPE_TRACK_STATE", "TELESCOPE_TRACK_MODE",
                "ON_COORD_SET",     "TELESCOPE_PARK",   "TELESCOPE_PIER_SIDE"};
    case ScopeCommand::Sync:
        return {"GEOGRAPHIC_COORD", "TIME_UTC", "ON_COORD_SET"};
    case ScopeCommand::Park:
    case ScopeCommand::Unpark:
        return {"TELESCOPE_PARK"};
    // An abort names no properties. Its readiness is decided by canAbort() in connectMount, and
    // once the mount is connected the empty list counts as complete, so no quiet time is spent
    // either.
    case ScopeCommand::Abort:
        break;
    }
    return {};
}

// Connects, and waits until the mount has defined what the command reads: for an
// abort only the abort itself, which goes out before anything else. 0, or the exit
// status with why.
int connectMount(telescope::Mount &mount, const Request &request, const Session &session, QString &why)
{
    QElapsedTimer sinceDefinition;
    // Started at once because elapsed() is undefined on a timer that was never started.
    sinceDefinition.start();
    bool failed = false;
    // The mount outlives this function, and reports on: what is connected here goes
    // with the function's own variables.
    const QObject here;
    // The handlers are in place before connectTo, so a failure reported during that call is caught
    // too.
    QObject::connect(&mount, &telescope::Mount::connectFailed, &here, [&](const QString &w) {
        failed = true;
        why = w;
    });
    QObject::connect(&mount, &telescope::Mount::propertyDefined, &here, [&] { sinceDefinition.restart(); });
    // The quiet time is counted from the connection or the latest definition, whichever came last,
    // so a slow connection does not use it up.
    QObject::connect(&mount, &telescope::Mount::connected, &here, [&] { sinceDefinition.restart(); });
    // --device takes precedence for this run; the device in the settings is used only when none
    // was given.
    const QString device = request.scopeDevice.isEmpty() ? session.settings.scopeDevice : request.scopeDevice;
    mount.setTimeouts(readyMs, stopMs, moveMs);
    mount.connectTo(request.scopeHost, request.scopePort, device);
    const QList<const char *> needed = readBy(request.scopeCommand);
    // Whether the command may start. Asked by the wait and once more after it, so a timeout and a
    // late success are told apart by the same rule.
    const auto settled = [&] {
        // Tested before isConnected(): the stop may go out as soon as the mount can take it,
        // without waiting for the connection to be complete.
        if (request.scopeCommand == ScopeCommand::Abort && mount.canAbort())
            return true;
        if (!mount.isConnected())
            return false;
        // A status without a place would say little, so it waits longer: until nothing new has
        // been defined for 2.5 s. Once the place is known, the ordinary rule below applies.
        if (request.scopeCommand == ScopeCommand::Status && !mount.placeKnown())
            return sinceDefinition.elapsed() >= firstReportMs;
        // Either nothing new for 500 ms or everything needed is there. A mount without
        // TELESCOPE_PIER_SIDE passes by the first half, a complete one by the second without
        // waiting.
        return sinceDefinition.elapsed() >= settleMs
               || std::all_of(needed.begin(), needed.end(), [&](const char *p) { return mount.hasProperty(p); });
    };
    const auto lost = [&] { return mount.state() == telescope::MountState::Lost; };
    // 15 s in all, 5 s more than the readyMs given to the mount, so that its own connectFailed and
    // reason can come first.
    runUntil([&] { return failed || lost() || settled(); }, readyMs + 5'000);
    // Judged before settled(), because a lost connection has its own explanation from the mount.
    if (lost()) {
        why = mount.whyLost();
        return unreachable;
    }
    if (!settled()) {
        // A reason from connectFailed is kept; the general text is for a wait that simply ran out.
        if (why.isEmpty())
            why = QStringLiteral("望遠鏡に接続できません");
        return unreachable;
    }
    return 0;
}

QString serverText(const Request &r)
{
    return r.scopeHost + QLatin1Char(':') + QString::number(r.scopePort);
}

// Waits for a move to end, showing on standard error how far the mount still is.
// 0 when done() came, 1 when the time ran out, `unreachable` when the connection was
// lost.
int follow(telescope::Mount &mount, const Session &session, const std::function<bool()> &done, int timeoutMs)
{
    QTimer progress;
    progress.setInterval(1000);
    // Both the object's and the mount's places are read anew each second. The separation is in
    // arcminutes and shown in degrees: 90 becomes 1.50°. With an unknown place only the state is
    // written.
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const Target t = targetNow(session);
        const std::optional<core::PointingOffset> o = mount.offsetTo(t.raHours, t.decDeg);
        write(stderr, telescope::stateText(mount.state())
                          + (o ? QStringLiteral(": 目標から %1°\n").arg(o->separationArcmin / 60.0, 0, 'f', 2)
                               : QStringLiteral("\n")));
    });
    progress.start();
    const bool ended = runUntil([&] { return done() || mount.state() == telescope::MountState::Lost; }, timeoutMs);
    // Tested before the result of the wait, since a lost connection also ends that wait and would
    // otherwise be returned as 0.
    if (mount.state() == telescope::MountState::Lost) {
        complain(mount.whyLost());
        return unreachable;
    }
    return ended ? 0 : 1;
}

// SIGINT (Ctrl+C) and SIGTERM while the mount moves: the stop goes out first, is
// said, and the program ends with 128 + the signal's number.
struct StopOnSignal {
    // The handler keeps references to this object and to the mount, so both must stay in place
    // while signals can arrive. It is created before a command is sent and lives until the caller
    // returns.
    explicit StopOnSignal(telescope::Mount &mount)
    {
        QObject::connect(&signals_, &platform::TerminationSignals::received, &signals_, [this, &mount](int n) {
            // Only the first signal acts; pressing Ctrl+C again neither sends a second stop nor
            // changes the exit status.
            if (signal != 0)
                return;
            signal = n;
            // The stop is sent inside the handler, before the waiting loop next looks at `signal`
            // and lets the command return.
            if (mount.abort())
                complain(QStringLiteral("中断しました。望遠鏡に停止を送りました"));
            else
                complain(QStringLiteral("中断しました。望遠鏡に停止を送れませんでした"));
        });
    }
    // Meaningful only after a signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    int status() const { return 128 + signal; }
    int signal = 0;
    platform::TerminationSignals signals_;
};

// Whether a goto to the object where it stands now may go, at the observation point
// and at the mount's own site once it is known (unset before connecting); a refusal is
// said.
bool gotoAllowed(const Target &t, const Session &session, const std::optional<core::Site> &site, bool force,
                 core::GotoCheck &check)
{
    // The caller's check is filled in whether or not the goto is allowed; gotoObject uses it
    // afterwards for its warnings.
    check = core::checkGoto(t.input, session.observation.haLimitMinutes, site);
    // A refusal stands even with --force, which lifts only the two tests below: a low object and
    // one behind the horizon.
    if (check.refusal != core::GotoRefusal::None) {
        complain(qstr(check.message));
        return false;
    }
    if (check.low && !force) {
        complain(qstr(check.lowMessage) + QStringLiteral("導入しません（--force で導入します）"));
        return false;
    }
    if (check.behindHorizon && !force) {
        complain(qstr(check.horizonMessage) + QStringLiteral("導入しません（--force で導入します）"));
        return false;
    }
    return true;
}

int status(telescope::Mount &mount, const Request &request, const Session &session, int connectStatus,
           const QString &why)
{
    // Taken even after a failed connection, so that --json can still print an object with the
    // target and null mount values. The reason goes to standard error and the exit status remains
    // that of the connection.
    const Status s = statusOf(mount, session);
    if (connectStatus != 0) {
        complain(why);
        if (request.json)
            output(jsonOf(s));
        return connectStatus;
    }
    return output(request.json ? jsonOf(s) : textOf(s, serverText(request)));
}

int gotoObject(telescope::Mount &mount, const Request &request, const Session &session)
{
    // Judged again where the mount stands, and sent the place at the instant of
    // sending.
    const Target t = targetNow(session);
    core::GotoCheck check;
    if (!gotoAllowed(t, session, telescope::siteOf(mount), request.force, check))
        return 1;
    // Reached with `low` or `behindHorizon` set only under --force, since gotoAllowed has
    // otherwise refused. The limit warning does not block a goto and needs no --force.
    if (check.low)
        complain(QStringLiteral("注意: ") + qstr(check.lowMessage));
    if (check.behindHorizon)
        complain(QStringLiteral("注意: ") + qstr(check.horizonMessage));
    if (check.limitWarning)
        complain(QStringLiteral("注意: ") + qstr(check.message));
    bool finished = false, reached = false;
    QString why;
    const QObject here;
    // Connected before the goto is sent, so an end reported straight away is not missed.
    QObject::connect(&mount, &telescope::Mount::gotoFinished, &here, [&](bool ok, const QString &w) {
        finished = true;
        reached = ok;
        why = w;
    });
    // In place before the command goes out: a Ctrl+C from then on stops the mount instead of
    // leaving it moving.
    StopOnSignal stop(mount);
    if (!mount.gotoPlace(t.raHours, t.decDeg, t.moon))
        return 1;
    const int st = follow(mount, session, [&] { return finished || stop.signal; }, moveWaitMs);
    // Comes before the look at `st`, because follow returns 0 when a signal ended the wait.
    if (stop.signal)
        return stop.status();
    if (st == 1) {
        // The mount gives up first; should it not have, the command line does.
        mount.abort();
        complain(QStringLiteral("導入が終わりません。望遠鏡に停止を送りました"));
        return 1;
    }
    if (st != 0)
        return st;
    // The move may have taken minutes, so arrival is measured against where the object is now, not
    // against the coordinates sent.
    const Target now = targetNow(session);
    const std::optional<core::PointingOffset> o = mount.offsetTo(now.raHours, now.decDeg);
    if (!reached && !why.isEmpty())
        complain(why);
    // The mount's word is not enough: its place must also be known and lie within arrivedArcmin of
    // the object.
    const bool arrived = reached && o && o->separationArcmin <= core::arrivedArcmin;
    const int written = output((arrived ? QStringLiteral("導入しました: ") : QStringLiteral("目標に届きません: "))
                               + (o ? qstr(core::offsetText(*o)) : QStringLiteral("位置不明")) + QLatin1Char('\n'));
    // A failure to write the result takes precedence; otherwise 0 for an arrival and 1 for a goto
    // that fell short.
    return written != 0 ? written : arrived ? 0 : 1;
}

int syncObject(telescope::Mount &mount, const Request &request, const Session &session)
{
    const Target t = targetNow(session);
    // Which object the mount is synced on is said, whatever happens: a sync on the
    // wrong one ruins the alignment.
    const QString name = objectName(session);
    const QString place = qstr(t.result.raPlaceText) + QLatin1Char(' ') + qstr(t.result.decPlaceText);
    // An object without a name is shown by its coordinates alone, so the messages below still say
    // what the sync refers to.
    const QString target = (name.isEmpty() ? QString() : name + QLatin1Char(' ')) + QStringLiteral("（%1）").arg(place);
    const core::GotoCheck check = core::checkSync(core::gotoFacts(t.input, telescope::siteOf(mount)));
    if (check.refusal != core::GotoRefusal::None) {
        complain(target + QStringLiteral(": ") + qstr(check.message));
        return 1;
    }
    // Measured before the sync, which makes this difference disappear; it is both the figure
    // tested for size and the one reported at the end.
    const std::optional<core::PointingOffset> erased = mount.offsetTo(t.raHours, t.decDeg);
    // Not lifted by --force: without a place there is no difference to judge or to report.
    if (!erased) {
        complain(QStringLiteral("望遠鏡の位置がわからないので同期しません"));
        return 1;
    }
    if (core::syncTooFar(*erased) && !request.force) {
        complain(target + QStringLiteral(": ") + qstr(core::syncTooFarText(*erased))
                 + QStringLiteral("同期しません（--force で同期します）"));
        return 1;
    }
    if (!mount.sync(t.raHours, t.decDeg))
        return 1;
    // A sync is confirmed by what the mount shows: for up to 5 s its place is compared with the
    // object's, recalculated at each poll. A lost connection ends the wait early.
    runUntil(
        [&] {
            const Target n = targetNow(session);
            const auto o = mount.offsetTo(n.raHours, n.decDeg);
            return (o && o->separationArcmin <= core::arrivedArcmin) || mount.state() == telescope::MountState::Lost;
        },
        stopMs);
    // The wait ends on a loss too, so this is told apart before the place is judged.
    if (mount.state() == telescope::MountState::Lost) {
        complain(mount.whyLost());
        return unreachable;
    }
    // Measured again because runUntil's result is not used: the last comparison decides, whichever
    // way the wait ended.
    const Target n = targetNow(session);
    const std::optional<core::PointingOffset> o = mount.offsetTo(n.raHours, n.decDeg);
    if (!o || o->separationArcmin > core::arrivedArcmin) {
        complain(QStringLiteral("望遠鏡が同期した位置を示しません"));
        return 1;
    }
    if (request.json) {
        // Reports the coordinates that were sent and the offset the sync removed, not the small
        // one left over from the check just made.
        QJsonObject j{{QStringLiteral("target"), targetJson(name, t.raHours, t.decDeg)}};
        addOffset(j, erased);
        return output(jsonText(j));
    }
    return output(QStringLiteral("同期しました。消えた差: ") + qstr(core::offsetText(*erased))
                  + QStringLiteral("\n天体: %1\n").arg(target));
}

int abortMount(telescope::Mount &mount, const Session &session)
{
    bool answered = false, stopped = false;
    const QObject here;
    // Connected before abort() so that an immediate answer is not lost. The answer says whether
    // the mount accepted the stop, not yet that it stands still.
    QObject::connect(&mount, &telescope::Mount::abortAnswered, &here, [&](bool s) {
        answered = true;
        stopped = s;
    });
    if (!mount.abort())
        return 1;
    // "停止しました" only once the mount has said so.
    const bool lost = !runUntil([&] { return answered || mount.state() == telescope::MountState::Lost; }, stopMs)
                      || mount.state() == telescope::MountState::Lost;
    // Silence is reported as not knowing, never as stopped. After 5 s without an answer the exit
    // status is 1; with the connection gone it is 3 and the mount's reason is added.
    if (!answered) {
        complain(QStringLiteral("望遠鏡に停止を送りましたが、%1 秒待っても返事がありません。止まったかどうかわかりません")
                     .arg(stopMs / 1000));
        if (lost && mount.state() == telescope::MountState::Lost)
            complain(mount.whyLost());
        return mount.state() == telescope::MountState::Lost ? unreachable : 1;
    }
    if (!stopped) {
        complain(QStringLiteral("望遠鏡が停止できないと答えました"));
        return 1;
    }
    // After an accepted stop the mount may still be slowing down, so the state is given another 5
    // s to leave Slewing. On a lost connection follow has already said why, so only the timeout
    // gets a message here.
    const int st = follow(mount, session, [&] { return mount.state() != telescope::MountState::Slewing; }, stopMs);
    if (st == 1)
        complain(QStringLiteral("望遠鏡が止まりません"));
    if (st != 0)
        return st;
    return output(mount.isConnected() ? QStringLiteral("停止しました: %1\n").arg(telescope::stateText(mount.state()))
                                      : QStringLiteral("停止しました\n"));
}

int parkMount(telescope::Mount &mount, const Session &session)
{
    // Set up before park() for the same reason as in a goto: an interruption during the move must
    // send a stop.
    StopOnSignal stop(mount);
    if (!mount.park())
        return 1;
    const int st = follow(
        mount, session, [&] { return mount.state() == telescope::MountState::Parked || stop.signal; }, moveMs);
    // A signal also makes follow return 0, so without this test an interrupted park would be
    // announced as done.
    if (stop.signal)
        return stop.status();
    if (st == 1) {
        // A park that has not ended after 300 s is stopped rather than left running unattended;
        // `st` is 1 and becomes the exit status below.
        mount.abort();
        complain(QStringLiteral("パークが終わりません。望遠鏡に停止を送りました"));
    }
    if (st != 0)
        return st;
    return output(QStringLiteral("パークしました\n"));
}

int unparkMount(telescope::Mount &mount, const Session &session)
{
    bool finished = false, done = false;
    QString said;
    const QObject here;
    // `finished` ends the wait and `done` holds the verdict; they are separate so that a refused
    // unpark ends at once instead of waiting for the timeout.
    QObject::connect(&mount, &telescope::Mount::commandFinished, &here, [&](const QString &text, bool ok) {
        finished = true;
        done = ok;
        said = text;
    });
    if (!mount.unpark())
        return 1;
    const int st = follow(mount, session, [&] { return finished; }, moveMs);
    // Unlike a park, an unpark that times out is only reported; no stop is sent.
    if (st == 1)
        complain(QStringLiteral("パーク解除が終わりません"));
    if (st != 0)
        return st;
    if (!done) {
        // The mount's own text is used either way: on standard error with status 1 for a failure,
        // on the output for a success.
        complain(said);
        return 1;
    }
    return output(said + QLatin1Char('\n'));
}

// A test may shorten a flip's waits (its check and the time between tries, in ms,
// "2000,4000"): RYX_TEST_FLIP_WAITS, for the tests alone and never documented for use.
std::optional<core::LimitRun::Timing> testFlipWaits()
{
    const QStringList parts = platform::testSetting("RYX_TEST_FLIP_WAITS").split(QLatin1Char(','));
    bool okCheck = false, okRetry = false;
    core::LimitRun::Timing t;
    // An empty setting splits into one part, so it ends here and the watch keeps its own timing.
    if (parts.size() != 2)
        return std::nullopt;
    t.checkMs = parts[0].toInt(&okCheck);
    t.retryMs = parts[1].toInt(&okRetry);
    // "2000,4000" gives a check of 2000 ms and a retry of 4000 ms. "50,4000" is refused for a
    // check under 100 ms, "4000,2000" for a retry shorter than the check, and text that is not a
    // number for its failed conversion.
    if (!okCheck || !okRetry || t.checkMs < 100 || t.retryMs < t.checkMs)
        return std::nullopt;
    return t;
}

// --watch: the mount followed until a signal, a line for each change of its state and
// one a minute, acting at the limit as --flip or --stop-at-limit says. 0 on SIGINT or
// SIGTERM, `unreachable` as soon as the connection is lost.
int watchMount(telescope::Mount &mount, const Request &request, const Session &session)
{
    telescope::LimitWatch watch(mount);
    // The action comes from the command line, not from the session's atLimit; a plain --watch
    // therefore keeps the Request's default whatever the settings say.
    watch.setLimit(session.observation.haLimitMinutes, request.watchAction);
    if (const std::optional<core::LimitRun::Timing> t = testFlipWaits())
        watch.setTiming(*t);
    // Writes one line for one event. With a text it reports that message; with an empty one it
    // reports the current status. The status is read when the line is written, so it includes the
    // change that caused it.
    const auto line = [&](const QString &event, const QString &text, bool alarm) {
        const Status s = statusOf(mount, session);
        const platform::LocalReading now = platform::localNow();
        if (request.json) {
            QJsonObject o = statusJson(s);
            o.insert(QStringLiteral("time"), isoLocal(now));
            o.insert(QStringLiteral("event"), event);
            // insert replaces the keys statusJson has already set from the settings: here the
            // action and the time to it are those of this watch.
            o.insert(QStringLiteral("at_limit"), qstr(core::limitActionName(request.watchAction)));
            o.insert(QStringLiteral("flip_in_s"),
                     request.watchAction == core::LimitAction::Flip ? orNull(watch.secondsToAction()) : QJsonValue());
            o.insert(QStringLiteral("limit_action"), watch.text());
            // `text` and `alarm` exist only on action and message events, so a reader must not
            // expect them on state and minute lines.
            if (!text.isEmpty()) {
                o.insert(QStringLiteral("text"), text);
                o.insert(QStringLiteral("alarm"), alarm);
            }
            output(jsonText(o));
            return;
        }
        QStringList parts{QString::asprintf("%02d:%02d:%02d", now.hour, now.minute, now.second)};
        if (!text.isEmpty()) {
            parts << (alarm ? QStringLiteral("【警告】") + text : text);
        } else {
            parts << telescope::stateText(s.state);
            if (s.pier != core::PierSide::Unknown)
                parts << QStringLiteral("ピア ") + telescope::pierText(s.pier);
            if (s.haHours)
                parts << QStringLiteral("時角 ") + hoursText(*s.haHours);
            if (s.limitSeconds)
                parts << qstr(core::limitText(s.limitSeconds));
            if (const QString t = watch.text(); !t.isEmpty())
                parts << t;
        }
        output(parts.join(QStringLiteral("  ")) + QLatin1Char('\n'));
    };
    // The watch's actions and its messages differ only in the event name. Both are connected
    // before the first look, which may already produce them.
    QObject::connect(&watch, &telescope::LimitWatch::acted, &watch,
                     [&](const QString &text, bool alarm) { line(QStringLiteral("action"), text, alarm); });
    QObject::connect(&watch, &telescope::LimitWatch::said, &watch,
                     [&](const QString &text, bool alarm) { line(QStringLiteral("message"), text, alarm); });

    QEventLoop loop;
    int signal = 0;
    platform::TerminationSignals signals_;
    // Only ends the loop. No stop is sent here, unlike in StopOnSignal: ending a watch leaves the
    // mount to go on as it was.
    QObject::connect(&signals_, &platform::TerminationSignals::received, &loop, [&](int n) {
        signal = n;
        loop.quit();
    });
    // Ends the loop at the moment of the loss instead of at the next tick.
    QObject::connect(&mount, &telescope::Mount::stateChanged, &loop, [&](telescope::MountState st) {
        if (st == telescope::MountState::Lost)
            loop.quit();
    });
    // What a change of state is: the mount's state and side, tracking, parking, and
    // how the action at the limit goes.
    QString shown;
    // No real minute is negative, and `shown` starts empty while the state text contains slashes,
    // so the first look prints a line in any case.
    qint64 minuteShown = -1;
    const auto look = [&] {
        if (mount.state() == telescope::MountState::Lost)
            return;
        const platform::LocalReading now = platform::localNow();
        // Must run before the state text is put together: it is what advances the action at the
        // limit, and the phase it leaves is part of that text.
        watch.look(core::inputAt(session.input, now.utcMs), QString::asprintf("%02d:%02d", now.hour, now.minute));
        const std::optional<bool> tracking = mount.tracking();
        // A key for comparison only, never printed. Whatever belongs in it triggers a new line
        // when it changes; values that drift constantly, such as the hour angle, would print one
        // every second.
        const QString state = telescope::stateName(mount.state()) + QLatin1Char('/') + telescope::pierName(mount.pierSide())
                              + QLatin1Char('/') + (tracking ? QString::number(*tracking) : QString())
                              + QLatin1Char('/') + QString::number(mount.parked())
                              + QLatin1Char('/') + QString::number(static_cast<int>(watch.run().phase()));
        // Whole minutes since the epoch: 119'999 ms is minute 1 and 120'000 ms is minute 2, so the
        // line comes at the turn of the clock minute, not 60 s after the last line.
        const qint64 minute = now.utcMs / 60'000;
        // A change of state also records the minute, so it stands in for that minute's regular
        // line.
        if (state != shown)
            line(QStringLiteral("state"), QString(), false);
        else if (minute != minuteShown)
            line(QStringLiteral("minute"), QString(), false);
        else
            return;
        shown = state;
        minuteShown = minute;
    };
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &loop, look);
    // Queued, so the look runs after the mount has finished the code that emitted the signal; the
    // watch may act on the mount, which should not happen in the middle of its own state change.
    QObject::connect(&mount, &telescope::Mount::stateChanged, &loop, look, Qt::QueuedConnection);
    tick.start();
    // Gives the first line at once instead of after the first second.
    look();
    // A quit() before exec() has no effect, so a connection lost by now would leave the loop
    // waiting for a signal.
    if (mount.state() != telescope::MountState::Lost)
        loop.exec();
    // The loop ends by a signal or by a loss; no signal recorded means the connection went.
    if (signal == 0) {
        complain(mount.whyLost());
        return unreachable;
    }
    using Phase = core::LimitRun::Phase;
    // Leaving does not recall a goto already sent for a flip, so the user is told that its outcome
    // will not be checked. The exit status stays 0.
    if (watch.run().phase() == Phase::Flipping || watch.run().phase() == Phase::Retrying)
        complain(QStringLiteral("子午線反転の途中で終わります。送った導入は望遠鏡に任せ、反転したかどうかは確かめません"));
    return 0;
}

} // namespace

// A look ahead at the raw arguments, before any parser runs. "--scope=pi" is cut at the "=" and
// matches, and a single dash counts because the parser below accepts it. After "--" everything is
// a file name, so the search stops there.
bool isScopeRequest(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("--scope") || name == QLatin1String("-scope"))
            return true;
    }
    return false;
}

Request parseScopeArguments(const QStringList &args)
{
    QCommandLineParser parser;
    // Makes "-scope" mean the same as "--scope" instead of a row of one-letter options;
    // isScopeRequest relies on this.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption scope(QStringLiteral("scope"), QString(), QStringLiteral("server"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("name"));
    const QCommandLineOption object(QStringLiteral("object"), QString(), QStringLiteral("name"));
    const QCommandLineOption status(QStringLiteral("status"));
    const QCommandLineOption gotoOption(QStringLiteral("goto"));
    const QCommandLineOption sync(QStringLiteral("sync"));
    const QCommandLineOption abort(QStringLiteral("abort"));
    const QCommandLineOption park(QStringLiteral("park"));
    const QCommandLineOption unpark(QStringLiteral("unpark"));
    const QCommandLineOption horizon(QStringLiteral("horizon"), QString(), QStringLiteral("file"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption j2000(QStringLiteral("j2000"));
    const QCommandLineOption refraction(QStringLiteral("refraction"));
    const QCommandLineOption sendSite(QStringLiteral("send-site"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption watch(QStringLiteral("watch"));
    const QCommandLineOption flip(QStringLiteral("flip"));
    const QCommandLineOption stopAtLimit(QStringLiteral("stop-at-limit"));
    parser.addOptions({help, scope, device, object, status, gotoOption, sync, abort, park, unpark, horizon, json, j2000,
                       refraction, sendSite, force, watch, flip, stopAtLimit});
    // The parser skips the first entry as the program's name, so one is put in front. parse() only
    // reports failure, where process() would end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("ryx")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return scopeUsageError(QStringLiteral("不明なオプションです: %1").arg(unknown.join(QLatin1String(", "))));
        return scopeUsageError(QStringLiteral("--scope, --device, --object, --horizon の後に値がありません"));
    }
    // Help wins over the checks below, so it works without a server or a command, but an unknown
    // option is still reported first.
    if (parser.isSet(help)) {
        Request r;
        r.action = Action::Help;
        return r;
    }
    Request r;
    r.action = Action::Scope;
    if (const QString why = parseServer(parser.value(scope), r.scopeHost, r.scopePort); !why.isEmpty())
        return scopeUsageError(why);
    const QList<std::pair<const QCommandLineOption *, ScopeCommand>> commands = {
        {&status, ScopeCommand::Status}, {&gotoOption, ScopeCommand::Goto}, {&sync, ScopeCommand::Sync},
        {&abort, ScopeCommand::Abort},   {&park, ScopeCommand::Park},         {&unpark, ScopeCommand::Unpark},
        {&watch, ScopeCommand::Watch}};
    // Counted over the whole list: with two commands given, scopeCommand would simply hold the
    // later one in the list, so anything but one is refused. This must come before the checks
    // below, which rely on scopeCommand.
    int given = 0;
    for (const auto &[option, command] : commands)
        if (parser.isSet(*option)) {
            ++given;
            r.scopeCommand = command;
        }
    if (given != 1)
        return scopeUsageError(
            QStringLiteral("--scope には --status, --goto, --sync, --abort, --park, --unpark, --watch のどれか一つを指定します"));
    if (parser.isSet(flip) || parser.isSet(stopAtLimit)) {
        if (r.scopeCommand != ScopeCommand::Watch)
            return scopeUsageError(QStringLiteral("--flip と --stop-at-limit は --watch と使います"));
        if (parser.isSet(flip) && parser.isSet(stopAtLimit))
            return scopeUsageError(QStringLiteral("--flip と --stop-at-limit はどちらか一つです"));
        r.watchAction = parser.isSet(flip) ? core::LimitAction::Flip : core::LimitAction::Stop;
    }
    // Tested with isSet so that an empty name is an error; passed on empty, it would make
    // connectMount fall back to the device in the settings without a word.
    if (parser.isSet(device)) {
        r.scopeDevice = parser.value(device).trimmed();
        if (r.scopeDevice.isEmpty())
            return scopeUsageError(QStringLiteral("--device の後に望遠鏡の名前がありません"));
    }
    const bool takesObject = takesAnObject(r.scopeCommand);
    const QStringList files = parser.positionalArguments();
    // One file for commands that take an object, none for the others.
    if (files.size() > (takesObject ? 1 : 0))
        return scopeUsageError(takesObject ? QStringLiteral("指定できるファイルは一つだけです")
                                           : QStringLiteral("--abort, --park, --unpark には天体を指定できません"));
    r.file = files.value(0);
    if (parser.isSet(object)) {
        // Kept as typed; only the test for an empty name trims it. A file and --object exclude
        // each other, as both name the object.
        r.objectName = parser.value(object);
        if (!takesObject || !r.file.isEmpty())
            return scopeUsageError(QStringLiteral("--object は --status, --goto, --sync, --watch と、ファイルの代わりに使います"));
        if (r.objectName.trimmed().isEmpty())
            return scopeUsageError(QStringLiteral("--object の後に天体の名前がありません"));
    }
    if ((parser.isSet(j2000) || parser.isSet(refraction)) && !takesObject)
        return scopeUsageError(QStringLiteral("--j2000 と --refraction は --status, --goto, --sync, --watch と使います"));
    if (parser.isSet(horizon)) {
        // A flip is a goto, judged as one.
        if (r.scopeCommand != ScopeCommand::Goto && r.scopeCommand != ScopeCommand::Watch)
            return scopeUsageError(QStringLiteral("--horizon は --goto, --watch と使います"));
        r.horizonFile = parser.value(horizon);
        if (r.horizonFile.trimmed().isEmpty())
            return scopeUsageError(QStringLiteral("--horizon の後に地平線ファイルがありません"));
    }
    r.json = parser.isSet(json);
    if (r.json && r.scopeCommand != ScopeCommand::Status && r.scopeCommand != ScopeCommand::Sync
        && r.scopeCommand != ScopeCommand::Watch)
        return scopeUsageError(QStringLiteral("--json は --status, --sync, --watch と使います"));
    // The two commands that send the object's place to the mount. A sync belongs here although
    // nothing slews; scope uses the same grouping for sending the site.
    const bool moves = r.scopeCommand == ScopeCommand::Goto || r.scopeCommand == ScopeCommand::Sync;
    r.sendSite = parser.isSet(sendSite);
    r.force = parser.isSet(force);
    if ((r.sendSite || r.force) && !moves)
        return scopeUsageError(QStringLiteral("--send-site と --force は --goto, --sync と使います"));
    r.j2000 = parser.isSet(j2000);
    r.refraction = parser.isSet(refraction);
    return r;
}

int scope(const Request &request)
{
    // Declared before the mount because a handler connected to it refers to the session;
    // destruction runs in reverse, so the session outlives the mount.
    Session session;
    const bool takesObject = takesAnObject(request.scopeCommand);
    if (takesObject) {
        if (const int st = openSession(request, session))
            return st;
    } else {
        // Abort, park and unpark need no object, so no session is opened for them and a problem
        // with an object cannot hold up a stop.
        session.settings = storage::readSettings(storage::settingsFilePath(platform::programDir(), false));
    }
    // Entries that could not be used are reported, but the command goes on.
    for (const storage::SettingsRecord::BadEntry &b : session.settings.scopeBad)
        complain(storage::badEntryText(session.settings, b));

    telescope::Mount mount;
    // The point and the time go to the mount only with what depends on them: a goto
    // and a sync. A look at the status leaves the mount as it is, and a site the mount
    // keeps is only overwritten with --send-site.
    const bool moves = request.scopeCommand == ScopeCommand::Goto || request.scopeCommand == ScopeCommand::Sync;
    // The setting comes first: with scopeSendSite off nothing is sent, even with --send-site. With
    // it on, --send-site overwrites the mount's site, and without the option Ask leads to the
    // siteDiffers message below.
    mount.setSiteSending(!moves || !session.settings.scopeSendSite ? telescope::SiteSending::Never
                         : request.sendSite                         ? telescope::SiteSending::Always
                                                                    : telescope::SiteSending::Ask);
    // The offset from UTC is in seconds and is passed in hours: 32'400 becomes 9.
    mount.setObservationPoint(session.input.site.longitudeDeg, session.input.site.latitudeDeg,
                              platform::localNow().utcOffsetEast / 3600.0);
    // Connected before connectMount so that what the mount says while connecting is shown as well.
    QObject::connect(&mount, &telescope::Mount::message, [](const QString &m) { complain(m); });
    QObject::connect(&mount, &telescope::Mount::siteDiffers, [&session](const telescope::MountSite &site) {
        complain(QStringLiteral("望遠鏡の地点（経度 %1°、緯度 %2°）は観測地点（経度 %3°、緯度 %4°）と違います。"
                                "望遠鏡の地点はそのままにします（観測地点を送るには --send-site）")
                     .arg(core::siteOfMount(site.longitude, site.latitude).longitudeDeg, 0, 'f', 4)
                     .arg(site.latitude, 0, 'f', 4)
                     .arg(session.input.site.longitudeDeg, 0, 'f', 4)
                     .arg(session.input.site.latitudeDeg, 0, 'f', 4));
    });

    // A goto that will be refused is refused before anything reaches the mount, its
    // site and time included; it is judged again where the mount stands, and at the
    // instant of sending.
    if (core::GotoCheck check;
        request.scopeCommand == ScopeCommand::Goto && !gotoAllowed(targetNow(session), session, {}, request.force, check))
        return 1;
    QString why;
    const int connected = connectMount(mount, request, session, why);
    // Status handles a failed connection itself, since with --json it still prints an object; the
    // other commands end just below.
    if (request.scopeCommand == ScopeCommand::Status)
        return status(mount, request, session, connected, why);
    if (connected != 0) {
        complain(why);
        return connected;
    }
    // A site sent is judged by once the mount shows it; one that keeps its own after a
    // while is judged at both.
    if (moves && request.sendSite && session.settings.scopeSendSite)
        runUntil(
            [&] {
                const std::optional<telescope::MountSite> site = mount.site();
                return !mount.isConnected()
                       || (site
                           && !core::siteDiffers(site->longitude, site->latitude, session.input.site.longitudeDeg,
                                                 session.input.site.latitudeDeg));
            },
            siteShownMs);
    // From here on the mount's own words are part of the progress.
    QObject::connect(&mount, &telescope::Mount::deviceMessage,
                     [](const QString &m) { write(stderr, printable(m) + QLatin1Char('\n')); });
    switch (request.scopeCommand) {
    // Has returned above; listed so that the switch names every command.
    case ScopeCommand::Status:
        break;
    case ScopeCommand::Goto:
        return gotoObject(mount, request, session);
    case ScopeCommand::Sync:
        return syncObject(mount, request, session);
    case ScopeCommand::Abort:
        return abortMount(mount, session);
    case ScopeCommand::Park:
        return parkMount(mount, session);
    case ScopeCommand::Unpark:
        return unparkMount(mount, session);
    case ScopeCommand::Watch:
        return watchMount(mount, request, session);
    }
    return 2;
}

} // namespace cli
