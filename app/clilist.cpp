// --list: tonight's observing list, in the order the objects cross the meridian.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/angles.h"
#include "core/observinglist.h"
#include "core/skycache.h"
#include "core/timevalue.h"
#include "model/observinglist.h"
#include "platform/paths.h"
#include "storage/filetext.h"
#include "storage/listfile.h"

namespace cli {

namespace {

// Of a line skipped, what is told: a line can be megabytes long.
constexpr int shownLineLength = 200;

struct Row {
    const storage::ListItem *item;
    core::ListRow values;
};

// The night, then a line of column names and one line an object, tab-separated, each
// cell as the list window shows it; 見える last, with the observer's horizon in force.
QString textOf(const platform::NightSpan &span, const std::vector<Row> &rows, bool horizon, const core::Observation &o)
{
    QString out = QStringLiteral("夜: ") + dateClockText(span.startUtcMs) + QStringLiteral(" から ") + dateClockText(span.endUtcMs)
                  + QStringLiteral("\n名前\t種類\t等級\t赤経(J2000)\t赤緯(J2000)\t高度\t時角\t出\t南中\t入\t南中高度\t限界まで")
                  + (horizon ? QStringLiteral("\t見える\n") : QStringLiteral("\n"));
    for (const Row &row : rows) {
        const model::ListRowText t = model::rowText(*row.item, row.values, o.atLimit, o.haLimitMinutes);
        QStringList cells{printable(t.name), t.type,     t.magnitude, t.ra,  t.dec,           t.altitude,
                          t.hourAngle,       t.rise,     t.transit,   t.set, t.transitAltitude, t.limit};
        if (horizon)
            cells << t.visible;
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

QString jsonOf(const Session &session, const std::vector<Row> &rows)
{
    QJsonArray all;
    for (const Row &row : rows) {
        const core::ListRow &v = row.values;
        const core::Tonight &n = v.tonight;
        // A fixed object's J2000 place; the Moon's and a planet's of the date, now.
        const bool moving = row.item->catalog && row.item->catalog->body;
        const double ra = moving ? v.now.place.ra : row.item->place.ra;
        const double dec = moving ? v.now.place.dec : row.item->place.dec;
        QJsonObject o{
            {QStringLiteral("name"), row.item->name},
            {QStringLiteral("ra_hours"), hoursOfDay(ra / core::twoPi)},
            {QStringLiteral("dec_deg"), dec * core::degreesPerRadian},
            {QStringLiteral("altitude_deg"), v.now.altitude},
            {QStringLiteral("ha_hours"), hoursOfDay(v.now.hourAngle.hourAngleValue)},
            {QStringLiteral("rise"), stamp(instantOf(n.rise))},
            {QStringLiteral("transit"), stamp(instantOf(n.transit))},
            {QStringLiteral("set"), stamp(instantOf(n.set))},
            {QStringLiteral("transit_altitude_deg"), n.transit ? QJsonValue(n.transit->altitude) : QJsonValue()},
            {QStringLiteral("never_rises"), n.neverRises},
            {QStringLiteral("circumpolar"), n.circumpolar},
            {QStringLiteral("limit_in_s"), v.limitSeconds ? QJsonValue(*v.limitSeconds) : QJsonValue()},
        };
        if (n.hasHorizon)
            o.insert(QStringLiteral("visible"), spansJson(n.visible));
        // Every row's times are as far off as the typed row is.
        addLst0Keys(o, session);
        all.append(o);
    }
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace

int list(const Request &request)
{
    // The settings and the instant as for --print; the file named is the list's, not
    // an object's.
    Request settingsOnly = request;
    settingsOnly.file.clear();
    Session session;
    if (const int status = openSession(settingsOnly, session))
        return status;
    const QString path = request.file.isEmpty() ? storage::listFilePath(platform::programDir(), false)
                                                : QFileInfo(request.file).absoluteFilePath();
    const QString named = request.file.isEmpty() ? path : request.file;
    const storage::ListRead read = storage::readListFile(path);
    if (!read.ok()) {
        complain(storage::listProblemText(read, named));
        return 1;
    }
    for (const storage::BadLine &bad : read.bad)
        complain(QStringLiteral("%1:%2: 読めない行を飛ばしました: %3")
                     .arg(named)
                     .arg(bad.number)
                     .arg(storage::shownLine(QString::fromUtf8(bad.text.left(4 * shownLineLength)), shownLineLength)));

    const platform::NightSpan span = platform::nightAround(session.reading.utcMs);
    core::SkyCache sky;
    core::ObservationInput observation = session.input;
    observation.sky = &sky;
    std::vector<Row> rows;
    std::vector<core::Tonight> nights;
    for (const storage::ListLine &line : read.lines)
        if (line.item) {
            rows.push_back({&*line.item, core::listRow(observation, line.item->object(), span.startUtcMs,
                                                       span.endUtcMs, session.observation.haLimitMinutes)});
            nights.push_back(rows.back().values.tonight);
        }
    if (rows.empty()) {
        complain(QStringLiteral("リストに天体がありません: %1").arg(named));
        return 1;
    }
    std::vector<Row> ordered;
    ordered.reserve(rows.size());
    for (const std::size_t i : core::transitOrder(nights))
        ordered.push_back(rows[i]);
    return output(request.json ? jsonOf(session, ordered) : textOf(span, ordered, bool(session.input.horizon), session.observation));
}

} // namespace cli
