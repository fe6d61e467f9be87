#include "core/pointing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <erfa.h>

#include "core/altaz.h"
#include "core/angles.h"
#include "core/bodies.h"
#include "core/horizon.h"
#include "core/hourangle.h"
#include "core/place.h"
#include "core/timevalue.h"

namespace core {

namespace {

// Always with "." whatever the user's locale, as every other number RYX shows.
std::string fixedText(double value, int digits)
{
    char buf[512]; // room for the largest double in full
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    return error == std::errc() ? std::string(buf, end) : std::string("nan");
}

// "+12.3" or "−4.5" (U+2212, as the places show a minus), rounded to `digits`.
std::string signedText(double value, int digits)
{
    const std::string text = fixedText(std::fabs(value), digits);
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero ? "−" : "+") + text;
}

// Minutes of arc: "−4.5′", and from a degree on "−92°46′" (whole minutes, rounded).
std::string arcText(double arcmin)
{
    // By the text it would have: 59.96′ is a degree.
    if (!(std::llround(std::fabs(arcmin) * 10.0) >= 600))
        return signedText(arcmin, 1) + "′";
    const long long minutes = std::llround(std::fabs(arcmin));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld°%02lld′", arcmin < 0 ? "−" : "+", minutes / 60, minutes % 60);
    return buf;
}

// Seconds of time: "+12.3s", and from four minutes (a degree) on "+12m34s" or
// "+1h02m03s" (whole seconds, rounded).
std::string timeOffsetText(double seconds)
{
    if (!(std::llround(std::fabs(seconds) * 10.0) >= 2400))
        return signedText(seconds, 1) + "s";
    const long long s = std::llround(std::fabs(seconds));
    const char *sign = seconds < 0 ? "−" : "+";
    char buf[64];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%s%lldh%02lldm%02llds", sign, s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%s%lldm%02llds", sign, s / 60, s % 60);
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

bool limitNear(std::optional<double> seconds)
{
    return seconds && *seconds < limitAlarmSeconds;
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
    // The separation has no sign.
    std::string separation = arcText(o.separationArcmin);
    separation.erase(0, separation.starts_with("−") ? std::string("−").size() : 1);
    return "時角 " + timeOffsetText(o.haSeconds) + "  赤緯 " + arcText(o.decArcmin) + "  離角 " + separation;
}

MountSky mountSky(double latitudeDeg, double haHours, double decDeg, bool refraction)
{
    const AltAzResult a = altAz(latitudeDeg, haHours / 24.0, decDeg);
    return MountSky{a.altitude + (refraction ? core::refraction(a.altitude) : 0.0), a.azimuth};
}

std::string mountSkyText(const MountSky &sky)
{
    return "高度 " + signedText(sky.altitudeDeg, 1) + "°  方位角 " + signedText(sky.azimuthDeg, 1) + "°";
}

MountTarget mountTarget(const ObservationInput &input, const ObservationResult &observation)
{
    MountTarget t;
    t.raHours = hoursFromRadians(observation.place.ra);
    t.decDeg = observation.place.dec * degreesPerRadian;
    t.lstHours = hoursOfDay(observation.hourAngle.lstValue);
    t.siderealRate = siderealRate(input.options.lst0FromDate);
    t.moon = input.target.is(Body::Moon);
    return t;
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

Site siteOfMount(double mountLongitudeDeg, double latitudeDeg)
{
    return Site{wrap(mountLongitudeDeg, -180.0, 360.0), latitudeDeg};
}

namespace {

// The object's altitude now and a little later at one place, from the true sidereal
// time.
Altitudes altitudesAt(const ObservationInput &trueTime, const Site &site)
{
    ObservationInput in = trueTime;
    in.site = site;
    const ObservationResult now = observe(in);
    const ObservationResult later = observe(inputAt(in, in.utcMs + static_cast<std::int64_t>(gotoLookAheadSeconds * 1000)));
    Altitudes a;
    a.now = now.altitude;
    a.later = later.altitude;
    if (const std::shared_ptr<const HorizonProfile> &profile = in.horizon) {
        const auto against = [&profile](const AltAzResult &place) {
            return HorizonAt{northAzimuth(place.azimuth), horizonAltitudeAt(*profile, place), place.altitude,
                             behindHorizon(*profile, place)};
        };
        a.horizonNow = against(now.altAz);
        a.horizonLater = against(later.altAz);
    }
    return a;
}

// Where the object is first behind the observer's horizon among the places and
// instants judged, said with the horizon's altitude there; empty when it is nowhere.
std::string behindText(const GotoFacts &f)
{
    struct Judged {
        const std::optional<HorizonAt> &at;
        bool atMount;
        bool later;
    };
    const Judged judged[] = {{f.altitude.horizonNow, false, false},
                             {f.altitude.horizonLater, false, true},
                             {f.mountAltitude.horizonNow, true, false},
                             {f.mountAltitude.horizonLater, true, true}};
    for (const Judged &j : judged) {
        if (!j.at || !j.at->behind || (j.atMount && !f.mountSite))
            continue;
        const std::string where = !f.mountSite ? "" : j.atMount ? "望遠鏡の地点で" : "観測地点で";
        const std::string when = j.later ? " " + fixedText(gotoLookAheadSeconds / 60, 0) + " 分後に" : "";
        return "天体は" + where + when + "地平線の陰" + (j.later ? "に入ります" : "にあります") + "（方位 "
               + fixedText(j.at->azimuthDeg, 1) + "° で地平線の高度 " + signedText(j.at->horizonDeg, 1) + "°、天体の高度 "
               + signedText(j.at->altitudeDeg, 1) + "°）。";
    }
    return {};
}

// "経度 139.7700°、緯度 35.6800°"
std::string siteText(const Site &s)
{
    return "経度 " + fixedText(s.longitudeDeg, 4) + "°、緯度 " + fixedText(s.latitudeDeg, 4) + "°";
}

// Whether the object is below the horizon at one place now, or sets there before the
// look-ahead is over; which, in refusal.
bool setsAt(const Altitudes &a, GotoRefusal &refusal)
{
    if (!(a.now >= 0.0)) {
        refusal = GotoRefusal::BelowHorizon;
        return true;
    }
    if (!(a.later >= 0.0)) {
        refusal = GotoRefusal::SetsSoon;
        return true;
    }
    return false;
}

// The horizon and the Sun at each place judged, then whether the object is low; verb:
// "導入" or "同期". lookAhead: whether the altitude later counts (a goto's, not a
// sync's, which moves nothing).
GotoCheck judge(const GotoFacts &f, bool lookAhead, const std::string &verb)
{
    GotoCheck c;
    c.altitudeDeg = f.altitude.now;
    c.sunDistanceDeg = f.sunDistanceDeg;
    const Altitudes here = lookAhead ? f.altitude : Altitudes{f.altitude.now, f.altitude.now, {}, {}};
    const Altitudes there = lookAhead ? f.mountAltitude : Altitudes{f.mountAltitude.now, f.mountAltitude.now, {}, {}};
    const std::string refused = "。" + verb + "しません。";
    GotoRefusal atPoint = GotoRefusal::None, atMount = GotoRefusal::None;
    const bool downHere = setsAt(here, atPoint);
    const bool downThere = f.mountSite && setsAt(there, atMount);
    if (downHere || downThere) {
        c.refusal = downHere ? atPoint : atMount;
        const std::string later = " → " + fixedText(gotoLookAheadSeconds / 60, 0) + " 分後 ";
        const auto altitudes = [&](const Altitudes &a) {
            return "高度 " + signedText(a.now, 1) + "°" + (lookAhead ? later + signedText(a.later, 1) + "°" : "");
        };
        if (!f.mountSite) {
            c.message = (c.refusal == GotoRefusal::BelowHorizon ? "天体は地平線の下にあります（"
                                                                 : "天体はまもなく地平線の下に沈みます（")
                        + (c.refusal == GotoRefusal::BelowHorizon ? "高度 " + signedText(here.now, 1) + "°"
                                                                  : altitudes(here))
                        + "、太陽から " + fixedText(f.sunDistanceDeg, 1) + "°）" + refused;
        } else {
            // The mount turns by its own site's sky: the goto must be safe at both.
            c.message = "天体は" + std::string(downHere ? "観測地点" : "望遠鏡の地点") + "で地平線の下に"
                        + ((downHere ? atPoint : atMount) == GotoRefusal::BelowHorizon ? "あります" : "沈みます")
                        + "（観測地点 " + siteText(f.point) + " で" + altitudes(here) + "、望遠鏡の地点 "
                        + siteText(*f.mountSite) + " で" + altitudes(there) + "）" + refused;
        }
        return c;
    }
    if (!(f.sunDistanceDeg >= sunAvoidanceDeg)) {
        c.refusal = GotoRefusal::NearSun;
        c.message = "天体が太陽に近すぎます（太陽から " + fixedText(f.sunDistanceDeg, 1) + "°、"
                    + fixedText(sunAvoidanceDeg, 0) + "° 以内）" + refused;
        return c;
    }
    double lowest = std::min(here.now, here.later);
    if (f.mountSite)
        lowest = std::min({lowest, there.now, there.later});
    if (lookAhead && lowest < lowAltitudeDeg) {
        c.low = true;
        c.lowMessage = "天体の高度が " + fixedText(lowAltitudeDeg, 0) + "° より低くなります（最も低いところで "
                       + signedText(lowest, 1) + "°）。";
    }
    if (lookAhead) {
        c.horizonMessage = behindText(f);
        c.behindHorizon = !c.horizonMessage.empty();
    }
    return c;
}

} // namespace

GotoFacts gotoFacts(const ObservationInput &in, const std::optional<Site> &mountSite)
{
    // The sky the mount turns in is the true one: the sidereal time of the instant from
    // ERFA, as with the LST from the date, whatever the rows say.
    ObservationInput trueTime = in;
    trueTime.options.lst0FromDate = true;
    GotoFacts f;
    f.point = in.site;
    const ObservationResult now = observe(trueTime);
    f.altitude = altitudesAt(trueTime, f.point);
    if (mountSite
        && siteDiffers(mountSite->longitudeDeg, mountSite->latitudeDeg, in.site.longitudeDeg, in.site.latitudeDeg)) {
        f.mountSite = siteOfMount(mountSite->longitudeDeg, mountSite->latitudeDeg);
        f.mountAltitude = altitudesAt(trueTime, *f.mountSite);
    }
    f.sunDistanceDeg = sunDistanceDeg(trueTime, now);
    f.haHours = now.hourAngle.haHours();
    f.siderealRate = siderealRate(true);
    return f;
}

GotoCheck checkGoto(const GotoFacts &f, int limitMinutes)
{
    GotoCheck c = judge(f, true, "導入");
    if (c.refusal != GotoRefusal::None)
        return c;
    c.limitSeconds = secondsToLimit(f.haHours, pierSideFor(f.haHours), limitMinutes, f.siderealRate);
    c.limitWarning = limitSoon(c.limitSeconds);
    if (c.limitWarning)
        c.message = *c.limitSeconds <= 0 ? std::string("この天体は時角の限界を過ぎています。")
                                         : "この天体は " + hoursMinutes(*c.limitSeconds) + " で時角の限界に達します。";
    return c;
}

GotoCheck checkSync(const GotoFacts &f)
{
    return judge(f, false, "同期");
}

GotoCheck checkGoto(double altitudeDeg, double sunDistanceDeg, double haHours, int limitMinutes, double siderealRate)
{
    GotoFacts f;
    f.altitude = Altitudes{altitudeDeg, altitudeDeg, {}, {}};
    f.sunDistanceDeg = sunDistanceDeg;
    f.haHours = haHours;
    f.siderealRate = siderealRate;
    return checkGoto(f, limitMinutes);
}

double sunDistanceDeg(const ObservationInput &in, const ObservationResult &r)
{
    const ApparentPlace sun = bodyPlace(Body::Sun, in.utcMs, in.site.longitudeDeg, in.site.latitudeDeg);
    return eraSeps(r.place.ra, r.place.dec, sun.ra, sun.dec) * degreesPerRadian;
}

GotoCheck checkGoto(const ObservationInput &in, int limitMinutes, const std::optional<Site> &mountSite)
{
    return checkGoto(gotoFacts(in, mountSite), limitMinutes);
}

bool syncTooFar(const PointingOffset &offset)
{
    return !(offset.separationArcmin <= syncLimitDeg * 60.0);
}

std::string syncTooFarText(const PointingOffset &offset)
{
    return "離角 " + fixedText(offset.separationArcmin / 60.0, 1) + "° は " + fixedText(syncLimitDeg, 0)
           + "° を超えていて、どの据え付けの誤差よりも大きな差です。別の天体に向いていませんか？";
}

std::string syncQuestion(const PointingOffset &offset)
{
    return "望遠鏡の位置を天体の位置に合わせます。この差が消えます:\n" + offsetText(offset) + "（"
           + fixedText(offset.separationArcmin / 60.0, 2) + "°）\n同期しますか？";
}

} // namespace core
