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

double refraction(double geometricAltitudeDeg)
{
    // ERFA's refraction constants for standard air, formed once.
    static const eraASTROM air = [] {
        eraASTROM a{};
        eraRefco(1013.25, 10.0, 0.5, 0.55, &a.refa, &a.refb);
        // An observer at the pole with no aberration, polar motion or rotation:
        // there a declination is an altitude, and eraAtioq's change of zenith
        // distance is its refraction and nothing else.
        a.sphi = 1.0;
        a.cphi = 0.0;
        return a;
    }();
    // Below the horizon there is nothing to see through the air, and ERFA's model there
    // is a continuation without meaning: none below 1 degree down, and between that
    // and the horizon a blend, so that the altitude shown has no jump.
    constexpr double noneBelow = -1.0;
    if (!(geometricAltitudeDeg > noneBelow))
        return 0.0;
    const double share = std::min(1.0, geometricAltitudeDeg - noneBelow);
    const double altitude = std::min(geometricAltitudeDeg, 90.0);
    eraASTROM astrom = air; // eraAtioq takes it unqualified
    double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0;
    eraAtioq(0.0, altitude * ERFA_DD2R, &astrom, &aob, &zob, &hob, &dob, &rob);
    return share * (90.0 - zob * ERFA_DR2D - altitude);
}

} // namespace core
