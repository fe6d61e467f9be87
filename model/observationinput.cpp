#include "model/observationinput.h"

#include "core/angletext.h"
#include "core/catalog.h"
#include "core/point.h"
#include "platform/text.h"
#include "storage/catalogdata.h"

namespace model {

using platform::str;

core::ObservationInput inputOf(const core::Observation &o, const core::RowsRead &rows,
                               const std::optional<core::LinkedObject> &linked, const platform::LocalReading &reading,
                               std::optional<std::int64_t> lst0Day)
{
    core::ObservationInput in;
    in.lst0 = rows.lst0;
    in.target = linked && (linked->body || o.options.j2000) ? core::targetOf(*linked) : rows.target;
    const core::CheckedPoint point = core::checkPoint(o.site.longitudeDeg, o.site.latitudeDeg);
    in.site = {point.longitude, point.latitude};
    // The instant and the zone as this reading of the clock found them: the standard
    // offset, so that UT comes out right all year, in zones with minutes as well.
    in.utcMs = reading.utcMs;
    in.zoneOffset = reading.zoneOffset;
    in.summerShift = reading.dstShift;
    in.options = o.options;
    in.lst0Day = lst0Day ? lst0Day : std::optional<std::int64_t>(platform::dayNumber(reading));
    return in;
}

core::ObservationInput inputOf(const core::Observation &o, const std::optional<core::LinkedObject> &linked,
                               const platform::LocalReading &reading, std::optional<std::int64_t> lst0Day)
{
    return inputOf(o, core::readRows(o.lst0, o.object.rows, o.options.j2000), linked, reading, lst0Day);
}

void takePlace(core::Observation &o, const core::CatalogPlace &place, const std::string &label)
{
    o.object.rows = core::rowTextsOf(place.ra, place.dec, o.object.rows.raInSeconds);
    o.object.memo = label;
    o.options.j2000 = true;
}

core::LinkedObject linkInto(core::Observation &o, const core::CatalogObject &object)
{
    o.object.linkedName = object.name;
    if (object.body) {
        o.object.memo = object.name;
        return core::LinkedObject{object.name, {}, object.body};
    }
    takePlace(o, object.place, object.label);
    return core::LinkedObject{object.name, object.place, std::nullopt};
}

std::optional<core::LinkedObject> linkNamed(const QString &name, bool lookUpCatalog)
{
    const std::string n = str(name);
    if (const std::optional<core::Body> body = core::bodyNamed(n))
        return core::LinkedObject{n, {}, body};
    if (lookUpCatalog && !n.empty())
        if (const core::CatalogObject *o = storage::builtInCatalog().byName(n); o && !o->body)
            return core::LinkedObject{o->name, o->place, std::nullopt};
    return std::nullopt;
}

} // namespace model
