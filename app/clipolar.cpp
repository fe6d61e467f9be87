// --polar: where the pole star stands in the polar scope.
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/angles.h"
#include "core/polar.h"
#include "storage/catalogdata.h"

namespace cli {

namespace {

// One item a line, labelled as the polar window labels it.
QString textOf(const core::PolarReading &r)
{
    return labelled({
        {u"星", qstr(r.starName)},
        {u"時角", qstr(r.observation.hourAngle.haText)},
        {u"極からの距離", qstr(r.distanceText)},
        {u"時計の位置（倒立）", qstr(r.clockInvertedText)},
        {u"時計の位置（正立）", qstr(r.clockUprightText)},
    });
}

QString jsonOf(const Session &s, const core::PolarReading &r)
{
    QJsonObject o{
        {QStringLiteral("star"), qstr(r.starName)},
        {QStringLiteral("ha"), qstr(r.observation.hourAngle.haText)},
        {QStringLiteral("ha_hours"), r.hourAngleHours},
        {QStringLiteral("distance_arcmin"), r.distanceArcmin},
        {QStringLiteral("clock_inverted"), qstr(r.clockInvertedText)},
        {QStringLiteral("clock_upright"), qstr(r.clockUprightText)},
        {QStringLiteral("clock_inverted_hours"), r.clockInverted},
        {QStringLiteral("clock_upright_hours"), r.clockUpright},
        // The star's apparent place, and the local sidereal time its hour angle is from.
        {QStringLiteral("ra_hours"), hoursOfDay(r.observation.place.ra / core::twoPi)},
        {QStringLiteral("dec_deg"), r.observation.place.dec * core::degreesPerRadian},
        {QStringLiteral("lst_hours"), hoursOfDay(r.observation.hourAngle.lstValue)},
    };
    addLst0Keys(o, s);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace

int polar(const Request &request)
{
    Session session;
    if (const int status = openSession(request, session))
        return status;
    const std::optional<core::PolarReading> r = core::observePole(session.input, storage::builtInCatalog());
    if (!r) {
        complain(QStringLiteral("カタログに %1 がありません").arg(QString::fromUtf8(core::poleStarFor(session.input.site.latitudeDeg).catalogName)));
        return 1;
    }
    return output(request.json ? jsonOf(session, *r) : textOf(*r));
}

} // namespace cli
