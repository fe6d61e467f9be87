#include "core/night.h"

#include <cmath>

#include "core/altaz.h"
#include "core/bodies.h"
#include "core/crossing.h"
#include "core/skycache.h"
#include "core/timevalue.h"

namespace core {

namespace {

// The sky of one night: the object through the one calculation, and the Sun and the
// Moon at the same local sidereal time, all from one cache of the slow sky parts.
class NightSky {
public:
    explicit NightSky(const ObservationInput &in) : m_in(in) { m_in.sky = &m_cache; }
    NightSky(const NightSky &) = delete;
    NightSky &operator=(const NightSky &) = delete;

    ObservationInput inputAt(std::int64_t utcMs) const { return core::inputAt(m_in, utcMs); }
    ObservationResult object(std::int64_t utcMs) const { return observe(inputAt(utcMs)); }

    // A body's geometric altitude through the same calculation, at the same local
    // sidereal time.
    double altitude(Body body, std::int64_t utcMs) const { return geometricAltitude(inputAt(utcMs), body); }

private:
    ObservationInput m_in; // its sky points at m_cache: not to be copied or moved
    SkyCache m_cache;
};

enum class Direction { Up, Down };
enum class Which { First, Last };

// The sample interval in which the sampled values cross `level` in the direction
// asked for, the first or the last such in the night; -1 when there is none.
long intervalCrossing(const std::vector<double> &values, double level, Direction d, Which w)
{
    long found = -1;
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const bool before = values[i] >= level, after = values[i + 1] >= level;
        if (before == after || after != (d == Direction::Up))
            continue;
        found = static_cast<long>(i);
        if (w == Which::First)
            break;
    }
    return found;
}

// The event where the sampled function crosses `level`, refined on the function
// itself; unset when the samples show no such crossing.
template <class F>
std::optional<std::int64_t> event(const std::vector<std::int64_t> &times, const std::vector<double> &values,
                                  double level, Direction d, Which w, F &&altitudeAt)
{
    const long i = intervalCrossing(values, level, d, w);
    if (i < 0)
        return std::nullopt;
    const auto k = static_cast<std::size_t>(i);
    auto f = [&](std::int64_t t) { return altitudeAt(t) - level; };
    return crossingBetween(f, times[k], values[k] - level, times[k + 1], values[k + 1] - level);
}

} // namespace

std::string noEventText(const ObjectEvents &events)
{
    if (events.circumpolar)
        return "沈まない";
    if (events.neverRises)
        return "昇らない";
    return "なし";
}

double horizonOf(const ObservationInput &in)
{
    if (in.target.is(Body::Moon))
        return moonHorizon;
    if (in.target.is(Body::Sun))
        return sunHorizon;
    return objectHorizon;
}

Night computeNight(const ObservationInput &input, std::int64_t startUtcMs, std::int64_t endUtcMs)
{
    Night night;
    night.startUtcMs = startUtcMs;
    night.endUtcMs = endUtcMs;
    NightSky sky(input);

    std::vector<std::int64_t> times;
    for (std::int64_t t = startUtcMs; t < endUtcMs; t += nightStepMs)
        times.push_back(t);
    times.push_back(endUtcMs);

    // The object's geometric altitude beside the shown one: the events are on the
    // geometric altitude (see objectHorizon), so that they are the same with
    // refraction on or off; refraction then lifts the object to the horizon seen.
    std::vector<double> object, sun, moon;
    object.reserve(times.size());
    sun.reserve(times.size());
    moon.reserve(times.size());
    night.samples.reserve(times.size());
    for (const std::int64_t t : times) {
        const ObservationResult r = sky.object(t);
        object.push_back(r.altAz.altitude);
        sun.push_back(sky.altitude(Body::Sun, t));
        moon.push_back(sky.altitude(Body::Moon, t));
        night.samples.push_back(
            {t, r.altitude, sun.back(), moon.back(), r.altAz.altitude, northAzimuth(r.altAz.azimuth), 0.0});
    }

    auto sunAt = [&sky](std::int64_t t) { return sky.altitude(Body::Sun, t); };
    auto moonAt = [&sky](std::int64_t t) { return sky.altitude(Body::Moon, t); };
    auto objectAt = [&sky](std::int64_t t) { return sky.object(t).altAz.altitude; };

    // Evening events are the first going down, morning ones the last coming up: near
    // the polar circles the Sun may graze a level twice in one night.
    night.sunSet = event(times, sun, sunHorizon, Direction::Down, Which::First, sunAt);
    night.civilDusk = event(times, sun, civilTwilight, Direction::Down, Which::First, sunAt);
    night.nauticalDusk = event(times, sun, nauticalTwilight, Direction::Down, Which::First, sunAt);
    night.astronomicalDusk = event(times, sun, astronomicalTwilight, Direction::Down, Which::First, sunAt);
    night.astronomicalDawn = event(times, sun, astronomicalTwilight, Direction::Up, Which::Last, sunAt);
    night.nauticalDawn = event(times, sun, nauticalTwilight, Direction::Up, Which::Last, sunAt);
    night.civilDawn = event(times, sun, civilTwilight, Direction::Up, Which::Last, sunAt);
    night.sunRise = event(times, sun, sunHorizon, Direction::Up, Which::Last, sunAt);
    if (!night.sunSet && !night.sunRise) {
        night.sunUp = sun.front() >= sunHorizon;
        night.sunDown = !night.sunUp;
    }

    // A star's day is four minutes short of the night's 24 hours, so one rising just
    // after the night's start rises again just before its end: the first counts.
    const double horizon = horizonOf(input);
    auto crossing = [&](Direction d) -> std::optional<HorizonCrossing> {
        const std::optional<std::int64_t> t = event(times, object, horizon, d, Which::First, objectAt);
        if (!t)
            return std::nullopt;
        return HorizonCrossing{*t, sky.object(*t).altAz.azimuth};
    };
    night.rise = crossing(Direction::Up);
    night.set = crossing(Direction::Down);
    if (!night.rise && !night.set) {
        night.circumpolar = object.front() >= horizon;
        night.neverRises = !night.circumpolar;
    }
    const ObservationInput first = sky.inputAt(startUtcMs);
    const Transit transit = nextTransit(first, observe(first));
    if (transit.utcMs <= endUtcMs)
        night.transit = transit;

    if (input.horizon) {
        const HorizonProfile &profile = *input.horizon;
        std::vector<SkyPoint> path;
        path.reserve(night.samples.size());
        for (NightSample &s : night.samples) {
            s.horizonAltitude = profile.altitudeAt(s.azimuthDeg);
            path.push_back({s.utcMs, s.geometricAltitude, s.azimuthDeg});
        }
        night.hasHorizon = true;
        night.visible = visibleSpans(profile, path, [&sky](std::int64_t t) {
            const AltAzResult p = sky.object(t).altAz;
            return SkyPoint{t, p.altitude, northAzimuth(p.azimuth)};
        });
    }

    night.moonRise = event(times, moon, moonHorizon, Direction::Up, Which::First, moonAt);
    night.moonSet = event(times, moon, moonHorizon, Direction::Down, Which::First, moonAt);
    night.moonIllumination = core::moonIllumination(startUtcMs + (endUtcMs - startUtcMs) / 2);
    return night;
}

} // namespace core
