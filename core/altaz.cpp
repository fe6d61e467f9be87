#include "core/altaz.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/numtext.h"

namespace core {

namespace {

double toRad(double deg)
{
    return deg * pi * (1.0 / 180.0);
}

double toDeg(double rad)
{
    return (1.0 / pi) * rad * 180.0;
}

// Rounding can push an argument just past ±1 (object on the meridian or at the
// zenith); the true value is then ±1. A ratio with a vanishing divisor (the zenith
// itself) has no direction at all and counts as 0.
double clampUnit(double x)
{
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, -1.0, 1.0);
}

double ratio(double num, double den)
{
    const double r = num / den;
    return std::isfinite(r) ? r : 0.0;
}

} // namespace

std::string degreeText(double value)
{
    std::string text = std::fabs(value) < 0.0001 ? std::string("0") : generalNumberText(value);
    if (text.size() > 6)
        text.resize(6);
    return text + degreeMark;
}

AltAzResult altAz(double latitudeDeg, double hourAngleDays, double declinationDeg)
{
    const double phi = toRad(latitudeDeg);
    double t = hourAngleDays;
    if (t > 1.0)
        t = t - std::trunc(t);
    const double h = t * 360 * pi * (1.0 / 180.0);
    const double delta = toRad(declinationDeg);

    const double alt = std::asin(clampUnit(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h)));
    const double cosAlt = std::cos(alt);
    const double a0 = std::acos(clampUnit(ratio(std::sin(phi) * std::cos(delta) * std::cos(h) - std::cos(phi) * std::sin(delta), cosAlt)));
    const double s0 = std::asin(clampUnit(ratio(std::cos(delta) * std::sin(h), cosAlt)));

    AltAzResult r;
    r.altitude = toDeg(alt);
    double a = toDeg(a0);
    double s = toDeg(s0);

    if (degreeText(a) != degreeText(s)) {
        // Fold both readings into 0..360 from south towards west.
        if (a >= 0 && a < 90) {
            if (s >= -90 && s < 0) {
                a = 360 - a;
                s = 360 + s;
            }
        } else if (a >= 90 && a <= 180) {
            if (s >= 0 && s <= 90) {
                s = 180 - s;
            } else if (s >= -90 && s < 0) {
                a = 360 - a;
                s = 180 - s;
            }
        }
        r.warning = degreeText(a) != degreeText(s) ? Warning::Show : Warning::Hide;
    }
    r.azimuth = a;
    r.azimuthCheck = s;
    r.altitudeText = degreeText(r.altitude);
    r.azimuthText = degreeText(a);
    return r;
}

} // namespace core
