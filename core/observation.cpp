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

// A row's texts as the fields show them once read: a cleared field is empty.
TimeRowText shownRow(const TimeRowText &typed, const TimeRowReading &read)
{
    return {read.clearHour ? std::string() : typed.hour, read.clearMinute ? std::string() : typed.minute,
            read.clearThird ? std::string() : typed.third};
}

std::int64_t roundToSecond(double ms)
{
    return std::llround(ms / 1000.0) * 1000;
}


HourAngleInput hourAngleInput(const ObservationInput &in, const ObservationResult &r)
{
    HourAngleInput h;
    h.lst0 = r.lst0;
    h.ra = r.ra;
    h.zoneOffset = in.zoneOffset;
    h.clock = clockValue(in);
    h.longitude = in.longitude;
    h.utcMs = in.utcMs;
    h.lst0FromDate = in.lst0FromDate;
    h.utDayShift = static_cast<std::int32_t>(clockDay(in) - r.lst0UtDay);
    if (usesApparentPlace(in))
        h.raDays = r.place.ra / twoPi;
    h.sky = in.sky;
    return h;
}

// The place of the date the calculation takes, when it takes one: a moving object's,
// or the apparent place of the J2000 rows or of the linked object.
std::optional<ApparentPlace> placeOfDate(const ObservationInput &in, const ObservationResult &r)
{
    if (in.linked && in.linked->body) {
        const Body b = *in.linked->body;
        return in.sky ? in.sky->body(b, in.utcMs, in.longitude, in.latitude)
                      : bodyPlace(b, in.utcMs, in.longitude, in.latitude);
    }
    if (!in.j2000)
        return std::nullopt;
    CatalogPlace p;
    if (in.linked) {
        p = in.linked->place;
    } else {
        // Typed values carry no motion, parallax or radial velocity.
        p.ra = timeValue(r.ra.hour, r.ra.minute, r.ra.second, 0) * twoPi;
        p.dec = r.declination / degreesPerRadian;
    }
    return in.sky ? in.sky->star(p, in.utcMs) : apparentPlace(p, in.utcMs);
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
    TimeRowText fields;
    std::int64_t utDay = 0;
};

Lst0InForce lst0InForce(const ObservationInput &in)
{
    const std::int64_t today = clockDay(in);
    Lst0InForce f{in.lst0, today};
    if (in.lst0FromDate || !in.lst0AutoStep || !in.lst0Day)
        return f;
    f.utDay = std::max(today, *in.lst0Day);
    for (std::int64_t d = *in.lst0Day; d < today; ++d) {
        const Lst0Fields stepped = advanceLst0(readTimeRow(f.fields, false));
        f.fields = {stepped.hour, stepped.minute, stepped.hundredths};
    }
    return f;
}

} // namespace

bool usesApparentPlace(const ObservationInput &in)
{
    return in.j2000 || (in.linked && in.linked->body);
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
    if (in.lst0AutoStep && !in.lst0Day)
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
    const double rate = siderealRate(input.lst0FromDate);
    double wait = (1.0 - dayFraction(now.hourAngle.hourAngleValue)) / rate; // days
    double declination = usesApparentPlace(input) ? now.place.dec * degreesPerRadian : now.declination;
    // The whole calculation again at each estimate, at that instant, until the
    // meridian is within a millisecond: a place of the date moves (a planet, the Moon;
    // a star by precession), apparent sidereal time does not run quite evenly, and a
    // typed LST(0) row may belong to another date past midnight. Within one date the
    // typed formula runs at its even rate, and the first estimate is exact.
    {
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
    }
    t.utcMs = roundToSecond(static_cast<double>(input.utcMs) + wait * static_cast<double>(msPerDay));
    // On the meridian: an hour angle of 0 (plus the day the calculation adds).
    t.altAz = altAz(input.latitude, 1.0, declination);
    t.altitude = t.altAz.altitude + (input.refraction ? refraction(t.altAz.altitude) : 0.0);
    t.altitudeText = input.refraction ? degreeText(t.altitude) : t.altAz.altitudeText;
    return t;
}

ObservationResult observe(const ObservationInput &in)
{
    ObservationResult r;
    const Lst0InForce row = lst0InForce(in);
    r.lst0 = readTimeRow(row.fields, false);
    r.lst0UtDay = row.utDay;
    r.ra = readTimeRow(in.ra, in.raInSeconds);
    r.dec = readDecRow(in.decDegrees, in.decMinutes);
    r.declination = declinationDegrees(r.dec.degrees, r.dec.minutes, in.decMinus);
    r.raFields = shownRow(in.ra, r.ra);
    r.decDegreesField = r.dec.clearDegrees ? std::string() : in.decDegrees;
    r.decMinutesField = r.dec.clearMinutes ? std::string() : in.decMinutes;
    if (in.lst0FromDate) {
        r.lst0Fields = lst0FieldsForDay(clockDay(in));
    } else {
        const TimeRowText shown = shownRow(row.fields, r.lst0);
        r.lst0Fields = {shown.hour, shown.minute, shown.third};
    }

    const std::optional<ApparentPlace> ofDate = placeOfDate(in, r);
    if (ofDate)
        r.place = *ofDate;
    else
        r.place = {timeValue(r.ra.hour, r.ra.minute, r.ra.second, 0) * twoPi, r.declination / degreesPerRadian};
    r.raPlaceText = raText(r.place.ra);
    r.decPlaceText = decText(r.place.dec);
    if (in.linked && in.linked->body)
        r.movingRows = rowTextsOf(r.place.ra, r.place.dec, in.raInSeconds);

    r.hourAngle = calculateHourAngle(hourAngleInput(in, r));
    const double declination = ofDate ? r.place.dec * degreesPerRadian : r.declination;
    r.altAz = altAz(in.latitude, r.hourAngle.hourAngleValue, declination);
    r.altitude = r.altAz.altitude;
    r.altitudeText = r.altAz.altitudeText;
    if (in.refraction) {
        r.altitude += refraction(r.altAz.altitude);
        r.altitudeText = degreeText(r.altitude);
    }
    return r;
}

bool Lst0Check::off() const
{
    return std::fabs(errorSeconds) > 5.0;
}

std::optional<Lst0Check> checkLst0(const ObservationInput &in)
{
    if (in.lst0FromDate)
        return std::nullopt;
    const Lst0InForce row = lst0InForce(in);
    const TimeRowReading read = readTimeRow(row.fields, false);
    const double day = apparentSiderealTimeOfDay(row.utDay);
    Lst0Check c;
    c.errorSeconds = offsetFromWhole(timeValue(read.hour, read.minute, read.second, 0) - day) * 86400.0;
    c.dayValue = lst0FieldsOf(day);
    return c;
}

std::string lst0Text(const Lst0Fields &f)
{
    return f.hour + "h" + f.minute + "." + f.hundredths + "m";
}

std::string lst0DifferenceText(double seconds)
{
    const long s = std::lround(std::fabs(seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
    else if (s >= 60)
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
