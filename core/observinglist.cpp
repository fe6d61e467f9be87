#include "core/observinglist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/angles.h"
#include "core/crossing.h"
#include "core/hourangle.h"
#include "core/meridianflip.h"
#include "core/night.h"
#include "core/pointing.h"
#include "core/skycache.h"
#include "core/timevalue.h"

namespace core {

ObservationInput listInput(const ObservationInput &observation, const LinkedObject &object)
{
    ObservationInput in = observation;
    in.target = targetOf(object);
    return in;
}

bool sameListInput(const ObservationInput &a, const ObservationInput &b)
{
    // J2000 plays no part: every fixed object of the list is taken at its J2000 place.
    Options oa = a.options, ob = b.options;
    oa.j2000 = ob.j2000 = false;
    return a.site == b.site && a.zoneOffset == b.zoneOffset && a.summerShift == b.summerShift && a.lst0 == b.lst0
           && a.lst0Day == b.lst0Day && oa == ob && a.horizon == b.horizon;
}

namespace {

// Where the object stands at one calculation of its night: its hour angle and
// declination, radians.
struct HourPlace {
    std::int64_t utcMs;
    double hourAngle, declination;
};

// The object's path at the night chart's steps between calculations an hour apart:
// a star's hour angle runs evenly and its declination stands, the Moon's and the
// planets' nearly, so straight lines through them stay on the path to a fraction of
// an arcsecond, where altitude and azimuth themselves curve. Between two calculations
// the altitude only rises or only falls (the culminations are among them): where it
// stays over the profile's highest point, or under its lowest, the path needs no
// steps between them.
std::vector<SkyPoint> pathThrough(const std::vector<HourPlace> &at, double latitude, const HorizonProfile &profile)
{
    std::vector<SkyPoint> nodes;
    for (const HourPlace &a : at)
        nodes.push_back(skyPointOf(a.utcMs, latitude, a.hourAngle, a.declination));
    std::vector<SkyPoint> path;
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        const HourPlace &a = at[i], &b = at[i + 1];
        path.push_back(nodes[i]);
        const double low = std::min(nodes[i].altitudeDeg, nodes[i + 1].altitudeDeg);
        const double high = std::max(nodes[i].altitudeDeg, nodes[i + 1].altitudeDeg);
        if (low > profile.highestDeg() || high < profile.lowestDeg())
            continue;
        const double turn = std::remainder(b.hourAngle - a.hourAngle, twoPi);
        const std::int64_t steps = std::max<std::int64_t>(1, (b.utcMs - a.utcMs + nightStepMs - 1) / nightStepMs);
        for (std::int64_t k = 1; k < steps; ++k) {
            const double u = double(k) / double(steps);
            path.push_back(skyPointOf(a.utcMs + std::llround(u * double(b.utcMs - a.utcMs)), latitude,
                                      a.hourAngle + u * turn, a.declination + u * (b.declination - a.declination)));
        }
    }
    if (!nodes.empty())
        path.push_back(nodes.back());
    return path;
}

} // namespace

Tonight tonightOf(const ObservationInput &input, std::int64_t startUtcMs, std::int64_t endUtcMs)
{
    Tonight t;
    t.startUtcMs = startUtcMs;
    t.endUtcMs = endUtcMs;
    SkyCache own;
    ObservationInput in = input;
    if (!in.sky)
        in.sky = &own;
    // Rise and set on the geometric altitude, as the night's chart finds them.
    const double horizon = horizonOf(in);
    auto above = [&in, horizon](std::int64_t ms) { return observe(inputAt(in, ms)).altAz.altitude - horizon; };

    const ObservationInput first = inputAt(in, startUtcMs);
    const Transit transit = nextTransit(first, observe(first));
    if (transit.utcMs <= endUtcMs)
        t.transit = transit;

    // Between an upper and a lower culmination the altitude only rises or only falls:
    // with both among the samples, no rise and set can hide between two of them. The
    // lower ones are half the object's day from the upper: a star's day exactly, the
    // Moon's and the planets' nearly, which matters only for a body that grazes the
    // horizon right there.
    std::vector<std::int64_t> times;
    for (std::int64_t ms = startUtcMs; ms < endUtcMs; ms += msPerHour)
        times.push_back(ms);
    times.push_back(endUtcMs);
    const double halfDay = static_cast<double>(msPerDay) / siderealRate(in.options.lst0FromDate) / 2.0;
    for (int k = -2; k <= 2; ++k) {
        const std::int64_t c = transit.utcMs + std::llround(k * halfDay);
        if (c > startUtcMs && c < endUtcMs)
            times.push_back(c);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::vector<double> values;
    values.reserve(times.size());
    std::vector<HourPlace> places;
    for (const std::int64_t ms : times) {
        if (!in.horizon) {
            values.push_back(above(ms));
            continue;
        }
        const ObservationResult r = observe(inputAt(in, ms));
        values.push_back(r.altAz.altitude - horizon);
        places.push_back({ms, r.hourAngle.hourAngleValue * twoPi, r.place.dec});
    }

    // The first crossing of each direction in the night, and where it is.
    for (std::size_t i = 0; i + 1 < times.size() && !(t.rise && t.set); ++i) {
        const bool before = values[i] >= 0.0, after = values[i + 1] >= 0.0;
        if (before == after)
            continue;
        std::optional<HorizonCrossing> &event = after ? t.rise : t.set;
        if (!event) {
            const std::int64_t at = crossingBetween(above, times[i], values[i], times[i + 1], values[i + 1]);
            event = HorizonCrossing{at, observe(inputAt(in, at)).altAz.azimuth};
        }
    }
    if (!t.rise && !t.set) {
        t.circumpolar = values.front() >= 0.0;
        t.neverRises = !t.circumpolar;
    }
    if (t.transit) {
        // The Sun through the same calculation, at the same sidereal time.
        t.transitInDaylight = geometricAltitude(inputAt(in, t.transit->utcMs), Body::Sun) >= sunHorizon;
    }
    if (in.horizon) {
        t.hasHorizon = true;
        t.visible = visibleSpans(*in.horizon, pathThrough(places, in.site.latitudeDeg, *in.horizon), [&in](std::int64_t ms) {
            const AltAzResult p = observe(inputAt(in, ms)).altAz;
            return SkyPoint{ms, p.altitude, northAzimuth(p.azimuth)};
        });
    }
    return t;
}

std::optional<std::string> transitRemark(const Tonight &t)
{
    if (t.neverRises)
        return std::string("昇らない");
    if (!t.transit)
        return std::string("なし");
    if (t.transitInDaylight)
        return std::string("昼");
    return std::nullopt;
}

double transitOrderKey(const Tonight &t)
{
    // Groups far apart: a night is a day or two long, this is some thirty years.
    constexpr double group = 1e12;
    if (!t.transit)
        return 2 * group;
    return (t.neverRises ? group : 0.0) + static_cast<double>(t.transit->utcMs - t.startUtcMs);
}

std::vector<std::size_t> transitOrder(const std::vector<Tonight> &rows)
{
    std::vector<double> keys(rows.size());
    std::transform(rows.begin(), rows.end(), keys.begin(), transitOrderKey);
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

std::optional<double> secondsToLimitTonight(const ObservationInput &in, const ObservationResult &now,
                                            const Tonight &t, int limitMinutes)
{
    if (t.neverRises)
        return std::nullopt;
    const double ha = now.hourAngle.haHours();
    const std::optional<double> seconds =
        secondsToLimit(ha, pierSideFor(ha), limitMinutes, siderealRate(in.options.lst0FromDate));
    if (!seconds || static_cast<double>(in.utcMs) + *seconds * 1000.0 > static_cast<double>(t.endUtcMs))
        return std::nullopt;
    return seconds;
}

std::string limitCellText(std::optional<double> seconds)
{
    if (!seconds)
        return "—";
    if (*seconds <= 0)
        return "超過";
    return hoursMinutesText(static_cast<std::int64_t>(std::floor(*seconds / 60.0)));
}

std::optional<double> actionSecondsTonight(std::optional<double> limitSeconds, int limitMinutes, LimitAction action)
{
    if (!limitSeconds || action != LimitAction::Flip || limitMinutes >= flipPastMeridianMinutes)
        return limitSeconds;
    // A minute of hour angle is as long as a minute of time within a second.
    return *limitSeconds + (flipPastMeridianMinutes - limitMinutes) * 60.0 / siderealRate(true);
}

std::int64_t limitInstant(const ObservationInput &in, const Transit &transit, int limitMinutes)
{
    const double rate = siderealRate(in.options.lst0FromDate);
    const double limitHours = limitMinutes / 60.0;
    std::int64_t at = transit.utcMs + std::llround(limitHours * msPerHour / rate);
    // The Moon's hour angle runs some 3 % slower than a star's, the planets' a little:
    // again from where the object stands then, until it stands on the limit.
    for (int i = 0; i < 6; ++i) {
        const double ha = observe(inputAt(in, at)).hourAngle.haHours();
        const std::int64_t step = std::llround((limitHours - ha) * msPerHour / rate);
        at += step;
        if (std::llabs(step) < 100)
            break;
    }
    return at;
}

ListRow listRowAt(const ObservationInput &in, const Tonight &tonight, int limitMinutes)
{
    ListRow row;
    row.utcMs = in.utcMs;
    row.now = observe(in);
    row.tonight = tonight;
    row.limitSeconds = secondsToLimitTonight(in, row.now, row.tonight, limitMinutes);
    if (in.horizon) {
        row.horizonAltitude = horizonAltitudeAt(*in.horizon, row.now.altAz);
        row.behindHorizon = behindHorizon(*in.horizon, row.now.altAz);
    }
    return row;
}

ListRow listRow(const ObservationInput &observation, const LinkedObject &object, std::int64_t startUtcMs,
                std::int64_t endUtcMs, int limitMinutes)
{
    const ObservationInput in = listInput(observation, object);
    return listRowAt(in, tonightOf(in, startUtcMs, endUtcMs), limitMinutes);
}

CatalogPlace rowsPlace(const ObservationInput &in, const ObservationResult &r)
{
    if (in.target.kind == Target::Kind::J2000) {
        CatalogPlace p;
        p.ra = in.target.place.ra;
        p.dec = in.target.place.dec;
        return p;
    }
    return catalogPlaceOf(r.place, in.utcMs);
}

} // namespace core
