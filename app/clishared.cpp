// What the command line's actions share.
#include <cmath>

#include <QFileInfo>

#include "app/cli.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/hourangle.h"
#include "core/point.h"
#include "core/timevalue.h"
#include "platform/paths.h"
#include "storage/catalogdata.h"
#include "storage/horizonfile.h"
#include "storage/objectfile.h"
#include "model/observationinput.h"

namespace cli {

bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream)
               == static_cast<size_t>(bytes.size())
           && std::fflush(stream) == 0;
}

void complain(const QString &message)
{
    write(stderr, QStringLiteral("ryx: ") + message + QLatin1Char('\n'));
}

int output(const QString &text)
{
    if (write(stdout, text))
        return 0;
    complain(QStringLiteral("出力を書き込めません"));
    return 1;
}

QString printable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text;
}

QString labelled(const Lines &lines)
{
    QString out;
    for (const auto &[label, value] : lines)
        out += QString::fromUtf16(label) + QStringLiteral(": ") + printable(value) + QLatin1Char('\n');
    return out;
}

QString isoLocal(const platform::LocalReading &t)
{
    const int east = t.utcOffsetEast;
    const int a = east < 0 ? -east : east;
    // Local mean time (before a zone had a standard offset) has seconds in its offset:
    // written out, so that the stamp names the same instant as its UTC twin.
    const QString seconds = a % 60 ? QString::asprintf(":%02d", a % 60) : QString();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                             t.second, east < 0 ? '-' : '+', a / 3600, a / 60 % 60)
           + seconds;
}

QString isoUtc(std::int64_t utcMs)
{
    const std::int64_t secs = core::floorDiv(utcMs, 1000);
    const std::int64_t days = core::floorDiv(secs, 86400);
    const std::int64_t inDay = secs - days * 86400;
    int y = 0, m = 0, d = 0;
    core::civilFromDays(days, y, m, d);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, int(inDay / 3600), int(inDay / 60 % 60),
                             int(inDay % 60));
}

QJsonArray spansJson(const std::vector<core::VisibleSpan> &spans)
{
    QJsonArray all;
    for (const core::VisibleSpan &v : spans)
        all.append(QJsonObject{{QStringLiteral("from"), isoLocal(platform::readingAt(v.fromUtcMs))},
                               {QStringLiteral("to"), isoLocal(platform::readingAt(v.toUtcMs))}});
    return all;
}

QJsonValue stamp(const std::optional<std::int64_t> &utcMs)
{
    return utcMs ? QJsonValue(isoLocal(platform::readingAt(*utcMs))) : QJsonValue();
}

QString dateClockText(std::int64_t utcMs)
{
    const platform::LocalReading r = platform::readingAt(utcMs);
    return platform::dateText(r) + QLatin1Char(' ') + qstr(core::formatClock(platform::wallTimeValue(r)));
}

std::optional<std::int64_t> instantOf(const std::optional<core::HorizonCrossing> &c)
{
    return c ? std::optional<std::int64_t>(c->utcMs) : std::nullopt;
}

std::optional<std::int64_t> instantOf(const std::optional<core::Transit> &t)
{
    return t ? std::optional<std::int64_t>(t->utcMs) : std::nullopt;
}

QString lst0SourceName(Lst0Source source)
{
    switch (source) {
    case Lst0Source::Typed:
        break;
    case Lst0Source::Stepped:
        return QStringLiteral("stepped");
    case Lst0Source::Date:
        return QStringLiteral("date");
    }
    return QStringLiteral("typed");
}

namespace {

// The sidereal time a day of mean solar time gains on it, and the 3 min 57 s step
// that stands for it: what a stepped row gains a day.
constexpr double siderealGainPerDay = 236.5554;
constexpr double stepDriftPerDay = 237.0 - siderealGainPerDay;

// What a row stepped for `days` gained on the sidereal time, seconds: the row as the
// calculation reads it then, less the row it was stepped from and the days' sidereal
// gain. Besides the step's own 0.445 s a day, each step can lose a second where the
// row's hundredths are cut to whole seconds and back.
double steppedDrift(const core::TimeRowReading &from, const core::TimeRowReading &to, std::int64_t days)
{
    const auto seconds = [](const core::TimeRowReading &r) { return r.hour * 3600.0 + r.minute * 60.0 + r.second; };
    return std::remainder(seconds(to) - seconds(from) - static_cast<double>(days) * siderealGainPerDay, 86400.0);
}

// The typed LST(0) row belongs to today. For another date the window, with the
// automatic step, would have stepped it once a date, backwards too; without it the
// row is used as typed, which is a day's 3 min 57 s off for each date between.
Lst0Source lst0ForDate(core::Observation &o, const platform::LocalReading &reading, const platform::LocalReading &now,
                       double &drift)
{
    drift = 0.0;
    if (o.options.lst0FromDate)
        return Lst0Source::Date;
    const std::int64_t days = platform::dayNumber(reading) - platform::dayNumber(now);
    if (days == 0)
        return Lst0Source::Typed;
    if (!o.options.lst0AutoStep) {
        complain(QStringLiteral("注意: LST(0) は入力された値のままです（%1 日分ずれます）。"
                                "その日付の値は「LST(0)を日付から計算」で求まります")
                     .arg(days));
        return Lst0Source::Typed;
    }
    const core::Lst0Row typed = core::readLst0Row(o.lst0);
    const core::Lst0Row stepped = core::stepRow(typed, days);
    o.lst0 = stepped.shown;
    drift = steppedDrift(typed.read, stepped.read, days);
    if (days > 3 || days < -3)
        complain(QStringLiteral("注意: LST(0) は %1 日分の自動更新で約 %2 秒ずれます（1 日 %3 秒）。"
                                "その日付の値は「LST(0)を日付から計算」(Lst0FromDate=1) で求まります")
                     .arg(days)
                     .arg(std::fabs(drift), 0, 'f', std::fabs(drift) < 10 ? 1 : 0)
                     .arg(stepDriftPerDay, 0, 'f', 3));
    return Lst0Source::Stepped;
}

} // namespace

int openSession(const Request &request, Session &s)
{
    // The clock is read once for the run: "now", and today for the typed LST(0) row.
    const platform::LocalReading now = platform::localNow();
    s.settings = storage::readSettings(storage::settingsFilePath(platform::programDir(), false));
    core::Observation &o = s.observation;
    o = storage::observationOf(s.settings);
    o.options.j2000 = o.options.j2000 || request.j2000;
    o.options.refraction = o.options.refraction || request.refraction;
    if (!request.file.isEmpty()) {
        const storage::ObjectFileRead file = storage::loadObjectFile(QFileInfo(request.file).absoluteFilePath());
        if (!file.record) {
            complain(storage::problemText(file, request.file));
            return 1;
        }
        o.object = storage::entryOf(*file.record);
    }
    s.reading = request.at ? platform::readingAt(*request.at) : now;

    // The object: --object's, or the one the window had linked: a moving one always,
    // a fixed one when the catalogue knows it (else the rows as they stand).
    std::optional<core::LinkedObject> linked;
    if (!request.objectName.isEmpty()) {
        // A name the catalogue has, or the start of one object's name alone: a script
        // must never compute for an object it did not mean.
        const core::Catalog::NameMatch m = storage::builtInCatalog().match(request.objectName.toStdString());
        if (!m.object) {
            QString message = QStringLiteral("天体が見つかりません: %1").arg(request.objectName);
            if (!m.near.empty())
                message += QStringLiteral("\n候補:");
            for (const core::CatalogObject *near : m.near)
                message += QStringLiteral("\n  ") + printable(qstr(core::listName(*near)));
            complain(message);
            return 1;
        }
        linked = model::linkInto(o, *m.object);
        s.objectLabel = qstr(m.object->label);
    } else {
        linked = model::linkNamed(qstr(o.object.linkedName), true);
    }

    // The typed row belongs to today: for another date it is what the window would
    // have made of it by then.
    s.lst0Source = lst0ForDate(o, s.reading, now, s.lst0DriftS);
    s.rows = core::readRows(o.lst0, o.object.rows, o.options.j2000);
    s.input = model::inputOf(o, s.rows, linked, s.reading, platform::dayNumber(s.reading));
    s.lst0Check = core::checkLst0(s.input);
    if (s.lst0Check && s.lst0Check->off())
        complain(qstr(core::lst0Warning(*s.lst0Check)));
    return openHorizon(request, s);
}

int openHorizon(const Request &request, Session &s)
{
    const bool named = !request.horizonFile.isEmpty();
    const QString path = named ? request.horizonFile : qstr(s.observation.horizonFile);
    if (path.isEmpty())
        return 0;
    const storage::HorizonRead read = storage::readHorizonFile(named ? QFileInfo(path).absoluteFilePath() : path);
    if (!read.ok()) {
        complain(storage::horizonProblemText(read, path)
                 + (named ? QString() : QStringLiteral("（地平線なしで計算します）")));
        return named ? 1 : 0;
    }
    s.input.horizon = read.profile;
    return 0;
}

void addLst0Keys(QJsonObject &o, const Session &s)
{
    // Only where a typed row is in force: with the date there is nothing to check.
    if (!s.lst0Check)
        return;
    o.insert(QStringLiteral("lst0_error_s"), s.lst0Check->errorSeconds);
    o.insert(QStringLiteral("lst0_drift_s"), s.lst0DriftS);
}

} // namespace cli
