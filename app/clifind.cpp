// --find: the catalogue's matches for a name, best first.
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "core/angles.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "storage/catalogdata.h"

namespace cli {

namespace {
// At most this many: a script that wants the best match takes the first line.
constexpr std::size_t listed = 50;
} // namespace

int find(const Request &request)
{
    const core::Catalog &catalog = storage::builtInCatalog();
    const auto found = catalog.search(request.findText.toStdString(), listed);
    if (found.empty()) {
        complain(QStringLiteral("天体が見つかりません: %1").arg(request.findText));
        return 1;
    }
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
            if (!o->body) {
                j.insert(QStringLiteral("ra"), qstr(core::raText(o->place.ra)));
                j.insert(QStringLiteral("dec"), qstr(core::decText(o->place.dec)));
                j.insert(QStringLiteral("ra_hours"), o->place.ra * 12.0 / core::pi);
                j.insert(QStringLiteral("dec_deg"), o->place.dec * core::degreesPerRadian);
            }
            all.append(j);
        }
        return output(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    }
    // One a line, the fields apart by tabs: name as the find list shows it, type,
    // magnitude, J2000 place, and last the constellation's Japanese name.
    QString out;
    for (const core::CatalogObject *o : found) {
        const QString magnitude = std::isnan(o->magnitude) ? QString() : QString::number(o->magnitude, 'f', 2);
        const QString ra = o->body ? QString() : qstr(core::raText(o->place.ra));
        const QString dec = o->body ? QString() : qstr(core::decText(o->place.dec));
        const core::Constellation *c = catalog.constellation(o->constellation);
        out += printable(qstr(core::listName(*o))) + QLatin1Char('\t') + qstr(o->type) + QLatin1Char('\t') + magnitude
               + QLatin1Char('\t') + ra + QLatin1Char('\t') + dec + QLatin1Char('\t') + (c ? qstr(c->japanese) : QString())
               + QLatin1Char('\n');
    }
    return output(out);
}

} // namespace cli
