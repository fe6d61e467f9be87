#include "core/point.h"

#include <cmath>

#include "core/entry.h"
#include "core/numtext.h"
#include "core/timevalue.h"

namespace core {

CheckedPoint checkPoint(double longitude, double latitude)
{
    CheckedPoint p{longitude, latitude, 0};
    if (!(longitude >= -180 && longitude <= 180)) {
        p.longitude = defaultLongitude;
        ++p.beeps;
    }
    if (!(latitude >= -90 && latitude <= 90)) {
        p.latitude = defaultLatitude;
        ++p.beeps;
    }
    return p;
}

PointFields splitCoordinate(double value)
{
    PointFields f;
    f.negative = value < 0;
    if (f.negative)
        value *= -1;
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    f.whole = generalNumberText(whole);
    const double v = fraction * 100 + 0.5;
    const auto n = static_cast<int>(v);
    f.hundredths = v >= 10 ? std::to_string(n) : hundredthsText(n);
    return f;
}

double joinCoordinate(const std::string &whole, const std::string &fraction, bool negative, int wholeDefault)
{
    double value = toIntDef(whole, wholeDefault);
    const int b = toIntDef(fraction, 0);
    if (b > 0)
        value += charCount(fraction) == 1 ? b * 0.1 : b * 0.01;
    if (negative)
        value *= -1;
    return value;
}

std::string zoneText(int offsetSecondsWest)
{
    if (offsetSecondsWest == 0)
        return "GMT";
    const double d = std::fabs(offsetSecondsWest * (1.0 / 86400.0));
    return (offsetSecondsWest > 0 ? "-" : "+") + formatHourMinute(d);
}

} // namespace core
