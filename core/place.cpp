#include "core/place.h"

#include <algorithm>
#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "core/erfatime.h"
#include "core/skyparts.h"

namespace core {

CatalogPlace catalogPlace(double raRad, double decRad, double pmRaCosDecMasYr, double pmDecMasYr, double parallaxMas,
                          double rvKmS)
{
    CatalogPlace p;
    p.ra = raRad;
    p.dec = decRad;
    const double cosDec = std::cos(decRad);
    p.pmRa = cosDec > 1e-12 ? pmRaCosDecMasYr * ERFA_DMAS2R / cosDec : 0.0;
    p.pmDec = pmDecMasYr * ERFA_DMAS2R;
    p.parallax = parallaxMas / 1000.0;
    p.rv = rvKmS;
    return p;
}

ApparentPlace apparentPlace(const CatalogPlace &p, std::int64_t utcMs)
{
    const ErfaTime t = erfaTime(utcMs);
    // eraAtci13 hands back the equation of the origins it formed on the way, the
    // value eraEo06a gives: no second precession-nutation.
    double ri = 0, di = 0, eo = 0;
    eraAtci13(p.ra, p.dec, p.pmRa, p.pmDec, p.parallax, p.rv, t.tt1, t.tt2, &ri, &di, &eo);
    return sky::fromCirs(ri, di, eo);
}

CatalogPlace catalogPlaceOf(const ApparentPlace &place, std::int64_t utcMs)
{
    const ErfaTime t = erfaTime(utcMs);
    // The right ascension counted from the CIO instead of the equinox, then ERFA's
    // own inverse of the CIRS chain.
    const double eo = eraEo06a(t.tt1, t.tt2);
    CatalogPlace p;
    double eoBack = 0;
    eraAtic13(eraAnp(place.ra + eo), place.dec, t.tt1, t.tt2, &p.ra, &p.dec, &eoBack);
    return p;
}

namespace {

// Standard air, for both models.
constexpr double airPressureHpa = 1013.25;
constexpr double airTemperatureC = 10.0;

// ERFA's model for observed places (A tan z + B tan^3 z, as eraAtioq applies it),
// degrees, for a geometric altitude of at most 90 degrees.
double erfaRefraction(double altitudeDeg)
{
    // ERFA's refraction constants for standard air, formed once.
    static const eraASTROM air = [] {
        eraASTROM a{};
        eraRefco(airPressureHpa, airTemperatureC, 0.5, 0.55, &a.refa, &a.refb);
        // An observer at the pole with no aberration, polar motion or rotation:
        // there a declination is an altitude, and eraAtioq's change of zenith
        // distance is its refraction and nothing else.
        a.sphi = 1.0;
        a.cphi = 0.0;
        return a;
    }();
    eraASTROM astrom = air; // eraAtioq takes it unqualified
    double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0;
    eraAtioq(0.0, altitudeDeg * ERFA_DD2R, &astrom, &aob, &zob, &hob, &dob, &rob);
    return 90.0 - zob * ERFA_DR2D - altitudeDeg;
}

// Saemundsson's formula for the refraction of a geometric altitude, degrees: 1.02'
// / tan(h + 10.3 / (h + 5.11)) at 1010 hPa and 10 deg C, in proportion to the
// pressure and inversely to the absolute temperature. Made from the refraction
// observed down to the horizon, where it gives 29' (34' for what is seen on it).
double saemundssonRefraction(double altitudeDeg)
{
    const double arcmin = 1.02 / std::tan((altitudeDeg + 10.3 / (altitudeDeg + 5.11)) * ERFA_DD2R);
    return arcmin / 60.0 * (airPressureHpa / 1010.0) * (283.0 / (273.0 + airTemperatureC));
}

} // namespace

double refraction(double geometricAltitudeDeg)
{
    // ERFA's model is made for altitudes above some 15 degrees and levels off below 3;
    // Saemundsson's follows the air to the horizon. Between 15 and 20 degrees one
    // hands over to the other by a smooth step, so that the refraction and its rate of
    // change have no jump: the two differ there by some 7".
    constexpr double lowBelow = 15.0, erfaAbove = 20.0;
    // Below the horizon there is nothing to see through the air: full refraction down
    // to 1 degree down, where an object on the horizon's far side is still seen, then
    // fading to none at 2 degrees down, so that the altitude shown never jumps.
    constexpr double fullAbove = -1.0, noneBelow = -2.0;
    if (!(geometricAltitudeDeg > noneBelow))
        return 0.0;
    const double altitude = std::min(geometricAltitudeDeg, 90.0);
    if (altitude >= erfaAbove)
        return erfaRefraction(altitude);
    const double low = saemundssonRefraction(altitude);
    if (altitude < fullAbove)
        return low * (altitude - noneBelow) / (fullAbove - noneBelow);
    if (altitude <= lowBelow)
        return low;
    const double x = (altitude - lowBelow) / (erfaAbove - lowBelow);
    const double share = x * x * (3.0 - 2.0 * x);
    return low + share * (erfaRefraction(altitude) - low);
}

} // namespace core
