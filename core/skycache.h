#pragma once
// Places of the date for many nearby instants: the one-second ticks of the window,
// a night's samples for a chart. What takes the time in a place of the date is
// independent of the object (precession-nutation and the Earth's orbit, some 80 us
// together); this class computes it at whole hours and interpolates between them,
// which moves a place by 1e-5" at most and sidereal time by 0.01 us: far below
// anything shown.
#include <array>
#include <cstdint>

#include <erfa.h>

#include "core/body.h"
#include "core/erfatime.h"
#include "core/place.h"
#include "core/skyparts.h"

namespace core {

// Instants may come in any order (ticks forward, a clock set back, a sweep across a
// night, jumps of decades); each call stands on its own. Not for sharing between
// threads: give each its own.
class SkyCache {
public:
    // Greenwich apparent sidereal time in days, 0 <= t < 1: apparentSiderealTime.
    double siderealTime(std::int64_t utcMs);
    // apparentPlace of a catalogue star.
    ApparentPlace star(const CatalogPlace &place, std::int64_t utcMs);
    // bodyPlace of a body (the point matters for the Moon only).
    ApparentPlace body(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg);

private:
    // The slow part computed in full at one whole hour, its numbers in one row.
    using Slow = std::array<double, 13>;
    struct Node {
        std::int64_t hour = 0;
        double tt1 = 0.0, tt2 = 0.0;
        Slow slow{};
        std::uint64_t lastUse = 0;
        bool valid = false;
    };
    // The instant asked for last, with its slow part and star-independent parameters.
    struct Instant {
        std::int64_t utcMs = 0;
        ErfaTime time;
        sky::Frame frame;
        sky::Earth earth;
        eraASTROM astrom{};
        bool valid = false;
    };

    const Instant &at(std::int64_t utcMs);
    const Node &node(std::int64_t hour);

    // Hours kept, the least recently used replaced: a day and a night's chart with
    // room to spare, in whatever order it is swept.
    std::array<Node, 32> nodes_{};
    std::uint64_t uses_ = 0;
    Instant last_;
};

} // namespace core
