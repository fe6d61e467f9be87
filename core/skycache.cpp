#include "core/skycache.h"

#include <algorithm>
#include <cmath>

#include <erfam.h>

#include "core/timevalue.h"

namespace core {

namespace {

// The slow part's numbers in a row, for interpolation, and back.
std::array<double, 13> pack(const sky::Frame &f, const sky::Earth &e)
{
    return {f.x, f.y, f.s, f.eo, e.pvb[0][0], e.pvb[0][1], e.pvb[0][2], e.pvb[1][0], e.pvb[1][1], e.pvb[1][2],
            e.ph[0], e.ph[1], e.ph[2]};
}

void unpack(const std::array<double, 13> &v, sky::Frame &f, sky::Earth &e)
{
    f = {v[0], v[1], v[2], v[3]};
    for (int i = 0; i < 3; ++i) {
        e.pvb[0][i] = v[4 + i];
        e.pvb[1][i] = v[7 + i];
        e.ph[i] = v[10 + i];
    }
}

// TT of a node less TT of the instant, days.
double ttOffset(double nodeTt1, double nodeTt2, const ErfaTime &t)
{
    return (nodeTt1 - t.tt1) + (nodeTt2 - t.tt2);
}

} // namespace

SkyCache::Node &SkyCache::node(std::int64_t hour)
{
    ++uses_;
    const auto found = std::find_if(nodes_.begin(), nodes_.end(), [hour](const Node &n) { return n.valid && n.hour == hour; });
    if (found != nodes_.end()) {
        found->lastUse = uses_;
        return *found;
    }
    Node &n = *std::min_element(nodes_.begin(), nodes_.end(),
                                [](const Node &a, const Node &b) { return a.lastUse < b.lastUse; });
    n.time = erfaTime(hour * msPerHour);
    n.hour = hour;
    n.slow = pack(sky::frameAt(n.time), sky::earthAt(n.time));
    n.hasBody.fill(false);
    n.lastUse = uses_;
    n.valid = true;
    return n;
}

const SkyCache::Instant &SkyCache::at(std::int64_t utcMs)
{
    if (last_.valid && last_.utcMs == utcMs)
        return last_;
    last_.utcMs = utcMs;
    last_.time = erfaTime(utcMs);
    // Quadratic through the nearest whole hour and its neighbours, in TT (which runs
    // on evenly across a leap second, where UTC does not). Over an hour the slow part
    // is so smooth that the third-order term left out is some 1e-7": the nutation's
    // shortest terms (days) set it.
    const std::int64_t nearest = floorDiv(utcMs + msPerHour / 2, msPerHour);
    const Node *n[3] = {&node(nearest - 1), &node(nearest), &node(nearest + 1)};
    double d[3];
    for (int i = 0; i < 3; ++i) {
        last_.hours[i] = n[i]->hour;
        d[i] = ttOffset(n[i]->time.tt1, n[i]->time.tt2, last_.time);
    }
    last_.weights = {d[1] * d[2] / ((d[0] - d[1]) * (d[0] - d[2])), d[0] * d[2] / ((d[1] - d[0]) * (d[1] - d[2])),
                     d[0] * d[1] / ((d[2] - d[0]) * (d[2] - d[1]))};
    const auto &w = last_.weights;
    Slow slow{};
    for (std::size_t k = 0; k < slow.size(); ++k)
        slow[k] = w[0] * n[0]->slow[k] + w[1] * n[1]->slow[k] + w[2] * n[2]->slow[k];
    unpack(slow, last_.frame, last_.earth);
    last_.astrom = sky::astromOf(last_.time, last_.frame, last_.earth);
    last_.valid = true;
    return last_;
}

double SkyCache::siderealTime(std::int64_t utcMs)
{
    const Instant &i = at(utcMs);
    return sky::siderealAngle(i.time, i.frame) / ERFA_D2PI;
}

ApparentPlace SkyCache::star(const CatalogPlace &place, std::int64_t utcMs)
{
    const Instant &i = at(utcMs);
    return sky::starPlace(place, i.astrom, i.frame.eo);
}

sky::BodyGeometry SkyCache::geometry(Body body)
{
    // The same quadratic as the slow part's. Over an hour the Moon's geocentric
    // place follows it to 0.02" (its monthly turn sets the third-order term); the
    // planets' far better. The observer's part of the Moon's place, which turns with
    // the Earth in a day, is not interpolated: moonPlace adds it at the instant.
    const auto b = static_cast<std::size_t>(body);
    sky::BodyGeometry g;
    for (std::size_t i = 0; i < 3; ++i) {
        Node &n = node(last_.hours[i]);
        if (!n.hasBody[b]) {
            n.bodies[b] = sky::bodyGeometry(body, n.time);
            n.hasBody[b] = true;
        }
        for (int k = 0; k < 3; ++k) {
            g.geo[k] += last_.weights[i] * n.bodies[b].geo[k];
            g.helio[k] += last_.weights[i] * n.bodies[b].helio[k];
        }
    }
    return g;
}

ApparentPlace SkyCache::body(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg)
{
    const Instant &i = at(utcMs);
    if (body == Body::Sun)
        return sky::sunPlace(i.earth, i.astrom, i.frame.eo);
    const sky::BodyGeometry g = geometry(body);
    if (body == Body::Moon)
        return sky::moonPlace(i.time, i.frame, g, longitudeDeg, latitudeDeg);
    return sky::planetPlace(g, i.astrom, i.frame.eo);
}

} // namespace core
