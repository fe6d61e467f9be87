#include "core/observation.h"

#include <cmath>

#include "core/sidereal.h"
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
    h.clock = in.clock;
    h.longitude = in.longitude;
    h.utcMs = in.utcMs;
    h.lst0FromDate = in.lst0FromDate;
    if (!in.lst0FromDate && in.lst0Day)
        h.utDayShift = static_cast<std::int32_t>(clockDay(in) - *in.lst0Day);
    return h;
}

} // namespace

std::int64_t clockDay(const ObservationInput &in)
{
    // The clock (standard time of day, counted from the shown date's midnight) and the
    // offset give UT counted from that date's 0h UT.
    const double sinceMidnightMs = (in.clock + static_cast<double>(in.zoneOffset) / 86400.0) * static_cast<double>(msPerDay);
    const double midnightMs = static_cast<double>(in.utcMs) - sinceMidnightMs;
    return static_cast<std::int64_t>(std::floor(midnightMs / static_cast<double>(msPerDay) + 0.5));
}

Transit nextTransit(const ObservationInput &input, const ObservationResult &now)
{
    const HourAngleInput in = hourAngleInput(input, now);
    Transit t;
    if (timeOfDayMs(now.hourAngle.hourAngleValue) < 1000) {
        t.utcMs = in.utcMs - ((in.utcMs % 1000) + 1000) % 1000;
        t.altAz = now.altAz;
        return t;
    }
    const double rate = siderealRate(in.lst0FromDate);
    double wait = (1.0 - dayFraction(now.hourAngle.hourAngleValue)) / rate; // days
    if (in.lst0FromDate) {
        // Apparent sidereal time does not run quite evenly; two corrections take the
        // estimate to well under a millisecond.
        for (int i = 0; i < 2; ++i) {
            HourAngleInput at = in;
            at.utcMs = in.utcMs + std::llround(wait * static_cast<double>(msPerDay));
            double off = dayFraction(calculateHourAngle(at).hourAngleValue);
            if (off > 0.5)
                off -= 1.0;
            wait -= off / rate;
        }
    }
    t.utcMs = roundToSecond(static_cast<double>(in.utcMs) + wait * static_cast<double>(msPerDay));
    // On the meridian: an hour angle of 0 (plus the day the calculation adds).
    t.altAz = altAz(input.latitude, 1.0, now.declination);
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

    r.hourAngle = calculateHourAngle(hourAngleInput(in, r));
    r.altAz = altAz(in.latitude, r.hourAngle.hourAngleValue, r.declination);
    return r;
}

} // namespace core
