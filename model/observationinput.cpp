#include "model/observationinput.h"

#include "core/angletext.h"
#include "core/catalog.h"
#include "core/point.h"
#include "platform/text.h"
#include "storage/catalogdata.h"

namespace model {

using platform::qstr;
using platform::str;

core::ObservationInput inputOf(const storage::SettingsRecord &s, const std::optional<core::LinkedObject> &linked,
                               const platform::LocalReading &reading, std::optional<std::int64_t> lst0Day)
{
    core::ObservationInput in;
    in.lst0 = {str(s.lst0Hour), str(s.lst0Min1), str(s.lst0Min2)};
    in.ra = {str(s.object.raHour), str(s.object.raMin1), str(s.object.raMin2)};
    in.raInSeconds = s.object.sec;
    in.decDegrees = str(s.object.decDeg);
    in.decMinutes = str(s.object.decMin);
    in.decMinus = !s.object.mark;
    const core::CheckedPoint point = core::checkPoint(s.longitude, s.latitude);
    in.longitude = point.longitude;
    in.latitude = point.latitude;
    // The instant and the zone as this reading of the clock found them: the standard
    // offset, so that UT comes out right all year, in zones with minutes as well.
    in.utcMs = reading.utcMs;
    in.zoneOffset = reading.zoneOffset;
    in.summerShift = reading.dstShift;
    in.lst0FromDate = s.lst0FromDate;
    in.lst0AutoStep = s.lst0Auto;
    in.lst0Day = lst0Day ? lst0Day : std::optional<std::int64_t>(platform::dayNumber(reading));
    in.j2000 = s.j2000;
    in.refraction = s.refraction;
    in.linked = linked;
    return in;
}

core::LinkedObject linkInto(storage::SettingsRecord &s, const core::CatalogObject &o)
{
    s.object.linkedName = qstr(o.name);
    if (o.body) {
        s.object.memo = qstr(o.name);
        return core::LinkedObject{o.name, {}, o.body};
    }
    const core::RowTexts rows = core::rowTextsOf(o.place.ra, o.place.dec, s.object.sec);
    s.object.raHour = qstr(rows.ra.hour);
    s.object.raMin1 = qstr(rows.ra.minute);
    s.object.raMin2 = qstr(rows.ra.third);
    s.object.mark = !rows.decMinus;
    s.object.decDeg = qstr(rows.decDegrees);
    s.object.decMin = qstr(rows.decMinutes);
    s.object.memo = qstr(o.label);
    s.j2000 = true;
    return core::LinkedObject{o.name, o.place, std::nullopt};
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
