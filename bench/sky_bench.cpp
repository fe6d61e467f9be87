// CPU time of places of the date, through SkyCache and without it:
//   (a) a star's place at 60 consecutive one-second instants (a minute of ticks);
//   (b) a night's chart, 720 instants at 2-minute steps from noon to noon: sidereal
//       time, a star, the Sun and the Moon at each (target: well under 20 ms);
//   (c) the Moon at one instant, without the cache (target: one nutation series and
//       no Earth orbit), and a planet;
//   (d) an hour of one-second ticks through one cache: a linked planet's place
//       against a star's (target: under 1.5 x).
// CPU time of this process, the median of 21 runs, each with a fresh cache, so that
// the hours the cache computes in full are counted. The calls of ERFA's slow routines
// (precession-nutation, the Earth's orbit) and of libnova's series (the Moon, the
// Earth, Jupiter) made by the program's code are counted through the linker's --wrap.
//
//   sky_bench            prints the table; exits 0
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <erfa.h>
#include <libnova/earth.h>
#include <libnova/jupiter.h>
#include <libnova/lunar.h>

#include "core/bodies.h"
#include "core/place.h"
#include "core/sidereal.h"
#include "core/skycache.h"
#include "core/timevalue.h"

namespace {

struct Counts {
    long pnm06a = 0, gst06a = 0, epv00 = 0, atci13 = 0, series = 0;
} counts;

} // namespace

extern "C" {
void __real_eraPnm06a(double, double, double[3][3]);
double __real_eraGst06a(double, double, double, double);
int __real_eraEpv00(double, double, double[2][3], double[2][3]);
void __real_eraAtci13(double, double, double, double, double, double, double, double, double *, double *, double *);

void __wrap_eraPnm06a(double a, double b, double r[3][3])
{
    ++counts.pnm06a;
    __real_eraPnm06a(a, b, r);
}
double __wrap_eraGst06a(double a, double b, double c, double d)
{
    ++counts.gst06a;
    return __real_eraGst06a(a, b, c, d);
}
int __wrap_eraEpv00(double a, double b, double h[2][3], double bary[2][3])
{
    ++counts.epv00;
    return __real_eraEpv00(a, b, h, bary);
}
void __real_ln_get_lunar_geo_posn(double, ln_rect_posn *, double);
void __real_ln_get_earth_helio_coords(double, ln_helio_posn *);
void __real_ln_get_jupiter_helio_coords(double, ln_helio_posn *);

void __wrap_ln_get_lunar_geo_posn(double jd, ln_rect_posn *p, double precision)
{
    ++counts.series;
    __real_ln_get_lunar_geo_posn(jd, p, precision);
}
void __wrap_ln_get_earth_helio_coords(double jd, ln_helio_posn *p)
{
    ++counts.series;
    __real_ln_get_earth_helio_coords(jd, p);
}
void __wrap_ln_get_jupiter_helio_coords(double jd, ln_helio_posn *p)
{
    ++counts.series;
    __real_ln_get_jupiter_helio_coords(jd, p);
}
void __wrap_eraAtci13(double rc, double dc, double pr, double pd, double px, double rv, double d1, double d2, double *ri,
                      double *di, double *eo)
{
    ++counts.atci13;
    __real_eraAtci13(rc, dc, pr, pd, px, rv, d1, d2, ri, di, eo);
}
}

namespace {

using core::Body;

constexpr int runs = 21;
constexpr double lon = 135.15, lat = 34.26;

double cpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median CPU time of one run of work, microseconds, and the slow calls of one run.
struct Measure {
    double us = 0;
    Counts calls;
};

Measure measure(const std::function<void()> &work)
{
    std::vector<double> t;
    Measure m;
    for (int i = 0; i < runs; ++i) {
        counts = {};
        const double start = cpuUs();
        work();
        t.push_back(cpuUs() - start);
        m.calls = counts;
    }
    m.us = median(t);
    return m;
}

std::int64_t utcMs(int y, int mo, int d, int h, int mi)
{
    return (core::daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60) * 1000;
}

volatile double sink;

void row(const char *what, const Measure &m, double scale, const char *unit, const char *target)
{
    std::printf("%-60s %8.3f %-2s %6ld %6ld %6ld %6ld %6ld   %s\n", what, m.us / scale, unit, m.calls.pnm06a,
                m.calls.gst06a, m.calls.epv00, m.calls.atci13, m.calls.series, target);
}

} // namespace

int main()
{
    const core::CatalogPlace m42 = core::catalogPlace(1.4648, -0.0941, 1.5, -0.5, 2.5, 28.0);
    const std::int64_t evening = utcMs(2026, 12, 16, 12, 0) + 17'300; // 21:00 in Tokyo

    const Measure starDirect = measure([&] {
        for (int s = 0; s < 60; ++s)
            sink = core::apparentPlace(m42, evening + s * 1000).ra;
    });
    const Measure starCached = measure([&] {
        core::SkyCache cache;
        for (int s = 0; s < 60; ++s)
            sink = cache.star(m42, evening + s * 1000).ra;
    });
    const Measure hourCached = measure([&] {
        core::SkyCache cache;
        for (int s = 0; s < 3600; ++s)
            sink = cache.star(m42, evening + s * 1000).ra;
    });
    const Measure nightDirect = measure([&] {
        for (int i = 0; i < 720; ++i) {
            const std::int64_t t = evening - 9 * 3'600'000 + i * 120'000;
            sink = core::apparentSiderealTime(t) + core::apparentPlace(m42, t).ra
                   + core::bodyPlace(Body::Sun, t, lon, lat).ra + core::bodyPlace(Body::Moon, t, lon, lat).ra;
        }
    });
    const Measure nightCached = measure([&] {
        core::SkyCache cache;
        for (int i = 0; i < 720; ++i) {
            const std::int64_t t = evening - 9 * 3'600'000 + i * 120'000;
            sink = cache.siderealTime(t) + cache.star(m42, t).ra + cache.body(Body::Sun, t, lon, lat).ra
                   + cache.body(Body::Moon, t, lon, lat).ra;
        }
    });
    const Measure moon = measure([&] {
        for (int i = 0; i < 100; ++i)
            sink = core::bodyPlace(Body::Moon, evening + i * 1000, lon, lat).ra;
    });
    const Measure jupiter = measure([&] {
        for (int i = 0; i < 100; ++i)
            sink = core::bodyPlace(Body::Jupiter, evening + i * 1000, lon, lat).ra;
    });
    const Measure hourStar = measure([&] {
        core::SkyCache cache;
        for (int s = 0; s < 3600; ++s)
            sink = cache.siderealTime(evening + s * 1000) + cache.star(m42, evening + s * 1000).ra;
    });
    const Measure hourPlanet = measure([&] {
        core::SkyCache cache;
        for (int s = 0; s < 3600; ++s)
            sink = cache.siderealTime(evening + s * 1000) + cache.body(Body::Jupiter, evening + s * 1000, lon, lat).ra;
    });
    const Measure gst = measure([&] {
        for (int i = 0; i < 100; ++i)
            sink = core::apparentSiderealTime(evening + i * 1000);
    });

    std::printf("CPU time, median of %d runs; calls of ERFA's slow routines from the program's code per run\n", runs);
    std::printf("%-60s %11s %6s %6s %6s %6s %6s   %s\n", "", "CPU", "pnm06a", "gst06a", "epv00", "atci13", "series",
                "target");
    row("(a) a star, 60 one-second ticks, uncached", starDirect, 1000, "ms", "");
    row("    the same through a fresh SkyCache", starCached, 1000, "ms", "");
    Measure perMinute = hourCached;
    perMinute.us /= 60;
    row("    an hour of ticks, one cache: CPU a minute, calls an hour", perMinute, 1000, "ms", "");
    row("(b) a night, 720 x (sidereal, star, Sun, Moon), uncached", nightDirect, 1000, "ms", "");
    row("    the same through a fresh SkyCache", nightCached, 1000, "ms",
        nightCached.us < 20'000 ? "< 20 ms: ok" : "< 20 ms: MISS");
    const auto perCall = [](Measure m) {
        m.us /= 100;
        m.calls = {m.calls.pnm06a / 100, m.calls.gst06a / 100, m.calls.epv00 / 100, m.calls.atci13 / 100,
                   m.calls.series / 100};
        return m;
    };
    const Measure oneMoon = perCall(moon), oneJupiter = perCall(jupiter), oneGst = perCall(gst);
    const bool oneNutation = oneMoon.calls.pnm06a + oneMoon.calls.gst06a <= 1 && oneMoon.calls.epv00 == 0;
    row("(c) the Moon at one instant, uncached", oneMoon, 1, "us",
        oneNutation ? "one nutation series: ok" : "one nutation series: MISS");
    row("    Jupiter at one instant, uncached", oneJupiter, 1, "us", "");
    row("    for scale: apparent sidereal time (eraGst06a)", oneGst, 1, "us", "");
    std::printf("    the Moon costs %.2f x one eraGst06a, Jupiter %.2f x\n", oneMoon.us / oneGst.us,
                oneJupiter.us / oneGst.us);
    Measure starMinute = hourStar, planetMinute = hourPlanet;
    starMinute.us /= 60;
    planetMinute.us /= 60;
    const double tickRatio = hourPlanet.us / hourStar.us;
    char verdict[64];
    std::snprintf(verdict, sizeof verdict, "%.2f x, < 1.5 x: %s", tickRatio, tickRatio < 1.5 ? "ok" : "MISS");
    row("(d) an hour of ticks, one cache, a star: CPU a minute", starMinute, 1000, "ms", "");
    row("    the same with Jupiter linked instead", planetMinute, 1000, "ms", verdict);
    return 0;
}
