#include "telescope/mountdevice.h"

#include <cmath>

namespace telescope {

namespace {

const PropertyCopy *find(const Properties &properties, const char *name)
{
    const auto p = properties.find(name);
    return p == properties.end() ? nullptr : &p->second;
}

bool has(const Properties &properties, const char *name, const char *element)
{
    const PropertyCopy *p = find(properties, name);
    return p && p->find(element);
}

} // namespace

Capabilities capabilitiesOf(const Properties &properties)
{
    Capabilities c;
    c.canGoto = find(properties, kCoordinates) != nullptr;
    c.canSync = c.canGoto && has(properties, kCoordSet, "SYNC");
    c.canAbort = has(properties, kAbort, "ABORT");
    c.canPark = has(properties, kPark, "PARK");
    c.canUnpark = has(properties, kPark, "UNPARK");
    c.canTrackOn = has(properties, kTrackState, "TRACK_ON");
    c.canTrackOff = has(properties, kTrackState, "TRACK_OFF");
    c.lunarTracking = has(properties, kTrackMode, "TRACK_LUNAR");
    c.trackingAtGoto = has(properties, kCoordSet, "TRACK");
    c.keepsSite = find(properties, kSite) != nullptr;
    c.keepsTime = find(properties, kTime) != nullptr;
    c.reportsPierSide = find(properties, kPierSide) != nullptr;
    return c;
}

bool valuesInRange(const PropertyCopy &p)
{
    const auto value = [&p](const char *name) -> std::optional<double> {
        const Element *e = p.find(name);
        return e ? std::optional<double>(e->number) : std::nullopt;
    };
    if (p.name == kCoordinates) {
        const auto ra = value("RA"), dec = value("DEC");
        return ra && dec && core::validMountPlace(*ra, *dec);
    }
    if (p.name == kSite) {
        const auto lat = value("LAT"), lon = value("LONG"), elev = value("ELEV");
        return lat && lon && std::isfinite(*lat) && std::isfinite(*lon) && *lat >= -90 && *lat <= 90 && *lon >= -180
               && *lon <= 360 && (!elev || std::isfinite(*elev));
    }
    return true;
}

std::optional<MountPlace> placeOf(const PropertyCopy &coordinates, qint64 utcMs)
{
    const Element *ra = coordinates.find("RA");
    const Element *dec = coordinates.find("DEC");
    if (!ra || !dec)
        return std::nullopt;
    return MountPlace{core::mountRaHours(ra->number), dec->number, utcMs};
}

const PropertyCopy *DeviceState::property(const char *propertyName) const
{
    const auto d = properties.find(name);
    if (name.empty() || d == properties.end())
        return nullptr;
    return find(d->second, propertyName);
}

core::PierSide DeviceState::pierSide() const
{
    const PropertyCopy *p = property(kPierSide);
    const std::string on = p ? p->onElement() : std::string();
    return on == "PIER_WEST" ? core::PierSide::West : on == "PIER_EAST" ? core::PierSide::East : core::PierSide::Unknown;
}

std::optional<bool> DeviceState::tracking() const
{
    const PropertyCopy *p = property(kTrackState);
    const std::string on = p ? p->onElement() : std::string();
    if (on == "TRACK_ON")
        return true;
    if (on == "TRACK_OFF")
        return false;
    return std::nullopt;
}

bool DeviceState::parked() const
{
    const PropertyCopy *p = property(kPark);
    return p && p->state != PropertyState::Busy && p->onElement() == "PARK";
}

std::optional<MountSite> DeviceState::site() const
{
    const PropertyCopy *p = property(kSite);
    const Element *lat = p ? p->find("LAT") : nullptr;
    const Element *lon = p ? p->find("LONG") : nullptr;
    if (!lat || !lon)
        return std::nullopt;
    const Element *elev = p->find("ELEV");
    return MountSite{lon->number, lat->number, elev ? elev->number : 0.0};
}

MountFacts DeviceState::facts(bool moving) const
{
    const PropertyCopy *c = property(kCoordinates);
    const PropertyCopy *p = property(kPark);
    MountFacts f;
    f.moving = moving;
    f.coordinatesBusy = c && c->state == PropertyState::Busy;
    f.parkBusy = p && p->state == PropertyState::Busy;
    f.parked = parked();
    f.tracking = tracking();
    f.pierSide = pierSide();
    return f;
}

void DeviceState::refreshCapabilities()
{
    const auto d = properties.find(name);
    capabilities = name.empty() || d == properties.end() ? Capabilities{} : capabilitiesOf(d->second);
}

} // namespace telescope
