#include "core/hourangle.h"

#include "core/angles.h"
#include "core/sidereal.h"
#include "core/skycache.h"
#include "core/timevalue.h"

namespace core {

namespace {

// Each step is formed in extended precision and rounded to double where it is
// stored, so results agree to the last bit with the almanac arithmetic the
// program has always used.
double rd(long double v)
{
    return static_cast<double>(v);
}

double rowValue(const TimeRowReading &r)
{
    return timeValue(r.hour, r.minute, r.second, 0);
}

} // namespace

HourAngleResult calculateHourAngle(const HourAngleInput &in)
{
    constexpr long double perSecond = 1.0L / 86400.0L;
    constexpr double almanacRate = 1.002738;
    constexpr long double perDegree = 1.0L / 360.0L;
    constexpr float oneDay = 1.0f;
    constexpr float halfDay = 0.5f;

    const double l = rd(static_cast<long double>(in.longitude) * perDegree);
    HourAngleResult r;
    if (in.lst0FromDate) {
        const double gast = in.sky ? in.sky->siderealTime(in.utcMs) : apparentSiderealTime(in.utcMs);
        r.lstValue = rd(static_cast<long double>(gast) + l);
    } else {
        const double u = rd(static_cast<long double>(in.zoneOffset) * perSecond);
        double ut = rd(static_cast<long double>(in.clock) + u);
        if (in.utDayShift != 0)
            ut = rd(static_cast<long double>(ut) + in.utDayShift);
        const double s = rd(static_cast<long double>(ut) * almanacRate);
        const double e0 = rowValue(in.lst0);
        const double a = rd(static_cast<long double>(e0) + s);
        r.lstValue = rd(static_cast<long double>(a) + l);
    }
    const double e1 = in.raDays;
    const double d = rd(static_cast<long double>(r.lstValue) - e1);
    r.hourAngleValue = rd(static_cast<long double>(d) + oneDay);
    r.lstText = formatHms(r.lstValue);
    r.haText = formatHms(r.hourAngleValue);
    r.ha2Text = formatHms(rd(static_cast<long double>(r.hourAngleValue) + halfDay));
    return r;
}

double siderealRate(bool lst0FromDate)
{
    // The almanac formula's factor, or the ratio of the mean sidereal to the solar
    // day that the date-based sidereal time follows.
    return lst0FromDate ? 1.00273781191135448 : 1.002738;
}

double HourAngleResult::haHours() const
{
    return wrap(hourAngleValue * 24.0, -12.0, 24.0);
}

namespace {
TimeRowText lst0FieldsOfTime(double t)
{
    const TimeOfDay tod = splitTimeOfDay(t);
    return {twoDigits(tod.hour), twoDigits(tod.minute), hundredthsText(tod.second * 100 / 60)};
}
} // namespace

TimeRowText advanceLst0(const TimeRowReading &lst0)
{
    return lst0FieldsOfTime(rd(static_cast<long double>(rowValue(lst0)) + timeValue(0, 3, 57, 0)));
}

TimeRowText retreatLst0(const TimeRowReading &lst0)
{
    return lst0FieldsOfTime(rd(static_cast<long double>(rowValue(lst0)) - timeValue(0, 3, 57, 0)));
}

Lst0Row stepRow(Lst0Row row, std::int64_t days)
{
    for (; days > 0; --days)
        row = readLst0Row(advanceLst0(row.read));
    for (; days < 0; ++days)
        row = readLst0Row(retreatLst0(row.read));
    return row;
}

} // namespace core
