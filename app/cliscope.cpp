// --scope: the mount on an INDI server, read and driven from the command line.
#include <cmath>
#include <functional>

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
#include "core/pointing.h"
#include "core/timevalue.h"
#include "platform/paths.h"
#include "telescope/mount.h"

namespace cli {

namespace {

constexpr int defaultPort = 7624;
// Exit status when the server or its mount cannot be reached, or the connection is
// lost.
constexpr int unreachable = 3;
// How long the mount may take: to appear on the server, to finish a goto or a park,
// to stop, and to show a sync.
constexpr int readyMs = 10'000;
constexpr int moveMs = 300'000;
constexpr int stopMs = 5'000;
// The definitions a server sends on connecting come in one burst: the mount's report
// is complete once it has been quiet this long (or after settleMaxMs).
constexpr int quietMs = 300;
constexpr int settleMaxMs = 3'000;
// A goto has arrived within this of its target.
constexpr double arrivedArcmin = 1.0;

using core::pi;

Request scopeUsageError(const QString &message)
{
    Request r;
    r.action = Action::UsageError;
    r.error = message;
    return r;
}

// "HOST", "HOST:PORT", "[v6 address]:PORT".
bool parseServer(const QString &text, QString &host, int &port)
{
    static const QRegularExpression form(QStringLiteral(R"(^(?:\[([^\]]+)\]|([^:\s]+))(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    port = defaultPort;
    if (!m.captured(3).isEmpty()) {
        port = m.captured(3).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

// Runs the event loop until done() holds or the time is up; done() then.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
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
    return done();
}

// The object where it stands now: the calculation at this instant.
struct Target {
    core::ObservationInput input;
    core::ObservationResult result;
    double raHours = 0.0;
    double decDeg = 0.0;
    double lstHours = 0.0;
};

Target targetNow(const Session &session)
{
    Target t;
    t.input = core::inputAt(session.input, QDateTime::currentMSecsSinceEpoch());
    t.result = core::observe(t.input);
    t.raHours = t.result.place.ra * 12.0 / pi;
    t.decDeg = t.result.place.dec * 180.0 / pi;
    t.lstHours = hoursOfDay(t.result.hourAngle.lstValue);
    return t;
}

QString objectName(const Session &s)
{
    return printable(s.objectLabel.isEmpty() ? qstr(s.observation.object.memo) : s.objectLabel);
}

// Hours as the result labels show them, "hh'h' nn'm' ss's'", within one day.
QString hoursText(double hours)
{
    return qstr(core::formatHms(hours / 24.0));
}

// What --status shows.
struct Status {
    bool connected = false;
    QString device;
    telescope::MountState state = telescope::MountState::Disconnected;
    std::optional<telescope::MountPlace> place;
    std::optional<double> haHours;
    core::PierSide pier = core::PierSide::Unknown;
    std::optional<bool> tracking;
    bool parked = false;
    QString target;
    double targetRa = 0.0, targetDec = 0.0;
    std::optional<core::PointingOffset> offset;
    std::optional<double> limitSeconds;
};

Status statusOf(const telescope::Mount &mount, const Session &session)
{
    Status s;
    s.connected = mount.isConnected();
    s.device = mount.device();
    s.state = mount.state();
    const Target t = targetNow(session);
    s.target = objectName(session);
    s.targetRa = t.raHours;
    s.targetDec = t.decDeg;
    if (!s.connected)
        return s;
    s.place = mount.place();
    s.haHours = mount.hourAngleHours(t.lstHours);
    s.pier = mount.pierSide();
    s.tracking = mount.tracking();
    s.parked = mount.parked();
    s.offset = mount.offsetTo(t.raHours, t.decDeg);
    s.limitSeconds = mount.secondsToLimit(t.lstHours, session.observation.haLimitMinutes, core::siderealRate(t.input.options.lst0FromDate));
    return s;
}

QJsonValue orNull(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

QString jsonOf(const Status &s)
{
    const auto offset = [&s](double core::PointingOffset::*field) {
        return s.offset ? QJsonValue((*s.offset).*field) : QJsonValue();
    };
    const QJsonObject o{
        {QStringLiteral("connected"), s.connected},
        {QStringLiteral("device"), s.device.isEmpty() ? QJsonValue() : QJsonValue(s.device)},
        {QStringLiteral("state"), telescope::stateName(s.state)},
        {QStringLiteral("ra_hours"), s.place ? QJsonValue(s.place->raHours) : QJsonValue()},
        {QStringLiteral("dec_deg"), s.place ? QJsonValue(s.place->decDeg) : QJsonValue()},
        {QStringLiteral("ha_hours"), s.haHours ? QJsonValue(hoursOfDay(*s.haHours / 24.0)) : QJsonValue()},
        {QStringLiteral("pier_side"), s.pier == core::PierSide::Unknown ? QJsonValue() : QJsonValue(telescope::pierName(s.pier))},
        {QStringLiteral("tracking"), s.tracking ? QJsonValue(*s.tracking) : QJsonValue()},
        {QStringLiteral("parked"), s.parked},
        {QStringLiteral("target"), QJsonObject{{QStringLiteral("name"), s.target},
                                               {QStringLiteral("ra_hours"), s.targetRa},
                                               {QStringLiteral("dec_deg"), s.targetDec}}},
        {QStringLiteral("offset_ha_s"), offset(&core::PointingOffset::haSeconds)},
        {QStringLiteral("offset_dec_arcmin"), offset(&core::PointingOffset::decArcmin)},
        {QStringLiteral("separation_arcmin"), offset(&core::PointingOffset::separationArcmin)},
        {QStringLiteral("limit_in_s"), orNull(s.limitSeconds)},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString textOf(const Status &s, const QString &server)
{
    const QString none = QStringLiteral("なし");
    const QString unknown = QStringLiteral("不明");
    QList<std::pair<const char16_t *, QString>> lines = {
        {u"望遠鏡", printable(s.device.isEmpty() ? none : s.device) + QStringLiteral("（%1）").arg(server)},
        {u"状態", telescope::stateText(s.state)},
    };
    if (s.connected) {
        lines += {
            {u"赤経", s.place ? qstr(core::raText(s.place->raHours * pi / 12.0)) : unknown},
            {u"赤緯", s.place ? qstr(core::decText(s.place->decDeg * pi / 180.0)) : unknown},
            {u"時角", s.haHours ? hoursText(*s.haHours) : unknown},
            {u"ピアの側", s.pier == core::PierSide::Unknown ? unknown : telescope::pierText(s.pier)},
            {u"追尾", !s.tracking ? unknown : *s.tracking ? QStringLiteral("入") : QStringLiteral("切")},
            {u"パーク", s.parked ? QStringLiteral("はい") : QStringLiteral("いいえ")},
            {u"天体", s.target},
            {u"差", s.offset ? qstr(core::offsetText(*s.offset)) : unknown},
            {u"限界", s.limitSeconds ? qstr(core::limitText(s.limitSeconds)) : none},
        };
    }
    QString out;
    for (const auto &[label, value] : lines)
        out += QString::fromUtf16(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    return out;
}

// Connects and waits for the mount's report to be complete. 0, or the exit status.
int connectMount(telescope::Mount &mount, const Request &request, const Session &session, QString &why)
{
    QElapsedTimer sinceChange;
    sinceChange.start();
    bool failed = false;
    // The mount outlives this function, and reports on: what is connected here goes
    // with the function's own variables.
    const QObject here;
    QObject::connect(&mount, &telescope::Mount::connectFailed, &here, [&](const QString &w) {
        failed = true;
        why = w;
    });
    QObject::connect(&mount, &telescope::Mount::placeChanged, &here, [&] { sinceChange.restart(); });
    QObject::connect(&mount, &telescope::Mount::devicesChanged, &here, [&] { sinceChange.restart(); });
    const QString device = request.scopeDevice.isEmpty() ? session.settings.scopeDevice : request.scopeDevice;
    mount.setTimeouts(readyMs, stopMs);
    mount.connectTo(request.scopeHost, request.scopePort, device);
    runUntil([&] { return failed || mount.isConnected(); }, readyMs + 5'000);
    if (!mount.isConnected()) {
        if (why.isEmpty())
            why = QStringLiteral("望遠鏡に接続できません");
        return unreachable;
    }
    QElapsedTimer settling;
    settling.start();
    runUntil([&] { return sinceChange.elapsed() >= quietMs || settling.elapsed() >= settleMaxMs || !mount.isConnected(); },
             settleMaxMs + 1'000);
    if (!mount.isConnected()) {
        why = telescope::lostText();
        return unreachable;
    }
    return 0;
}

QString serverText(const Request &r)
{
    return (r.scopeHost.contains(QLatin1Char(':')) ? QLatin1Char('[') + r.scopeHost + QLatin1Char(']') : r.scopeHost)
           + QLatin1Char(':') + QString::number(r.scopePort);
}

// Waits for a move to end, showing on standard error how far the mount still is.
// 0 when done() came, 1 when the time ran out, `unreachable` when the connection was
// lost.
int follow(telescope::Mount &mount, const Session &session, const std::function<bool()> &done, int timeoutMs)
{
    QTimer progress;
    progress.setInterval(1000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const Target t = targetNow(session);
        const std::optional<core::PointingOffset> o = mount.offsetTo(t.raHours, t.decDeg);
        write(stderr, telescope::stateText(mount.state())
                          + (o ? QStringLiteral(": 目標から %1°\n").arg(o->separationArcmin / 60.0, 0, 'f', 2)
                               : QStringLiteral("\n")));
    });
    progress.start();
    const bool ended = runUntil([&] { return done() || mount.state() == telescope::MountState::Lost; }, timeoutMs);
    if (mount.state() == telescope::MountState::Lost) {
        complain(telescope::lostText());
        return unreachable;
    }
    return ended ? 0 : 1;
}

// Whether a goto to the object where it stands at t may go; a refusal is said.
bool gotoAllowed(const Target &t, const Session &session, core::GotoCheck &check)
{
    check = core::checkGoto(t.input, t.result, session.observation.haLimitMinutes);
    if (check.refusal == core::GotoRefusal::None)
        return true;
    complain(qstr(check.message));
    return false;
}

int status(telescope::Mount &mount, const Request &request, const Session &session, int connectStatus,
           const QString &why)
{
    const Status s = statusOf(mount, session);
    if (connectStatus != 0) {
        complain(why);
        if (request.json)
            output(jsonOf(s));
        return connectStatus;
    }
    return output(request.json ? jsonOf(s) : textOf(s, serverText(request)));
}

int gotoObject(telescope::Mount &mount, const Session &session)
{
    // The place at the instant of sending, checked there.
    const Target t = targetNow(session);
    core::GotoCheck check;
    if (!gotoAllowed(t, session, check))
        return 1;
    if (check.limitWarning)
        complain(QStringLiteral("注意: ") + qstr(check.message));
    const bool moon = t.input.target.is(core::Body::Moon);
    bool finished = false, reached = false;
    QString why;
    const QObject here;
    QObject::connect(&mount, &telescope::Mount::gotoFinished, &here, [&](bool ok, const QString &w) {
        finished = true;
        reached = ok;
        why = w;
    });
    if (!mount.gotoPlace(t.raHours, t.decDeg, moon))
        return 1;
    if (const int st = follow(mount, session, [&] { return finished; }, moveMs))
        return st == 1 ? (complain(QStringLiteral("導入が終わりません")), 1) : st;
    const Target now = targetNow(session);
    const std::optional<core::PointingOffset> o = mount.offsetTo(now.raHours, now.decDeg);
    if (!reached && !why.isEmpty())
        complain(why);
    const bool arrived = o && o->separationArcmin <= arrivedArcmin;
    const int written = output((arrived ? QStringLiteral("導入しました: ") : QStringLiteral("目標に届きません: "))
                               + (o ? qstr(core::offsetText(*o)) : QStringLiteral("位置不明")) + QLatin1Char('\n'));
    return written != 0 ? written : arrived ? 0 : 1;
}

int syncObject(telescope::Mount &mount, const Session &session)
{
    const Target t = targetNow(session);
    const std::optional<core::PointingOffset> erased = mount.offsetTo(t.raHours, t.decDeg);
    if (!mount.sync(t.raHours, t.decDeg))
        return 1;
    runUntil(
        [&] {
            const Target n = targetNow(session);
            const auto o = mount.offsetTo(n.raHours, n.decDeg);
            return (o && o->separationArcmin <= arrivedArcmin) || mount.state() == telescope::MountState::Lost;
        },
        stopMs);
    if (mount.state() == telescope::MountState::Lost) {
        complain(telescope::lostText());
        return unreachable;
    }
    const Target n = targetNow(session);
    const std::optional<core::PointingOffset> o = mount.offsetTo(n.raHours, n.decDeg);
    if (!o || o->separationArcmin > arrivedArcmin) {
        complain(QStringLiteral("望遠鏡が同期した位置を示しません"));
        return 1;
    }
    return output(QStringLiteral("同期しました。消えた差: ")
                  + (erased ? qstr(core::offsetText(*erased)) : QStringLiteral("不明")) + QLatin1Char('\n'));
}

} // namespace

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
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption j2000(QStringLiteral("j2000"));
    const QCommandLineOption refraction(QStringLiteral("refraction"));
    parser.addOptions({help, scope, device, object, status, gotoOption, sync, abort, park, json, j2000, refraction});
    if (!parser.parse(QStringList{QStringLiteral("ryx")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return scopeUsageError(QStringLiteral("不明なオプションです: %1").arg(unknown.join(QLatin1String(", "))));
        return scopeUsageError(QStringLiteral("--scope, --device, --object の後に値がありません"));
    }
    if (parser.isSet(help)) {
        Request r;
        r.action = Action::Help;
        return r;
    }
    Request r;
    r.action = Action::Scope;
    if (!parseServer(parser.value(scope), r.scopeHost, r.scopePort))
        return scopeUsageError(QStringLiteral("--scope のサーバーが正しくありません: \"%1\"（HOST[:PORT] の形で）")
                                   .arg(parser.value(scope)));
    const QList<std::pair<const QCommandLineOption *, ScopeCommand>> commands = {
        {&status, ScopeCommand::Status}, {&gotoOption, ScopeCommand::Goto}, {&sync, ScopeCommand::Sync},
        {&abort, ScopeCommand::Abort},   {&park, ScopeCommand::Park}};
    int given = 0;
    for (const auto &[option, command] : commands)
        if (parser.isSet(*option)) {
            ++given;
            r.scopeCommand = command;
        }
    if (given != 1)
        return scopeUsageError(QStringLiteral("--scope には --status, --goto, --sync, --abort, --park のどれか一つを指定します"));
    if (parser.isSet(device)) {
        r.scopeDevice = parser.value(device).trimmed();
        if (r.scopeDevice.isEmpty())
            return scopeUsageError(QStringLiteral("--device の後に望遠鏡の名前がありません"));
    }
    const bool takesObject = r.scopeCommand == ScopeCommand::Status || r.scopeCommand == ScopeCommand::Goto
                             || r.scopeCommand == ScopeCommand::Sync;
    const QStringList files = parser.positionalArguments();
    if (files.size() > (takesObject ? 1 : 0))
        return scopeUsageError(takesObject ? QStringLiteral("指定できるファイルは一つだけです")
                                           : QStringLiteral("--abort と --park には天体を指定できません"));
    r.file = files.value(0);
    if (parser.isSet(object)) {
        r.objectName = parser.value(object);
        if (!takesObject || !r.file.isEmpty())
            return scopeUsageError(QStringLiteral("--object は --status, --goto, --sync と、ファイルの代わりに使います"));
        if (r.objectName.trimmed().isEmpty())
            return scopeUsageError(QStringLiteral("--object の後に天体の名前がありません"));
    }
    if ((parser.isSet(j2000) || parser.isSet(refraction)) && !takesObject)
        return scopeUsageError(QStringLiteral("--j2000 と --refraction は --status, --goto, --sync と使います"));
    r.json = parser.isSet(json);
    if (r.json && r.scopeCommand != ScopeCommand::Status)
        return scopeUsageError(QStringLiteral("--json は --status と使います"));
    r.j2000 = parser.isSet(j2000);
    r.refraction = parser.isSet(refraction);
    return r;
}

int scope(const Request &request)
{
    Session session;
    const bool takesObject = request.scopeCommand == ScopeCommand::Status || request.scopeCommand == ScopeCommand::Goto
                             || request.scopeCommand == ScopeCommand::Sync;
    if (takesObject) {
        if (const int st = openSession(request, session))
            return st;
    } else {
        session.settings = storage::readSettings(storage::settingsFilePath(platform::programDir(), false));
    }

    telescope::Mount mount;
    // The point and the time go to the mount only with what depends on them: a goto
    // and a sync. A look at the status leaves the mount as it is.
    mount.setSendSite(session.settings.scopeSendSite
                      && (request.scopeCommand == ScopeCommand::Goto || request.scopeCommand == ScopeCommand::Sync));
    mount.setObservationPoint(session.input.site.longitudeDeg, session.input.site.latitudeDeg,
                              platform::localNow().utcOffsetEast / 3600.0);
    QObject::connect(&mount, &telescope::Mount::message, [](const QString &m) { complain(m); });

    // A goto that will be refused is refused before anything reaches the mount, its
    // site and time included; it is checked again at the instant of sending.
    if (core::GotoCheck check; request.scopeCommand == ScopeCommand::Goto && !gotoAllowed(targetNow(session), session, check))
        return 1;
    QString why;
    const int connected = connectMount(mount, request, session, why);
    if (request.scopeCommand == ScopeCommand::Status)
        return status(mount, request, session, connected, why);
    if (connected != 0) {
        complain(why);
        return connected;
    }
    // From here on the mount's own words are part of the progress.
    QObject::connect(&mount, &telescope::Mount::deviceMessage,
                     [](const QString &m) { write(stderr, printable(m) + QLatin1Char('\n')); });
    switch (request.scopeCommand) {
    case ScopeCommand::Status:
        break;
    case ScopeCommand::Goto:
        return gotoObject(mount, session);
    case ScopeCommand::Sync:
        return syncObject(mount, session);
    case ScopeCommand::Abort: {
        if (!mount.abort())
            return 1;
        const int st = follow(mount, session, [&] { return mount.state() != telescope::MountState::Slewing; }, stopMs);
        if (st == 1)
            complain(QStringLiteral("望遠鏡が止まりません"));
        if (st != 0)
            return st;
        return output(QStringLiteral("停止しました: %1\n").arg(telescope::stateText(mount.state())));
    }
    case ScopeCommand::Park: {
        if (!mount.park())
            return 1;
        const int st = follow(mount, session, [&] { return mount.state() == telescope::MountState::Parked; }, moveMs);
        if (st == 1)
            complain(QStringLiteral("パークが終わりません"));
        if (st != 0)
            return st;
        return output(QStringLiteral("パークしました\n"));
    }
    }
    return 2;
}

} // namespace cli
