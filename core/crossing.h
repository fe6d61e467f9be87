#pragma once
// Where a function of time changes sign: the one root finder of the night's events
// (rise, set, twilight) and of the spans above the observer's own horizon.
#include <cmath>
#include <cstdint>

namespace core {

// The instant where f (positive on one side of the event) changes sign between a and
// b, fa = f(a) and fb = f(b) of opposite signs: halved until the bracket is under a
// second, then the straight line through its ends, which a smooth curve follows there
// to far better than a millisecond. Where f jumps (an object crossing a wall of the
// horizon) the halving closes on the jump just the same, to within the second.
template <class F>
std::int64_t crossingBetween(F &&f, std::int64_t a, double fa, std::int64_t b, double fb)
{
    while (b - a > 1000) {
        const std::int64_t m = a + (b - a) / 2;
        const double fm = f(m);
        if ((fm >= 0.0) == (fa >= 0.0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
            fb = fm;
        }
    }
    const double part = fa == fb ? 0.5 : fa / (fa - fb);
    return a + std::llround(part * static_cast<double>(b - a));
}

} // namespace core
