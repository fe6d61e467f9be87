// --find: the catalogue's matches for a name, best first.
#include <cmath>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/angles.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/observation.h"
#include "core/skycache.h"
#include "model/observationinput.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "storage/catalogdata.h"
#include "storage/settings.h"

namespace cli {

namespace {
// At most this many: a script that wants the best match takes the first line.
constexpr std::size_t listed = 50;

// Where an object is shown: a star's or deep-sky object's J2000 place; the Moon's or
// a planet's place of the date now, as the find window shows it (the Moon seen from
// the point of ryx.ini), since they have no catalogue place.
class Places {
public:
    Places() : m_reading(platform::localNow()) {}

    core::ApparentPlace of(const core::CatalogObject &o)
    {
        if (!o.body)
            return {o.place.ra, o.place.dec};
        if (!m_observation)
            m_observation =
                storage::observationOf(storage::readSettings(storage::settingsFilePath(platform::programDir(), false)));
        core::ObservationInput in = model::inputOf(*m_observation, core::LinkedObject{o.name, {}, o.body}, m_reading,
                                                   platform::dayNumber(m_reading));
        in.sky = &m_sky;
        return core::observe(in).place;
    }

private:
    platform::LocalReading m_reading;
    std::optional<core::Observation> m_observation;
    core::SkyCache m_sky;
};

} // namespace

int find(const Request &request)
{
    const core::Catalog &catalog = storage::builtInCatalog();
    const auto found = catalog.search(request.findText.toStdString(), listed);
    if (found.empty()) {
        complain(QStringLiteral("天体が見つかりません: %1").arg(request.findText));
        return 1;
    }
    Places places;
    if (request.json) {
        QJsonArray all;
        for (const core::CatalogObject *o : found) {
            const core::Constellation *c = catalog.constellation(o->constellation);
            QJsonObject j{{QStringLiteral("name"), qstr(o->name)},
                          {QStringLiteral("label"), qstr(o->label)},
                          {QStringLiteral("name_ja"), o->nameJa.empty() ? QJsonValue() : QJsonValue(qstr(o->nameJa))},
                          {QStringLiteral("constellation"), c ? QJsonValue(qstr(c->abbreviation)) : QJsonValue()},
                          {QStringLiteral("type"), qstr(o->type)},
                          {QStringLiteral("magnitude"), std::isnan(o->magnitude) ? QJsonValue() : QJsonValue(o->magnitude)},
                          {QStringLiteral("moving"), o->body.has_value()}};
            const core::ApparentPlace p = places.of(*o);
            j.insert(QStringLiteral("ra"), qstr(core::raText(p.ra)));
            j.insert(QStringLiteral("dec"), qstr(core::decText(p.dec)));
            j.insert(QStringLiteral("ra_hours"), core::hoursFromRadians(p.ra));
            j.insert(QStringLiteral("dec_deg"), p.dec * core::degreesPerRadian);
            all.append(j);
        }
        return output(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    }
    // One a line, the fields apart by tabs: name as the find list shows it, type,
    // magnitude, place, and last the constellation's Japanese name.
    QString out;
    for (const core::CatalogObject *o : found) {
        const QString magnitude = std::isnan(o->magnitude) ? QString() : QString::number(o->magnitude, 'f', 2);
        const core::ApparentPlace p = places.of(*o);
        const QString ra = qstr(core::raText(p.ra));
        const QString dec = qstr(core::decText(p.dec));
        const core::Constellation *c = catalog.constellation(o->constellation);
        out += printable(qstr(core::listName(*o))) + QLatin1Char('\t') + qstr(o->type) + QLatin1Char('\t') + magnitude
               + QLatin1Char('\t') + ra + QLatin1Char('\t') + dec + QLatin1Char('\t') + (c ? qstr(c->japanese) : QString())
               + QLatin1Char('\n');
    }
    return output(out);
}

} // namespace cli
