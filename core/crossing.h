#pragma once
// Where a function of time changes sign: the one root finder of every crossing the
// program looks for, the night's events (rise, set, twilight), the observing list's
// and the spans above the observer's own horizon.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace core {

// The instant where f (positive on one side of the event) changes sign between a and
// b, fa = f(a) and fb = f(b) of opposite signs, found to within a second: regula falsi
// with the Illinois rule, which halves the value of an end that stays, then the
// straight line through the bracket's ends, which a smooth curve follows there to far
// better than a millisecond. An altitude near the horizon is close to straight over
// an hour, so a few calculations do what halving would take a dozen for. A step that
// does not halve the bracket is followed by a halving, so that where f jumps (an
// object crossing a wall of the horizon) the bracket closes on the jump at least as
// fast as by halving alone.
template <class F>
std::int64_t crossingBetween(F &&f, std::int64_t a, double fa, std::int64_t b, double fb)
{
    double weightA = fa, weightB = fb; // the ends' values, one of them halved while it stays
    int stays = 0;                     // -1: a stayed last, +1: b stayed last
    bool halve = false;
    while (b - a > 1000) {
        const std::int64_t width = b - a;
        // Never on an end, so that the bracket shrinks at every step.
        const double part = weightA / (weightA - weightB);
        const std::int64_t m =
            halve || !std::isfinite(part)
                ? a + width / 2
                : std::clamp<std::int64_t>(a + std::llround(part * static_cast<double>(width)), a + 250, b - 250);
        const double fm = f(m);
        if ((fm >= 0.0) == (fb >= 0.0)) {
            b = m;
            fb = weightB = fm;
            if (stays == -1)
                weightA /= 2;
            stays = -1;
        } else {
            a = m;
            fa = weightA = fm;
            if (stays == +1)
                weightB /= 2;
            stays = +1;
        }
        halve = !halve && (b - a) * 2 > width;
    }
    const double part = fa == fb ? 0.5 : fa / (fa - fb);
    return a + std::llround(part * static_cast<double>(b - a));
}

} // namespace core
