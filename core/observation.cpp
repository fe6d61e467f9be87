#include "core/observation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/angles.h"
#include "core/bodies.h"
#include "core/sidereal.h"
#include "core/skycache.h"
#include "core/timevalue.h"

namespace core {

namespace {

// The fraction of a day, 0 <= f < 1.
double dayFraction(double v)
{
    return v - std::floor(v);
}

std::int64_t roundToSecond(double ms)
{
    return std::llround(ms / 1000.0) * 1000;
}

// The place of the date the calculation takes: a moving object's, the apparent place
// of a J2000 place, or the rows' own.
ApparentPlace placeOf(const ObservationInput &in)
{
    const Target &t = in.target;
    switch (t.kind) {
    case Target::Kind::Body:
        return in.sky ? in.sky->body(t.body, in.utcMs, in.site.longitudeDeg, in.site.latitudeDeg)
                      : bodyPlace(t.body, in.utcMs, in.site.longitudeDeg, in.site.latitudeDeg);
    case Target::Kind::J2000:
        return in.sky ? in.sky->star(t.place, in.utcMs) : apparentPlace(t.place, in.utcMs);
    case Target::Kind::OfDate:
        break;
    }
    return {t.raDays * twoPi, t.decDeg / degreesPerRadian};
}

// A day's fraction as an offset from the nearest whole day, -0.5 .. 0.5.
double offsetFromWhole(double v)
{
    double f = dayFraction(v);
    return f > 0.5 ? f - 1.0 : f;
}

// The LST(0) row the calculation takes at the input's instant, and the day the
// almanac formula counts UT from.
struct Lst0InForce {
    Lst0Row row;
    std::int64_t utDay = 0;
};

Lst0InForce lst0InForce(const ObservationInput &in)
{
    const std::int64_t today = clockDay(in);
    Lst0InForce f{in.lst0, today};
    if (in.options.lst0FromDate || !in.options.lst0AutoStep || !in.lst0Day)
        return f;
    f.utDay = std::max(today, *in.lst0Day);
    if (*in.lst0Day < today)
        f.row = stepRow(in.lst0, today - *in.lst0Day);
    return f;
}

} // namespace

Target Target::ofDate(double raDays, double decDeg)
{
    Target t;
    t.raDays = raDays;
    t.decDeg = decDeg;
    return t;
}

Target Target::j2000(const CatalogPlace &place)
{
    Target t;
    t.kind = Kind::J2000;
    t.place = place;
    return t;
}

Target Target::of(Body body)
{
    Target t;
    t.kind = Kind::Body;
    t.body = body;
    return t;
}

Target targetOf(const LinkedObject &object)
{
    return object.body ? Target::of(*object.body) : Target::j2000(object.place);
}

RowsRead readRows(const TimeRowText &lst0, const ObjectRows &object, bool j2000)
{
    RowsRead r;
    r.lst0 = readLst0Row(lst0);
    const TimeRowReading ra = readTimeRow(object.ra, object.raInSeconds);
    const DecReading dec = readDecRow(object.decDegrees, object.decMinutes);
    const double raDays = timeValue(ra.hour, ra.minute, ra.second, 0);
    const double decDeg = declinationDegrees(dec.degrees, dec.minutes, object.decMinus);
    if (j2000) {
        // Typed values carry no motion, parallax or radial velocity.
        CatalogPlace p;
        p.ra = raDays * twoPi;
        p.dec = decDeg / degreesPerRadian;
        r.target = Target::j2000(p);
    } else {
        r.target = Target::ofDate(raDays, decDeg);
    }
    r.shown = object;
    r.shown.ra = {ra.clearHour ? std::string() : object.ra.hour, ra.clearMinute ? std::string() : object.ra.minute,
                  ra.clearThird ? std::string() : object.ra.third};
    if (dec.clearDegrees)
        r.shown.decDegrees.clear();
    if (dec.clearMinutes)
        r.shown.decMinutes.clear();
    return r;
}

bool usesApparentPlace(const ObservationInput &in)
{
    return in.target.kind != Target::Kind::OfDate;
}

namespace {
// The wall clock's local time at the input's instant, milliseconds since 1970-01-01
// 00:00 local time.
std::int64_t wallMs(const ObservationInput &in)
{
    return in.utcMs + (std::int64_t{in.summerShift} - in.zoneOffset) * 1000;
}
} // namespace

std::int64_t clockDay(const ObservationInput &in)
{
    return floorDiv(wallMs(in), msPerDay);
}

double clockValue(const ObservationInput &in)
{
    // The almanac formula takes UT as this reading plus the offset, in the program's
    // own arithmetic: it is formed as the clock's hours, minutes, seconds and
    // milliseconds are, to the same bits.
    const std::int64_t sinceMidnight = wallMs(in) - clockDay(in) * msPerDay - std::int64_t{in.summerShift} * 1000;
    return timeValue(0, 0, 0, sinceMidnight);
}

ObservationInput inputAt(const ObservationInput &in, std::int64_t utcMs)
{
    ObservationInput at = in;
    at.utcMs = utcMs;
    // A stepping row belongs to the date it was read on.
    if (in.options.lst0AutoStep && !in.lst0Day)
        at.lst0Day = clockDay(in);
    return at;
}

Transit nextTransit(const ObservationInput &input, const ObservationResult &now)
{
    Transit t;
    if (timeOfDayMs(now.hourAngle.hourAngleValue) < 1000) {
        t.utcMs = floorDiv(input.utcMs, 1000) * 1000;
        t.altAz = now.altAz;
        t.altitude = now.altitude;
        t.altitudeText = now.altitudeText;
        return t;
    }
    const double rate = siderealRate(input.options.lst0FromDate);
    double wait = (1.0 - dayFraction(now.hourAngle.hourAngleValue)) / rate; // days
    double declination = usesApparentPlace(input) ? now.place.dec * degreesPerRadian : input.target.decDeg;
    // The whole calculation again at each estimate, at that instant, until the
    // meridian is within a millisecond: a place of the date moves (a planet, the Moon;
    // a star by precession), apparent sidereal time does not run quite evenly, and a
    // typed LST(0) row may belong to another date past midnight. Within one date the
    // typed formula runs at its even rate, and the first estimate is exact.
    for (int i = 0; i < 8; ++i) {
        const ObservationResult r =
            observe(inputAt(input, input.utcMs + std::llround(wait * static_cast<double>(msPerDay))));
        if (usesApparentPlace(input))
            declination = r.place.dec * degreesPerRadian;
        const double off = offsetFromWhole(r.hourAngle.hourAngleValue);
        wait -= off / rate;
        if (std::fabs(off) * static_cast<double>(msPerDay) < 1.0)
            break;
    }
    t.utcMs = roundToSecond(static_cast<double>(input.utcMs) + wait * static_cast<double>(msPerDay));
    // On the meridian: an hour angle of 0 (plus the day the calculation adds).
    t.altAz = altAz(input.site.latitudeDeg, 1.0, declination);
    t.altitude = t.altAz.altitude + (input.options.refraction ? refraction(t.altAz.altitude) : 0.0);
    t.altitudeText = input.options.refraction ? degreeText(t.altitude) : t.altAz.altitudeText;
    return t;
}

ObservationResult observe(const ObservationInput &in)
{
    ObservationResult r;
    const Lst0InForce row = lst0InForce(in);
    r.lst0 = row.row.read;
    r.lst0UtDay = row.utDay;
    r.lst0Fields = in.options.lst0FromDate ? lst0FieldsForDay(clockDay(in)) : row.row.shown;

    const bool apparent = usesApparentPlace(in);
    r.place = placeOf(in);
    r.raPlaceText = raText(r.place.ra);
    r.decPlaceText = decText(r.place.dec);

    HourAngleInput h;
    h.lst0 = r.lst0;
    h.raDays = apparent ? r.place.ra / twoPi : in.target.raDays;
    h.zoneOffset = in.zoneOffset;
    h.clock = clockValue(in);
    h.longitude = in.site.longitudeDeg;
    h.utcMs = in.utcMs;
    h.lst0FromDate = in.options.lst0FromDate;
    h.utDayShift = static_cast<std::int32_t>(clockDay(in) - r.lst0UtDay);
    h.sky = in.sky;
    r.hourAngle = calculateHourAngle(h);

    const double declination = apparent ? r.place.dec * degreesPerRadian : in.target.decDeg;
    r.altAz = altAz(in.site.latitudeDeg, r.hourAngle.hourAngleValue, declination);
    r.altitude = r.altAz.altitude;
    r.altitudeText = r.altAz.altitudeText;
    if (in.options.refraction) {
        r.altitude += refraction(r.altAz.altitude);
        r.altitudeText = degreeText(r.altitude);
    }
    return r;
}

double geometricAltitude(const ObservationInput &in, Body body)
{
    ObservationInput at = in;
    at.target = Target::of(body);
    at.options.refraction = false;
    return observe(at).altAz.altitude;
}

bool Lst0Check::off() const
{
    return std::fabs(errorSeconds) > 5.0;
}

std::optional<Lst0Check> checkLst0(const ObservationInput &in)
{
    if (in.options.lst0FromDate)
        return std::nullopt;
    const Lst0InForce row = lst0InForce(in);
    const TimeRowReading &read = row.row.read;
    const double day = apparentSiderealTimeOfDay(row.utDay);
    Lst0Check c;
    c.errorSeconds = offsetFromWhole(timeValue(read.hour, read.minute, read.second, 0) - day) * 86400.0;
    c.dayValue = lst0FieldsOf(day);
    return c;
}

std::string lst0Text(const TimeRowText &f)
{
    return f.hour + "h" + f.minute + "." + f.third + "m";
}

std::string lst0DifferenceText(double seconds)
{
    const long s = std::lround(std::fabs(seconds));
    char text[32];
    if (s >= 3600)
        return hoursMinutesText(s / 60);
    if (s >= 60)
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

std::string lst0Warning(const Lst0Check &check)
{
    return "LST(0) の入力値はこの日の値と " + lst0DifferenceText(check.errorSeconds) + " 違います（この日の値 "
           + lst0Text(check.dayValue) + "）";
}

} // namespace core
