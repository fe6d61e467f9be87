// --night: the events of a night, and a table of the object through it.
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/altaz.h"
#include "core/night.h"
#include "core/skycache.h"
#include "core/timevalue.h"
#include "model/observinglist.h"

namespace cli {

namespace {

const QString none = QStringLiteral("なし");

// An event as the text shows it: the date and the wall clock, as the transit in
// --print.
QString shown(std::int64_t utcMs)
{
    return dateClockText(utcMs);
}

QString shown(const std::optional<std::int64_t> &t)
{
    return t ? shown(*t) : none;
}

QString degrees(double value)
{
    return qstr(core::degreeText(value));
}

// The object's rise or set: when and where, or why not.
QString crossing(const core::Night &n, const std::optional<core::HorizonCrossing> &c)
{
    if (c)
        return shown(c->utcMs) + QStringLiteral("  方位角 ") + degrees(c->azimuth);
    return qstr(core::noEventText(n));
}

QString objectName(const Session &s)
{
    return printable(s.objectLabel.isEmpty() ? qstr(s.observation.object.memo) : s.objectLabel);
}

QString textOf(const Session &s, const core::Night &n)
{
    const QString transit = n.transit ? shown(n.transit->utcMs) + QStringLiteral("  高度 ") + degrees(n.transit->altitude)
                                            + (n.transit->altitude < 0 ? QStringLiteral("（地平線下）") : QString())
                                      : none;
    Lines lines{
        {u"夜", shown(n.startUtcMs) + QStringLiteral(" から ") + shown(n.endUtcMs)},
        {u"日の入り", shown(n.sunSet)},
        {u"市民薄明の終わり", shown(n.civilDusk)},
        {u"航海薄明の終わり", shown(n.nauticalDusk)},
        {u"天文薄明の終わり", shown(n.astronomicalDusk)},
        {u"天文薄明の始まり", shown(n.astronomicalDawn)},
        {u"航海薄明の始まり", shown(n.nauticalDawn)},
        {u"市民薄明の始まり", shown(n.civilDawn)},
        {u"日の出", shown(n.sunRise)},
        {u"天体", objectName(s)},
        {u"出", crossing(n, n.rise)},
        {u"南中", transit},
        {u"入", crossing(n, n.set)},
    };
    if (n.hasHorizon)
        lines += {{u"見える", model::spansText(n.visible, n.startUtcMs, n.endUtcMs)}};
    lines += {
        {u"月の出", shown(n.moonRise)},
        {u"月の入り", shown(n.moonSet)},
        {u"月の輝面比", QStringLiteral("%1%").arg(std::lround(n.moonIllumination * 100.0))},
    };
    return labelled(lines);
}

QString jsonOf(const Session &s, const core::Night &n)
{
    auto azimuth = [](const std::optional<core::HorizonCrossing> &c) { return c ? QJsonValue(c->azimuth) : QJsonValue(); };
    QJsonObject o{
        {QStringLiteral("sun_set"), stamp(n.sunSet)},
        {QStringLiteral("civil_dusk"), stamp(n.civilDusk)},
        {QStringLiteral("nautical_dusk"), stamp(n.nauticalDusk)},
        {QStringLiteral("astronomical_dusk"), stamp(n.astronomicalDusk)},
        {QStringLiteral("astronomical_dawn"), stamp(n.astronomicalDawn)},
        {QStringLiteral("nautical_dawn"), stamp(n.nauticalDawn)},
        {QStringLiteral("civil_dawn"), stamp(n.civilDawn)},
        {QStringLiteral("sun_rise"), stamp(n.sunRise)},
        {QStringLiteral("rise"), stamp(instantOf(n.rise))},
        {QStringLiteral("rise_azimuth_deg"), azimuth(n.rise)},
        {QStringLiteral("transit"), stamp(instantOf(n.transit))},
        {QStringLiteral("transit_utc"), n.transit ? QJsonValue(isoUtc(n.transit->utcMs)) : QJsonValue()},
        {QStringLiteral("transit_altitude_deg"), n.transit ? QJsonValue(n.transit->altitude) : QJsonValue()},
        {QStringLiteral("set"), stamp(instantOf(n.set))},
        {QStringLiteral("set_azimuth_deg"), azimuth(n.set)},
        {QStringLiteral("circumpolar"), n.circumpolar},
        {QStringLiteral("never_rises"), n.neverRises},
        {QStringLiteral("moon_rise"), stamp(n.moonRise)},
        {QStringLiteral("moon_set"), stamp(n.moonSet)},
        {QStringLiteral("moon_illumination"), n.moonIllumination},
        // Why there is neither sunset nor sunrise: the Sun is up all night, or down.
        {QStringLiteral("sun"), n.sunUp ? QJsonValue(QStringLiteral("up"))
                                : n.sunDown ? QJsonValue(QStringLiteral("down"))
                                            : QJsonValue()},
        {QStringLiteral("object"), s.objectLabel.isEmpty() ? QJsonValue() : QJsonValue(s.objectLabel)},
        {QStringLiteral("lst0_source"), lst0SourceName(s.lst0Source)},
    };
    addLst0Keys(o, s);
    if (n.hasHorizon)
        o.insert(QStringLiteral("visible"), spansJson(n.visible));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

// The object through the night at every step: the local time, the hour angle (hours,
// 0 to 24), the altitude as shown and the azimuth, as CSV.
QString tableOf(const Session &s, const platform::NightSpan &span, int stepMinutes)
{
    QString out = QStringLiteral("local_time,hour_angle_h,altitude_deg,azimuth_deg\n");
    core::SkyCache sky;
    for (std::int64_t t = span.startUtcMs; t <= span.endUtcMs; t += std::int64_t{stepMinutes} * core::msPerMinute) {
        core::ObservationInput in = core::inputAt(s.input, t);
        in.sky = &sky;
        const core::ObservationResult r = core::observe(in);
        out += QStringLiteral("%1,%2,%3,%4\n")
                   .arg(isoLocal(platform::readingAt(t)))
                   .arg(hoursOfDay(r.hourAngle.hourAngleValue), 0, 'f', 4)
                   .arg(r.altitude, 0, 'f', 3)
                   .arg(r.altAz.azimuth, 0, 'f', 3);
    }
    return out;
}

} // namespace

int night(const Request &request)
{
    Session session;
    if (const int status = openSession(request, session))
        return status;
    const platform::NightSpan span = platform::nightAround(session.reading.utcMs);
    if (request.tableStep)
        return output(tableOf(session, span, *request.tableStep));
    const core::Night n = core::computeNight(session.input, span.startUtcMs, span.endUtcMs);
    return output(request.json ? jsonOf(session, n) : textOf(session, n));
}

} // namespace cli
