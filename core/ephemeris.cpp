#include "core/ephemeris.h"

#include <array>
#include <cmath>
#include <mutex>

#include <erfa.h>
#include <erfam.h>
#include <libnova/earth.h>
#include <libnova/jupiter.h>
#include <libnova/lunar.h>
#include <libnova/mars.h>
#include <libnova/mercury.h>
#include <libnova/neptune.h>
#include <libnova/saturn.h>
#include <libnova/uranus.h>
#include <libnova/venus.h>

namespace core::ephemeris {

namespace {

std::mutex libnovaLock;

// The terms of ELP2000-82B kept: those of 1e-8 (radians, and the matching km) and
// more. 1e-7 leaves the Moon up to 0.9" from the JPL ephemerides in one place or
// another of 1900-2100, 1e-8 0.5" (the whole series, 0.4", costs fourteen times
// as much).
constexpr double moonPrecision = 1e-8;

// From the ecliptic and equinox of J2000, the frame of VSOP87's heliocentric series
// (the version libnova carries) and of ELP2000-82B, to the ICRS: the IAU 2006
// ecliptic at J2000, with the frame bias, turned back.
const std::array<std::array<double, 3>, 3> &eclipticToIcrs()
{
    static const std::array<std::array<double, 3>, 3> m = [] {
        double rm[3][3];
        eraEcm06(ERFA_DJ00, 0.0, rm);
        std::array<std::array<double, 3>, 3> t{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                t[i][j] = rm[j][i];
        return t;
    }();
    return m;
}

void toIcrs(const double ecliptic[3], double p[3])
{
    const auto &m = eclipticToIcrs();
    for (int i = 0; i < 3; ++i)
        p[i] = m[i][0] * ecliptic[0] + m[i][1] * ecliptic[1] + m[i][2] * ecliptic[2];
}

void fromSpherical(const ln_helio_posn &h, double p[3])
{
    const double l = h.L * ERFA_DD2R, b = h.B * ERFA_DD2R;
    const double ecliptic[3] = {h.R * std::cos(b) * std::cos(l), h.R * std::cos(b) * std::sin(l), h.R * std::sin(b)};
    toIcrs(ecliptic, p);
}

using Series = void (*)(double, ln_helio_posn *);

Series seriesOf(Body planet)
{
    switch (planet) {
    case Body::Mercury: return ln_get_mercury_helio_coords;
    case Body::Venus: return ln_get_venus_helio_coords;
    case Body::Mars: return ln_get_mars_helio_coords;
    case Body::Jupiter: return ln_get_jupiter_helio_coords;
    case Body::Saturn: return ln_get_saturn_helio_coords;
    case Body::Uranus: return ln_get_uranus_helio_coords;
    case Body::Neptune: return ln_get_neptune_helio_coords;
    case Body::Sun:
    case Body::Moon: break;
    }
    return ln_get_earth_helio_coords;
}

void heliocentric(Series series, double tt, double p[3])
{
    ln_helio_posn h{};
    {
        const std::lock_guard<std::mutex> hold(libnovaLock);
        series(tt, &h);
    }
    fromSpherical(h, p);
}

// ELP2000-82B's mean longitude of the Moon was fitted to the numerical integration
// DE200, with an older tidal acceleration: over 1900-2100 it runs from 0.6" to 1.6"
// ahead of the JPL ephemerides. Its own constants are W1 = 218 deg 18' 59.95571" +
// 1732559343.73604" T - 5.8883" T^2 + 0.006604" T^3 - 0.00003169" T^4 (T in Julian
// centuries of TT from J2000); those Chapront and Francou fitted to DE405 for
// ELP/MPP02 (A&A 404, 735, 2003: the nominal values and the corrections of their
// Table 1) are 59.88563", 1732559343.38498", -6.84583", 0.00641535" and
// -0.00004193". The difference, turned back about the pole of the J2000 ecliptic,
// leaves the Moon within 0.1" of DE405's mean longitude over those two centuries.
double moonLongitudeExcess(double t)
{
    const double arcsec = 0.07008 + t * (0.35106 + t * (0.95753 + t * (0.00018865 + t * 0.00001024)));
    return arcsec * ERFA_DAS2R;
}

} // namespace

void planetFromSun(Body planet, double tt, double p[3])
{
    heliocentric(seriesOf(planet), tt, p);
}

void earthFromSun(double tt, double p[3])
{
    heliocentric(ln_get_earth_helio_coords, tt, p);
}

void moonFromEarth(double tt, double p[3])
{
    ln_rect_posn m{};
    {
        const std::lock_guard<std::mutex> hold(libnovaLock);
        ln_get_lunar_geo_posn(tt, &m, moonPrecision);
    }
    const double turn = -moonLongitudeExcess((tt - ERFA_DJ00) / ERFA_DJC);
    const double c = std::cos(turn), s = std::sin(turn);
    const double kmPerAu = ERFA_DAU / 1000.0;
    const double ecliptic[3] = {(c * m.X - s * m.Y) / kmPerAu, (s * m.X + c * m.Y) / kmPerAu, m.Z / kmPerAu};
    toIcrs(ecliptic, p);
}

} // namespace core::ephemeris
