#include "core/observation.h"

#include <cmath>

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

constexpr double twoPi = 6.283185307179586476925287;
constexpr double degreesPerRadian = 360.0 / twoPi;

HourAngleInput hourAngleInput(const ObservationInput &in, const ObservationResult &r)
{
    HourAngleInput h;
    h.lst0 = r.lst0;
    h.ra = r.ra;
    h.zoneOffset = in.zoneOffset;
    h.clock = in.clock;
    h.longitude = in.longitude;
    h.utcMs = in.utcMs;
    h.lst0FromDate = in.lst0FromDate;
    if (!in.lst0FromDate && in.lst0Day)
        h.utDayShift = static_cast<std::int32_t>(clockDay(in) - *in.lst0Day);
    if (usesApparentPlace(in))
        h.raDays = r.place.ra / twoPi;
    if (in.sky && in.lst0FromDate)
        h.gast = in.sky->siderealTime(in.utcMs);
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

} // namespace

bool usesApparentPlace(const ObservationInput &in)
{
    return in.j2000 || (in.linked && in.linked->body);
}

std::int64_t clockDay(const ObservationInput &in)
{
    // The clock (standard time of day, counted from the shown date's midnight) and the
    // offset give UT counted from that date's 0h UT.
    const double sinceMidnightMs = (in.clock + static_cast<double>(in.zoneOffset) / 86400.0) * static_cast<double>(msPerDay);
    const double midnightMs = static_cast<double>(in.utcMs) - sinceMidnightMs;
    return static_cast<std::int64_t>(std::floor(midnightMs / static_cast<double>(msPerDay) + 0.5));
}

ObservationInput inputAt(const ObservationInput &in, std::int64_t utcMs)
{
    ObservationInput at = in;
    at.utcMs = utcMs;
    // Local standard time is UTC less the offset (seconds west); the clock is its time
    // of day. UT, which is all the calculation takes from the two, comes out exact
    // whatever the day; the row's day stays, so the almanac formula counts UT on from it.
    const std::int64_t local = utcMs - static_cast<std::int64_t>(in.zoneOffset) * 1000;
    at.clock = static_cast<double>(local - (local / msPerDay - (local % msPerDay < 0 ? 1 : 0)) * msPerDay) / static_cast<double>(msPerDay);
    at.lst0Day = in.lst0Day ? in.lst0Day : std::optional<std::int64_t>(clockDay(in));
    return at;
}

Transit nextTransit(const ObservationInput &input, const ObservationResult &now)
{
    const HourAngleInput in = hourAngleInput(input, now);
    Transit t;
    auto shown = [&input](Transit &tr, double declination) {
        // On the meridian: an hour angle of 0 (plus the day the calculation adds).
        tr.altAz = altAz(input.latitude, 1.0, declination);
        tr.altitude = tr.altAz.altitude + (input.refraction ? refraction(tr.altAz.altitude) : 0.0);
        tr.altitudeText = input.refraction ? degreeText(tr.altitude) : tr.altAz.altitudeText;
    };
    if (timeOfDayMs(now.hourAngle.hourAngleValue) < 1000) {
        t.utcMs = in.utcMs - ((in.utcMs % 1000) + 1000) % 1000;
        t.altAz = now.altAz;
        t.altitude = now.altitude;
        t.altitudeText = now.altitudeText;
        return t;
    }
    const double rate = siderealRate(in.lst0FromDate);
    double wait = (1.0 - dayFraction(now.hourAngle.hourAngleValue)) / rate; // days
    if (usesApparentPlace(input)) {
        // The place moves (a planet, the Moon; a star by precession): the whole
        // calculation again at each estimate, until the meridian is within a
        // millisecond.
        double declination = now.place.dec * degreesPerRadian;
        for (int i = 0; i < 8; ++i) {
            const ObservationResult r =
                observe(inputAt(input, input.utcMs + std::llround(wait * static_cast<double>(msPerDay))));
            declination = r.place.dec * degreesPerRadian;
            const double off = offsetFromWhole(r.hourAngle.hourAngleValue);
            wait -= off / rate;
            if (std::fabs(off) * static_cast<double>(msPerDay) < 1.0)
                break;
        }
        t.utcMs = roundToSecond(static_cast<double>(in.utcMs) + wait * static_cast<double>(msPerDay));
        shown(t, declination);
        return t;
    }
    if (in.lst0FromDate) {
        // Apparent sidereal time does not run quite evenly; two corrections take the
        // estimate to well under a millisecond.
        for (int i = 0; i < 2; ++i) {
            HourAngleInput at = in;
            at.utcMs = in.utcMs + std::llround(wait * static_cast<double>(msPerDay));
            wait -= offsetFromWhole(calculateHourAngle(at).hourAngleValue) / rate;
        }
    }
    t.utcMs = roundToSecond(static_cast<double>(in.utcMs) + wait * static_cast<double>(msPerDay));
    shown(t, now.declination);
    return t;
}

ObservationResult observe(const ObservationInput &in)
{
    ObservationResult r;
    r.lst0 = readTimeRow(in.lst0, false);
    r.ra = readTimeRow(in.ra, in.raInSeconds);
    r.dec = readDecRow(in.decDegrees, in.decMinutes);
    r.declination = declinationDegrees(r.dec.degrees, r.dec.minutes, in.decMinus);
    r.raFields = shownRow(in.ra, r.ra);
    r.decDegreesField = r.dec.clearDegrees ? std::string() : in.decDegrees;
    r.decMinutesField = r.dec.clearMinutes ? std::string() : in.decMinutes;
    if (in.lst0FromDate) {
        r.lst0Fields = lst0FieldsForDay(in.lst0Day ? *in.lst0Day : clockDay(in));
    } else {
        const TimeRowText shown = shownRow(in.lst0, r.lst0);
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

} // namespace core
