#include "core/horizon.h"

#include <algorithm>
#include <cmath>

#include "core/altaz.h"
#include "core/angles.h"
#include "core/crossing.h"

namespace core {

namespace {

// An azimuth brought into 0 <= a < 360.
double normalized(double deg)
{
    return wrap(deg, 0.0, 360.0);
}

// An azimuth's change from one step to the next, the short way round: -180 < d <= 180.
double turn(double fromDeg, double toDeg)
{
    double d = std::fmod(toDeg - fromDeg, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

bool byAzimuth(const HorizonPoint &a, const HorizonPoint &b)
{
    return a.azimuthDeg < b.azimuthDeg;
}

} // namespace

double northAzimuth(double southAzimuthDeg)
{
    return normalized(southAzimuthDeg + 180.0);
}

double southAzimuth(double northAzimuthDeg)
{
    return normalized(northAzimuthDeg - 180.0);
}

HorizonProfile::HorizonProfile(std::vector<HorizonPoint> points)
{
    // 360 comes first among the points at north: it ends the circle on the way round
    // from the west, where a point written at 0 starts it.
    std::vector<HorizonPoint> atEnd, rest;
    for (const HorizonPoint &p : points) {
        const HorizonPoint q{normalized(p.azimuthDeg), std::clamp(p.altitudeDeg, horizonLowestDeg, horizonHighestDeg)};
        (p.azimuthDeg >= 360.0 ? atEnd : rest).push_back(q);
    }
    m_points = std::move(atEnd);
    m_points.insert(m_points.end(), rest.begin(), rest.end());
    std::stable_sort(m_points.begin(), m_points.end(), byAzimuth);
    if (m_points.empty())
        m_points.push_back({0.0, 0.0}); // never from a file: a level horizon
    const auto [low, high] = std::minmax_element(m_points.begin(), m_points.end(),
                                                 [](const auto &a, const auto &b) { return a.altitudeDeg < b.altitudeDeg; });
    m_lowest = low->altitudeDeg;
    m_highest = high->altitudeDeg;
}

double HorizonProfile::altitudeAt(double azimuthDeg) const
{
    const double a = normalized(azimuthDeg);
    const HorizonPoint key{a, 0.0};
    const auto lo = std::lower_bound(m_points.begin(), m_points.end(), key, byAzimuth);
    const auto hi = std::upper_bound(lo, m_points.end(), key, byAzimuth);
    if (lo != hi)
        return std::max_element(lo, hi, [](const auto &p, const auto &q) { return p.altitudeDeg < q.altitudeDeg; })
            ->altitudeDeg;
    return stretchFrom(a, true).startAltitudeDeg;
}

HorizonProfile::Stretch HorizonProfile::stretchFrom(double azimuthDeg, bool increasing) const
{
    const double a = normalized(azimuthDeg);
    const HorizonPoint key{a, 0.0};
    // The points on either side: the last one at or before (after) the azimuth on the
    // way, and the first one past it, round north where the list ends.
    const auto next = increasing ? std::upper_bound(m_points.begin(), m_points.end(), key, byAzimuth)
                                 : std::lower_bound(m_points.begin(), m_points.end(), key, byAzimuth);
    const HorizonPoint &left = next == m_points.begin() ? m_points.back() : *(next - 1);
    const HorizonPoint &right = next == m_points.end() ? m_points.front() : *next;
    const double leftAz = next == m_points.begin() ? left.azimuthDeg - 360.0 : left.azimuthDeg;
    const double rightAz = next == m_points.end() ? right.azimuthDeg + 360.0 : right.azimuthDeg;
    const double width = rightAz - leftAz; // > 0: the list is sorted
    const double slope = (right.altitudeDeg - left.altitudeDeg) / width;
    Stretch s;
    s.startAltitudeDeg = left.altitudeDeg + slope * (a - leftAz);
    s.slope = increasing ? slope : -slope;
    s.lengthDeg = increasing ? rightAz - a : a - leftAz;
    s.endAzimuthDeg = increasing ? right.azimuthDeg : left.azimuthDeg;
    return s;
}

double horizonAltitudeAt(const HorizonProfile &profile, const AltAzResult &place)
{
    return profile.altitudeAt(northAzimuth(place.azimuth));
}

bool behindHorizon(const HorizonProfile &profile, const AltAzResult &place)
{
    return place.altitude < horizonAltitudeAt(profile, place);
}

SkyPoint skyPointOf(std::int64_t utcMs, double latitudeDeg, double hourAngleRad, double declinationRad)
{
    const double phi = latitudeDeg / degreesPerRadian;
    const double sinAlt = std::sin(phi) * std::sin(declinationRad)
                          + std::cos(phi) * std::cos(declinationRad) * std::cos(hourAngleRad);
    const double north = std::sin(declinationRad) * std::cos(phi)
                         - std::cos(declinationRad) * std::cos(hourAngleRad) * std::sin(phi);
    const double east = -std::cos(declinationRad) * std::sin(hourAngleRad);
    return {utcMs, std::asin(std::clamp(sinAlt, -1.0, 1.0)) * degreesPerRadian,
            normalized(std::atan2(east, north) * degreesPerRadian)};
}

namespace {

// A change between hidden and seen along the path: when, and which way.
struct Change {
    std::int64_t utcMs;
    bool up; // the object comes out from behind the profile
};

// The changes along the path as it is drawn between its points: within one step the
// object's altitude and azimuth move evenly, and the profile is straight between two
// of its points, so between the azimuths where the step meets a point of the profile
// the object's height over the profile is straight too: its sign changes once at
// most there, and where the profile has a wall, it may jump.
std::vector<Change> changesAlong(const HorizonProfile &profile, const std::vector<SkyPoint> &path, bool above)
{
    std::vector<Change> changes;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const SkyPoint &p0 = path[k], &p1 = path[k + 1];
        // A step over the profile's highest point, or under its lowest, changes
        // nothing: most of a night's steps, for most objects.
        const double low = std::min(p0.altitudeDeg, p1.altitudeDeg), high = std::max(p0.altitudeDeg, p1.altitudeDeg);
        if (low > profile.highestDeg() || high < profile.lowestDeg()) {
            const bool over = low > profile.highestDeg();
            if (over != above)
                changes.push_back({p0.utcMs, over});
            above = over;
            continue;
        }
        const double d = turn(p0.azimuthDeg, p1.azimuthDeg);
        const bool increasing = d >= 0.0;
        const double total = std::fabs(d);
        const double span = static_cast<double>(p1.utcMs - p0.utcMs);
        auto altitude = [&](double u) { return p0.altitudeDeg + u * (p1.altitudeDeg - p0.altitudeDeg); };
        auto instant = [&](double u) { return p0.utcMs + std::llround(u * span); };
        auto change = [&](double u, bool up) {
            changes.push_back({instant(u), up});
            above = up;
        };
        // From one point of the profile to the next, each stretch starting on the
        // point's own azimuth, so that every step moves on by a whole stretch.
        double azimuth = p0.azimuthDeg, travelled = 0.0;
        for (;;) {
            const HorizonProfile::Stretch s = profile.stretchFrom(azimuth, increasing);
            const double step = std::min(s.lengthDeg, total - travelled);
            const double u0 = total > 0.0 ? travelled / total : 0.0;
            const double u1 = total > 0.0 ? (travelled + step) / total : 1.0;
            const double f0 = altitude(u0) - s.startAltitudeDeg;
            const double f1 = altitude(u1) - s.at(step);
            if ((f0 >= 0.0) != above)
                change(u0, f0 >= 0.0); // a wall passed
            if ((f1 >= 0.0) != above)
                change(u0 + f0 / (f0 - f1) * (u1 - u0), f1 >= 0.0);
            if (s.lengthDeg >= total - travelled)
                break;
            travelled += s.lengthDeg;
            azimuth = s.endAzimuthDeg;
        }
    }
    return changes;
}

} // namespace

std::vector<VisibleSpan> visibleSpans(const HorizonProfile &profile, const std::vector<SkyPoint> &path,
                                      const std::function<SkyPoint(std::int64_t)> &placeAt)
{
    if (path.empty())
        return {};
    const std::int64_t start = path.front().utcMs, end = path.back().utcMs;
    const bool aboveAtStart = !profile.behind(path.front().altitudeDeg, path.front().azimuthDeg);
    std::vector<Change> changes = changesAlong(profile, path, aboveAtStart);

    // Each change found again on the true place: in a bracket about it, wider until
    // the object is on the right side at either end, never reaching half way to the
    // next change. A change the true place does not show there (the object grazing
    // the profile by less than the path's own error) keeps its time.
    auto height = [&](std::int64_t t) {
        const SkyPoint p = placeAt(t);
        return p.altitudeDeg - profile.altitudeAt(p.azimuthDeg);
    };
    std::vector<std::int64_t> found(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change &c = changes[i];
        const std::int64_t low = i > 0 ? changes[i - 1].utcMs + (c.utcMs - changes[i - 1].utcMs) / 2 : start;
        const std::int64_t high = i + 1 < changes.size() ? c.utcMs + (changes[i + 1].utcMs - c.utcMs) / 2 : end;
        found[i] = c.utcMs;
        for (std::int64_t reach = 30'000;; reach *= 4) {
            const std::int64_t a = std::max(low, c.utcMs - reach), b = std::min(high, c.utcMs + reach);
            const double fa = height(a), fb = height(b);
            if ((fa >= 0.0) != c.up && (fb >= 0.0) == c.up) {
                found[i] = crossingBetween(height, a, fa, b, fb);
                break;
            }
            if (a == low && b == high)
                break;
        }
    }

    std::vector<VisibleSpan> spans;
    std::int64_t from = start;
    bool above = aboveAtStart;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].up) {
            from = found[i];
        } else if (above && found[i] > from) {
            spans.push_back({from, found[i]});
        }
        above = changes[i].up;
    }
    if (above && end > from)
        spans.push_back({from, end});
    return spans;
}

} // namespace core
