#pragma once
// The pieces the places of the date are built from, shared by the direct
// calculation (place.cpp, bodies.cpp) and by SkyCache: the slow, object-independent
// part of an instant, and the quick steps from it to a place. Inside core only.
#include <erfa.h>

#include "core/body.h"
#include "core/erfatime.h"
#include "core/place.h"

namespace core::sky {

// Precession-nutation (IAU 2006/2000A) at TT: the CIP's X and Y, the CIO locator s and
// the equation of the origins, radians. The same quantities, formed the same way, as
// inside eraApci13 and eraGst06a; this is where the time of a place goes.
struct Frame {
    double x = 0.0, y = 0.0, s = 0.0, eo = 0.0;
};
Frame frameAt(const ErfaTime &t);

// The Earth (eraEpv00): barycentric position (au) and velocity (au/day), and
// heliocentric position (au), in the BCRS.
struct Earth {
    double pvb[2][3] = {};
    double ph[3] = {};
};
Earth earthAt(const ErfaTime &t);

// (Structures go by value where ERFA takes them: its C interface leaves inputs it
// only reads unqualified.)

// The star-independent parameters of the CIRS chain, as eraApci13 forms them.
eraASTROM astromOf(const ErfaTime &t, const Frame &frame, Earth earth);

// A CIRS place to the apparent place of the date: right ascension from the equinox.
ApparentPlace fromCirs(double ri, double di, double eo);

// A catalogue star through the CIRS chain (eraAtciq) to the apparent place.
ApparentPlace starPlace(const CatalogPlace &place, eraASTROM astrom, double eo);

// Greenwich apparent sidereal time, radians 0..2 pi: the Earth rotation angle at UT1
// less the equation of the origins, which is how eraGst06a forms it.
double siderealAngle(const ErfaTime &t, const Frame &frame);

// Where a moving body's light now arriving left it, from the Earth's centre (GCRS
// axes, au), and for a planet from the Sun's centre too (for the light's
// deflection): the slow part of its place, from libnova's series (ephemeris.h: the
// calculation's thread only). Not for the Sun.
struct BodyGeometry {
    double geo[3] = {};
    double helio[3] = {};
};
BodyGeometry bodyGeometry(Body body, const ErfaTime &t);

// The Sun from the Earth's centre: annual aberration, precession-nutation.
ApparentPlace sunPlace(Earth earth, eraASTROM astrom, double eo);

// A planet from the Earth's centre: the Sun's light deflection, annual aberration,
// precession-nutation.
ApparentPlace planetPlace(BodyGeometry planet, eraASTROM astrom, double eo);

// The Moon from a point on the WGS84 ellipsoid at height 0 (degrees, east and north
// positive).
ApparentPlace moonPlace(const ErfaTime &t, const Frame &frame, BodyGeometry moon, double longitudeDeg,
                        double latitudeDeg);

} // namespace core::sky
