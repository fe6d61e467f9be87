#pragma once
// Places of the date for many nearby instants: the one-second ticks of the window,
// a night's samples for a chart. What takes the time in a place of the date is
// independent of the object (precession-nutation and the Earth's orbit, some 80 us
// together), or for the Moon and the planets their series (a tenth of a millisecond
// or more each); this class computes them at whole hours and interpolates between
// them, which moves a star's place by 1e-5" at most, sidereal time by 0.01 us and a
// body's place by 0.02": far below anything shown.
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
// threads: give each its own; and body() calls libnova, which only the calculation's
// thread may (ephemeris.h).
class SkyCache {
public:
    // Greenwich apparent sidereal time in days, 0 <= t < 1: apparentSiderealTime.
    double siderealTime(std::int64_t utcMs);
    // apparentPlace of a catalogue star.
    ApparentPlace star(const CatalogPlace &place, std::int64_t utcMs);
    // bodyPlace of a body (the point matters for the Moon only).
    ApparentPlace body(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg);

private:
    // The slow part computed in full at one whole hour, its numbers in one row; and
    // the moving bodies' geometry there, each computed when first asked for.
    using Slow = std::array<double, 13>;
    static constexpr std::size_t bodyCount = 9;
    struct Node {
        std::int64_t hour = 0;
        ErfaTime time;
        Slow slow{};
        std::array<sky::BodyGeometry, bodyCount> bodies{};
        std::array<bool, bodyCount> hasBody{};
        std::uint64_t lastUse = 0;
        bool valid = false;
    };
    // The instant asked for last, with its slow part and star-independent parameters,
    // and the three hours it is interpolated from, with their weights.
    struct Instant {
        std::int64_t utcMs = 0;
        ErfaTime time;
        sky::Frame frame;
        sky::Earth earth;
        eraASTROM astrom{};
        std::array<std::int64_t, 3> hours{};
        std::array<double, 3> weights{};
        bool valid = false;
    };

    const Instant &at(std::int64_t utcMs);
    Node &node(std::int64_t hour);
    // A moving body's geometry at the instant asked for last.
    sky::BodyGeometry geometry(Body body);

    // Hours kept, the least recently used replaced: a day and a night's chart with
    // room to spare, in whatever order it is swept.
    std::array<Node, 32> nodes_{};
    std::uint64_t uses_ = 0;
    Instant last_;
};

} // namespace core
