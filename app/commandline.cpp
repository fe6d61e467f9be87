#include "app/commandline.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/observation.h"
#include "core/point.h"
#include "core/timevalue.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "storage/objectfile.h"
#include "storage/settings.h"

namespace cli {

namespace {

const QString programName = QStringLiteral("ryx");

Request usageError(const QString &message)
{
    Request r;
    r.action = Action::UsageError;
    r.error = message;
    return r;
}

// The instant of "YYYY-MM-DD HH:MM[:SS]" in local civil time, or nothing when the
// text is no valid date and time. ASCII digits only: the value comes from scripts.
std::optional<std::int64_t> localInstant(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})[ T]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    auto field = [&m](int i) { return m.captured(i).toInt(); }; // a missing second is 0
    return platform::instantOfLocal(field(1), field(2), field(3), field(4), field(5), field(6));
}

// Why the parser refused the arguments, in the program's words.
QString parseProblem(const QStringList &args, const QStringList &unknownNames)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')))
            continue;
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const QString bare = name.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        if (unknownNames.contains(bare))
            return QStringLiteral("不明なオプションです: %1").arg(name);
        if (arg.contains(QLatin1Char('=')) && bare != QLatin1String("at"))
            return QStringLiteral("このオプションは値を取りません: %1").arg(arg);
    }
    if (!unknownNames.isEmpty())
        return QStringLiteral("不明なオプションです: %1").arg(unknownNames.join(QLatin1String(", ")));
    // What remains: --at, the one option with a value, came last.
    return QStringLiteral("--at の後に日時がありません");
}

// ---------------------------------------------------------------------------
// Output: UTF-8 whatever the locale, since scripts and terminals expect it.

bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream)
               == static_cast<size_t>(bytes.size())
           && std::fflush(stream) == 0;
}

void complain(const QString &message)
{
    write(stderr, programName + QStringLiteral(": ") + message + QLatin1Char('\n'));
}

// Writes what was asked for to standard output; 1 when it could not be written (a
// full disk behind a redirection), so a script does not take a cut result for one.
int output(const QString &text)
{
    if (write(stdout, text))
        return 0;
    complain(QStringLiteral("出力を書き込めません"));
    return 1;
}

// ---------------------------------------------------------------------------
// What --print shows

QString qstr(const std::string &s)
{
    return QString::fromStdString(s);
}

// Hours of the day, 0 <= h < 24, of a time value in days.
double hoursOfDay(double days)
{
    const double h = (days - std::floor(days)) * 24.0;
    return h < 24.0 ? h : 0.0;
}

// Where the LST(0) row of a calculation comes from.
enum class Lst0Source { Typed, Stepped, Date };

struct Shown {
    QString date, time, lst0, lst, ra, dec, ha, haLower, altitude, azimuth, memo;
    QString transit, transitIso, transitUtc, transitAltitude;
    double lstHours = 0, haHours = 0, altitudeDeg = 0, azimuthDeg = 0, transitAltitudeDeg = 0;
    bool transitAboveHorizon = true;
    Lst0Source lst0Source = Lst0Source::Typed;
};

// ISO 8601 with the offset the wall clock had then, which tells the repeated hour
// of an autumn night apart; and the same instant in UTC.
QString isoLocal(const platform::LocalReading &t)
{
    const int east = t.utcOffsetEast;
    const int a = east < 0 ? -east : east;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                             t.second, east < 0 ? '-' : '+', a / 3600, a / 60 % 60);
}

QString isoUtc(std::int64_t utcMs)
{
    std::int64_t secs = utcMs / 1000;
    if (utcMs % 1000 < 0)
        --secs;
    const std::int64_t days = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    const std::int64_t inDay = secs - days * 86400;
    int y = 0, m = 0, d = 0;
    core::civilFromDays(days, y, m, d);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, int(inDay / 3600), int(inDay / 60 % 60),
                             int(inDay % 60));
}

core::ObservationInput observationInput(const storage::SettingsRecord &s, const storage::ObjectRecord &o,
                                        const platform::LocalReading &reading)
{
    core::ObservationInput in;
    in.lst0 = {s.lst0Hour.toStdString(), s.lst0Min1.toStdString(), s.lst0Min2.toStdString()};
    in.ra = {o.raHour.toStdString(), o.raMin1.toStdString(), o.raMin2.toStdString()};
    in.raInSeconds = o.sec;
    in.decDegrees = o.decDeg.toStdString();
    in.decMinutes = o.decMin.toStdString();
    in.decMinus = !o.mark;
    // The window replaces a stored coordinate out of range by its default.
    const core::CheckedPoint point = core::checkPoint(s.longitude, s.latitude);
    in.longitude = point.longitude;
    in.latitude = point.latitude;
    in.utcMs = reading.utcMs;
    // The zone offset is a standard-time one, so the clock is read in standard time.
    in.clock = platform::standardTimeValue(reading);
    in.zoneOffset = reading.zoneOffset;
    in.lst0FromDate = s.lst0FromDate;
    return in;
}

// The typed LST(0) row belongs to today. For another date the window, with the
// automatic step, would have stepped it once a date, backwards too; without it the
// row is used as typed, which is a day's 3 min 57 s off for each date between.
Lst0Source lst0ForDate(const storage::SettingsRecord &s, const platform::LocalReading &reading,
                       core::ObservationInput &in)
{
    if (s.lst0FromDate)
        return Lst0Source::Date;
    const std::int64_t days = platform::dayNumber(reading) - platform::dayNumber(platform::localNow());
    if (days == 0)
        return Lst0Source::Typed;
    if (!s.lst0Auto) {
        complain(QStringLiteral("注意: LST(0) は入力された値のままです（%1 日分ずれます）。"
                                "その日付の値は「LST(0)を日付から計算」で求まります")
                     .arg(days));
        return Lst0Source::Typed;
    }
    for (std::int64_t i = 0; i != days; i += days > 0 ? 1 : -1) {
        const core::TimeRowReading row = core::readTimeRow(in.lst0, false);
        const core::Lst0Fields f = days > 0 ? core::advanceLst0(row) : core::retreatLst0(row);
        in.lst0 = {f.hour, f.minute, f.hundredths};
    }
    return Lst0Source::Stepped;
}

Shown shownOf(const core::ObservationInput &in, const core::ObservationResult &r, const QString &memo,
              const platform::LocalReading &reading)
{
    Shown s;
    s.date = platform::dateText(reading);
    s.time = qstr(core::formatClock(platform::wallTimeValue(reading)));
    s.lst0 = qstr(r.lst0Fields.hour) + QLatin1Char('h') + qstr(r.lst0Fields.minute) + QLatin1Char('.')
             + qstr(r.lst0Fields.hundredths) + QLatin1Char('m');
    s.lst = qstr(r.hourAngle.lstText);
    s.ra = qstr(r.raFields.hour) + QLatin1Char('h') + qstr(r.raFields.minute)
           + (in.raInSeconds ? QLatin1Char('m') : QLatin1Char('.')) + qstr(r.raFields.third)
           + (in.raInSeconds ? QLatin1Char('s') : QLatin1Char('m'));
    s.dec = (in.decMinus ? QStringLiteral("－") : QStringLiteral("＋")) + qstr(r.decDegreesField)
            + QString::fromUtf8(core::degreeMark) + qstr(r.decMinutesField) + QLatin1Char('\'');
    s.ha = qstr(r.hourAngle.haText);
    s.haLower = qstr(r.hourAngle.ha2Text);
    s.altitude = qstr(r.altAz.altitudeText);
    s.azimuth = qstr(r.altAz.azimuthText);
    s.memo = memo;

    const core::Transit transit = core::nextTransit(in, r);
    const platform::LocalReading t = platform::readingAt(transit.utcMs);
    s.transit = platform::dateText(t) + QLatin1Char(' ') + qstr(core::formatClock(platform::wallTimeValue(t)));
    s.transitIso = isoLocal(t);
    s.transitUtc = isoUtc(transit.utcMs);
    s.transitAltitude = qstr(transit.altAz.altitudeText);
    s.transitAboveHorizon = transit.altAz.altitude >= 0.0;

    s.lstHours = hoursOfDay(r.hourAngle.lstValue);
    s.haHours = hoursOfDay(r.hourAngle.hourAngleValue);
    s.altitudeDeg = r.altAz.altitude;
    s.azimuthDeg = r.altAz.azimuth;
    s.transitAltitudeDeg = transit.altAz.altitude;
    return s;
}

// A text from a file as it may go to a terminal: a control character (an escape
// sequence's start among them) shows as U+FFFD instead of acting on the terminal.
QString printable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text;
}

// One item a line, labelled as on the windows, in the windows' order; then the two
// planning lines.
QString textOf(const Shown &s)
{
    // An object that never rises still culminates, below the horizon.
    const QString transitAltitude = s.transitAltitude + (s.transitAboveHorizon ? QString() : QStringLiteral("（地平線下）"));
    const std::pair<const char16_t *, const QString *> lines[] = {
        {u"日付", &s.date},     {u"現在時刻", &s.time},       {u"LST(0)", &s.lst0},      {u"地方恒星時", &s.lst},
        {u"赤経", &s.ra},       {u"赤緯", &s.dec},            {u"時角", &s.ha},          {u"時角(下)", &s.haLower},
        {u"高度", &s.altitude}, {u"方位角", &s.azimuth},      {u"メモ", &s.memo},        {u"南中時刻", &s.transit},
        {u"南中高度", &transitAltitude},
    };
    QString out;
    for (const auto &[label, value] : lines)
        out += QString::fromUtf16(label) + QStringLiteral(": ") + printable(*value) + QLatin1Char('\n');
    return out;
}

QString jsonOf(const Shown &s)
{
    const QJsonObject o{
        {QStringLiteral("date"), s.date},
        {QStringLiteral("time"), s.time},
        {QStringLiteral("lst0"), s.lst0},
        {QStringLiteral("lst"), s.lst},
        {QStringLiteral("ra"), s.ra},
        {QStringLiteral("dec"), s.dec},
        {QStringLiteral("ha"), s.ha},
        {QStringLiteral("ha_lower"), s.haLower},
        {QStringLiteral("altitude"), s.altitude},
        {QStringLiteral("azimuth"), s.azimuth},
        {QStringLiteral("memo"), s.memo},
        {QStringLiteral("transit"), s.transitIso},
        {QStringLiteral("transit_utc"), s.transitUtc},
        {QStringLiteral("transit_altitude"), s.transitAltitude},
        {QStringLiteral("transit_above_horizon"), s.transitAboveHorizon},
        {QStringLiteral("lst0_source"), s.lst0Source == Lst0Source::Date      ? QStringLiteral("date")
                                        : s.lst0Source == Lst0Source::Stepped ? QStringLiteral("stepped")
                                                                              : QStringLiteral("typed")},
        {QStringLiteral("lst_hours"), s.lstHours},
        {QStringLiteral("ha_hours"), s.haHours},
        {QStringLiteral("altitude_deg"), s.altitudeDeg},
        {QStringLiteral("azimuth_deg"), s.azimuthDeg},
        {QStringLiteral("transit_altitude_deg"), s.transitAltitudeDeg},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

int print(const Request &request)
{
    // Where the window finds the settings, but never creating a folder for them.
    const storage::SettingsRecord settings =
        storage::readSettings(storage::settingsFilePath(platform::programDir(), false));
    storage::ObjectRecord object = settings.object;
    if (!request.file.isEmpty()) {
        const storage::ObjectFileRead o = storage::loadObjectFile(QFileInfo(request.file).absoluteFilePath());
        if (!o.record) {
            complain(storage::problemText(o.problem, request.file));
            return 1;
        }
        object = *o.record;
    }

    const platform::LocalReading reading = request.at ? platform::readingAt(*request.at) : platform::localNow();
    core::ObservationInput in = observationInput(settings, object, reading);
    const Lst0Source source = lst0ForDate(settings, reading, in);
    Shown shown = shownOf(in, core::observe(in), object.memo, reading);
    shown.lst0Source = source;
    return output(request.json ? jsonOf(shown) : textOf(shown));
}

} // namespace

Request parseArguments(const QStringList &args)
{
    QCommandLineParser parser;
    // "-odd.ini" is one unknown option, not seven letters; "-h" still asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption print(QStringLiteral("print"));
    const QCommandLineOption at(QStringLiteral("at"), QString(), QStringLiteral("time"));
    const QCommandLineOption json(QStringLiteral("json"));
    parser.addOptions({help, version, print, at, json});
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{programName} + args))
        return usageError(parseProblem(args, parser.unknownOptionNames()));

    Request r;
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(help)) {
        r.action = Action::Help;
    } else if (parser.isSet(version)) {
        r.action = Action::Version;
    } else if (!parser.isSet(print)) {
        if (parser.isSet(at) || parser.isSet(json))
            return usageError(QStringLiteral("--at と --json は --print と一緒に使います"));
        r.action = Action::Window;
        r.file = files.value(0);
    } else {
        if (files.size() > 1)
            return usageError(QStringLiteral("--print に指定できるファイルは一つだけです"));
        r.action = Action::Print;
        r.file = files.value(0);
        r.json = parser.isSet(json);
        if (parser.isSet(at)) {
            r.at = localInstant(parser.value(at));
            if (!r.at)
                return usageError(
                    QStringLiteral("--at の日時が正しくありません: \"%1\"（\"YYYY-MM-DD HH:MM[:SS]\" の形で）")
                        .arg(parser.value(at)));
        }
    }
    return r;
}

QString usageText()
{
    return QStringLiteral(
        "使い方:\n"
        "  ryx [ファイル]          ウィンドウを開く（ファイルは天体位置ファイル）\n"
        "  ryx -- ファイル         名前が \"-\" で始まるファイルを開く\n"
        "  ryx --print [--at \"YYYY-MM-DD HH:MM[:SS]\"] [--json] [ファイル]\n"
        "                          ウィンドウを開かずに一度計算して、結果を表示する\n"
        "  ryx -h | --help         この使い方を表示する\n"
        "  ryx --version           バージョンを表示する\n"
        "\n"
        "  --print                 日付・現在時刻・LST(0)・地方恒星時・赤経・赤緯・時角・\n"
        "                          時角(下)・高度・方位角・メモと、南中時刻・南中高度を表示する。\n"
        "                          LST(0)・観測地点・オプションと天体は ryx.ini から読む。\n"
        "                          ファイルを指定すると、天体はそのファイルから読む。\n"
        "                          どのファイルにも書き込まない\n"
        "  --at \"YYYY-MM-DD HH:MM[:SS]\"\n"
        "                          いまではなく、この日時（地方時）で計算する\n"
        "  --json                  結果を一つの JSON オブジェクトで表示する\n"
        "  --                      オプションの終わり\n"
        "\n"
        "終了コード: 0 成功, 1 ファイルを読めない, 2 使い方の誤り\n");
}

int run(const Request &request)
{
    switch (request.action) {
    case Action::Help:
        return output(usageText());
    case Action::Version:
        return output(QStringLiteral("RYX " RYX_VERSION "\n"));
    case Action::Print:
        return print(request);
    case Action::UsageError:
        complain(request.error);
        write(stderr, QLatin1Char('\n') + usageText());
        return 2;
    case Action::Window:
        break;
    }
    return 2;
}

} // namespace cli
