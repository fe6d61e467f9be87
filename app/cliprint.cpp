// --print: one calculation, as both windows show it after 計算, and the next transit.
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/angles.h"
#include "core/altaz.h"
#include "core/horizon.h"
#include "core/timevalue.h"

namespace cli {

namespace {

struct Shown {
    QString date, time, lst0, lst, ra, dec, raApparent, decApparent, ha, haLower, altitude, azimuth, memo, object;
    QString transit, transitIso, transitUtc, transitAltitude;
    double lstHours = 0, haHours = 0, altitudeDeg = 0, azimuthDeg = 0, transitAltitudeDeg = 0;
    double raApparentHours = 0, decApparentDeg = 0;
    bool transitAboveHorizon = true;
    bool apparent = false; // the place of the date is not the rows as typed
    bool j2000 = false, refraction = false;
    Lst0Source lst0Source = Lst0Source::Typed;
    // With the observer's own horizon: its altitude at the object's azimuth, and
    // whether the object is behind it.
    std::optional<double> horizonDeg;
    bool behindHorizon = false;
};

Shown shownOf(const Session &session, const core::ObservationResult &r)
{
    const core::ObservationInput &in = session.input;
    const platform::LocalReading &reading = session.reading;
    Shown s;
    s.date = platform::dateText(reading);
    s.time = qstr(core::formatClock(platform::wallTimeValue(reading)));
    s.lst0 = qstr(core::lst0Text(r.lst0Fields));
    s.lst = qstr(r.hourAngle.lstText);
    // The rows as the window shows them: a moving object's place of the date.
    const core::Observation &o = session.observation;
    core::ObjectRows rows = session.rows.shown;
    if (in.target.moving())
        rows = core::rowTextsOf(r.place.ra, r.place.dec, o.object.rows.raInSeconds);
    const bool seconds = rows.raInSeconds;
    s.ra = qstr(rows.ra.hour) + QLatin1Char('h') + qstr(rows.ra.minute) + (seconds ? QLatin1Char('m') : QLatin1Char('.'))
           + qstr(rows.ra.third) + (seconds ? QLatin1Char('s') : QLatin1Char('m'));
    s.dec = (rows.decMinus ? QStringLiteral("－") : QStringLiteral("＋")) + qstr(rows.decDegrees)
            + QString::fromUtf8(core::degreeMark) + qstr(rows.decMinutes) + QLatin1Char('\'');
    s.apparent = core::usesApparentPlace(in);
    s.raApparent = qstr(r.raPlaceText);
    s.decApparent = qstr(r.decPlaceText);
    s.raApparentHours = hoursOfDay(r.place.ra / core::twoPi);
    s.decApparentDeg = r.place.dec * core::degreesPerRadian;
    s.ha = qstr(r.hourAngle.haText);
    s.haLower = qstr(r.hourAngle.ha2Text);
    s.altitude = qstr(r.altitudeText);
    s.azimuth = qstr(r.altAz.azimuthText);
    s.memo = qstr(o.object.memo);
    s.object = session.objectLabel;

    const core::Transit transit = core::nextTransit(in, r);
    const platform::LocalReading t = platform::readingAt(transit.utcMs);
    s.transit = dateClockText(transit.utcMs);
    s.transitIso = isoLocal(t);
    s.transitUtc = isoUtc(transit.utcMs);
    s.transitAltitude = qstr(transit.altitudeText);
    s.transitAboveHorizon = transit.altitude >= 0.0;

    s.lstHours = hoursOfDay(r.hourAngle.lstValue);
    s.haHours = hoursOfDay(r.hourAngle.hourAngleValue);
    s.altitudeDeg = r.altitude;
    s.azimuthDeg = r.altAz.azimuth;
    s.transitAltitudeDeg = transit.altitude;
    s.j2000 = in.options.j2000;
    s.refraction = in.options.refraction;
    s.lst0Source = session.lst0Source;
    if (in.horizon) {
        s.horizonDeg = core::horizonAltitudeAt(*in.horizon, r.altAz);
        s.behindHorizon = core::behindHorizon(*in.horizon, r.altAz);
    }
    return s;
}

// One item a line, labelled as on the windows, in the windows' order; the apparent
// place after the rows when it is not the rows; then the planning lines.
QString textOf(const Shown &s)
{
    // An object that never rises still culminates, below the horizon.
    const QString transitAltitude = s.transitAltitude + (s.transitAboveHorizon ? QString() : QStringLiteral("（地平線下）"));
    Lines lines = {{u"日付", s.date}, {u"現在時刻", s.time}, {u"LST(0)", s.lst0}, {u"地方恒星時", s.lst},
                   {u"赤経", s.ra},   {u"赤緯", s.dec}};
    if (s.apparent)
        lines += {{u"視赤経", s.raApparent}, {u"視赤緯", s.decApparent}};
    lines += {{u"時角", s.ha}, {u"時角(下)", s.haLower}, {u"高度", s.altitude}, {u"方位角", s.azimuth}};
    if (s.horizonDeg)
        lines += {{u"地平線", qstr(core::degreeText(*s.horizonDeg))
                                 + (s.behindHorizon ? QStringLiteral("（その陰で見えません）") : QString())}};
    lines += {{u"メモ", s.memo}};
    if (!s.object.isEmpty())
        lines += {{u"天体", s.object}};
    lines += {{u"南中時刻", s.transit}, {u"南中高度", transitAltitude}};
    return labelled(lines);
}

QString jsonOf(const Session &session, const Shown &s)
{
    QJsonObject o{
        {QStringLiteral("date"), s.date},
        {QStringLiteral("time"), s.time},
        {QStringLiteral("lst0"), s.lst0},
        {QStringLiteral("lst0_source"), lst0SourceName(s.lst0Source)},
        {QStringLiteral("lst"), s.lst},
        {QStringLiteral("ra"), s.ra},
        {QStringLiteral("dec"), s.dec},
        {QStringLiteral("ra_apparent"), s.raApparent},
        {QStringLiteral("dec_apparent"), s.decApparent},
        {QStringLiteral("ra_apparent_hours"), s.raApparentHours},
        {QStringLiteral("dec_apparent_deg"), s.decApparentDeg},
        {QStringLiteral("ha"), s.ha},
        {QStringLiteral("ha_lower"), s.haLower},
        {QStringLiteral("altitude"), s.altitude},
        {QStringLiteral("azimuth"), s.azimuth},
        {QStringLiteral("memo"), s.memo},
        {QStringLiteral("object"), s.object.isEmpty() ? QJsonValue() : QJsonValue(s.object)},
        {QStringLiteral("j2000"), s.j2000},
        {QStringLiteral("refraction"), s.refraction},
        {QStringLiteral("transit"), s.transitIso},
        {QStringLiteral("transit_utc"), s.transitUtc},
        {QStringLiteral("transit_altitude"), s.transitAltitude},
        {QStringLiteral("transit_above_horizon"), s.transitAboveHorizon},
        {QStringLiteral("lst_hours"), s.lstHours},
        {QStringLiteral("ha_hours"), s.haHours},
        {QStringLiteral("altitude_deg"), s.altitudeDeg},
        {QStringLiteral("azimuth_deg"), s.azimuthDeg},
        {QStringLiteral("transit_altitude_deg"), s.transitAltitudeDeg},
    };
    addLst0Keys(o, session);
    if (s.horizonDeg) {
        o.insert(QStringLiteral("horizon_deg"), *s.horizonDeg);
        o.insert(QStringLiteral("behind_horizon"), s.behindHorizon);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace

int print(const Request &request)
{
    Session session;
    if (const int status = openSession(request, session))
        return status;
    const Shown shown = shownOf(session, core::observe(session.input));
    return output(request.json ? jsonOf(session, shown) : textOf(shown));
}

} // namespace cli
