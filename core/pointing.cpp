#include "core/pointing.h"

#include <cmath>
#include <cstdio>

#include <erfa.h>

#include "core/angles.h"
#include "core/bodies.h"
#include "core/hourangle.h"
#include "core/timevalue.h"

namespace core {

namespace {

// "+12.3" or "−4.5" (U+2212, as the places show a minus), rounded to `digits`.
std::string signedText(double value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(value));
    const bool zero = std::string(buf).find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero ? "−" : "+") + std::string(buf);
}

std::string fixedText(double value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
}

// "0h42m": whole minutes, cut.
std::string hoursMinutes(double seconds)
{
    return hoursMinutesText(static_cast<std::int64_t>(std::floor(seconds / 60.0)));
}

} // namespace

double hourAngleHours(double lstHours, double raHours)
{
    return wrap(lstHours - raHours, -12.0, 24.0);
}

PierSide pierSideFor(double haHours)
{
    return wrap(haHours, -12.0, 24.0) < 0 ? PierSide::West : PierSide::East;
}

std::optional<double> secondsToLimit(double haHours, PierSide side, int limitMinutes, double siderealRate)
{
    if (side == PierSide::East || !std::isfinite(haHours) || !(siderealRate > 0))
        return std::nullopt;
    const double siderealHours = limitMinutes / 60.0 - wrap(haHours, -12.0, 24.0);
    return siderealHours * 3600.0 / siderealRate;
}

std::string limitText(std::optional<double> seconds)
{
    if (!seconds)
        return {};
    if (*seconds <= 0)
        return "限界を過ぎています";
    return "限界まで " + hoursMinutes(*seconds);
}

bool limitSoon(std::optional<double> seconds)
{
    return seconds && *seconds < limitWarningSeconds;
}

PointingOffset pointingOffset(double targetRaHours, double targetDecDeg, double mountRaHours, double mountDecDeg)
{
    PointingOffset o;
    // The hour angle is the sidereal time less the right ascension: the object's less
    // the mount's is the mount's right ascension less the object's.
    o.haSeconds = wrap(mountRaHours - targetRaHours, -12.0, 24.0) * 3600.0;
    o.decArcmin = (targetDecDeg - mountDecDeg) * 60.0;
    o.separationArcmin = eraSeps(targetRaHours * pi / 12.0, targetDecDeg / degreesPerRadian, mountRaHours * pi / 12.0,
                                 mountDecDeg / degreesPerRadian)
                         * degreesPerRadian * 60.0;
    return o;
}

std::string offsetText(const PointingOffset &o)
{
    return "時角 " + signedText(o.haSeconds, 1) + "s  赤緯 " + signedText(o.decArcmin, 1) + "′  離角 "
           + fixedText(o.separationArcmin, 1) + "′";
}

bool validMountPlace(double raHours, double decDeg)
{
    return std::isfinite(raHours) && std::isfinite(decDeg) && raHours >= 0.0 && raHours <= 24.0 && decDeg >= -90.0
           && decDeg <= 90.0;
}

double mountLongitude(double longitudeEast)
{
    return wrap(longitudeEast, 0.0, 360.0);
}

bool siteDiffers(double mountLongitudeDeg, double mountLatitude, double longitude, double latitude)
{
    constexpr double tolerance = 0.01;
    const double dl = std::fabs(wrap(mountLongitudeDeg - longitude, -180.0, 360.0));
    return dl > tolerance || std::fabs(mountLatitude - latitude) > tolerance;
}

GotoCheck checkGoto(double altitudeDeg, double sunDistanceDeg, double haHours, int limitMinutes, double siderealRate)
{
    GotoCheck c;
    c.altitudeDeg = altitudeDeg;
    c.sunDistanceDeg = sunDistanceDeg;
    if (!(altitudeDeg >= 0.0)) {
        c.refusal = GotoRefusal::BelowHorizon;
        c.message = "天体は地平線の下にあります（高度 " + signedText(altitudeDeg, 1) + "°、太陽から "
                    + fixedText(sunDistanceDeg, 1) + "°）。導入しません。";
        return c;
    }
    if (!(sunDistanceDeg >= sunAvoidanceDeg)) {
        c.refusal = GotoRefusal::NearSun;
        c.message = "天体が太陽に近すぎます（太陽から " + fixedText(sunDistanceDeg, 1) + "°、"
                    + fixedText(sunAvoidanceDeg, 0) + "° 以内）。導入しません。";
        return c;
    }
    c.limitSeconds = secondsToLimit(haHours, pierSideFor(haHours), limitMinutes, siderealRate);
    c.limitWarning = limitSoon(c.limitSeconds);
    if (c.limitWarning)
        c.message = *c.limitSeconds <= 0 ? std::string("この天体は時角の限界を過ぎています。")
                                         : "この天体は " + hoursMinutes(*c.limitSeconds) + " で時角の限界に達します。";
    return c;
}

double sunDistanceDeg(const ObservationInput &in, const ObservationResult &r)
{
    const ApparentPlace sun = bodyPlace(Body::Sun, in.utcMs, in.site.longitudeDeg, in.site.latitudeDeg);
    return eraSeps(r.place.ra, r.place.dec, sun.ra, sun.dec) * degreesPerRadian;
}

GotoCheck checkGoto(const ObservationInput &in, const ObservationResult &r, int limitMinutes)
{
    return checkGoto(r.altitude, sunDistanceDeg(in, r), r.hourAngle.haHours(), limitMinutes,
                     siderealRate(in.options.lst0FromDate));
}

std::string syncQuestion(const PointingOffset &offset)
{
    return "望遠鏡の位置を天体の位置に合わせます。この差が消えます:\n" + offsetText(offset) + "\n同期しますか？";
}

} // namespace core
