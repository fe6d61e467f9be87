#include "core/bodies.h"

#include <cmath>

#include <erfa.h>

#include "core/erfatime.h"
#include "core/skyparts.h"

namespace core {

ApparentPlace bodyPlace(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg)
{
    const ErfaTime t = erfaTime(utcMs);
    const sky::Frame frame = sky::frameAt(t);
    // The Moon needs no Earth orbit (eraEpv00 costs as much as the nutation).
    if (body == Body::Moon)
        return sky::moonPlace(t, frame, sky::bodyGeometry(body, t), longitudeDeg, latitudeDeg);
    const sky::Earth earth = sky::earthAt(t);
    const eraASTROM astrom = sky::astromOf(t, frame, earth);
    if (body == Body::Sun)
        return sky::sunPlace(earth, astrom, frame.eo);
    return sky::planetPlace(sky::bodyGeometry(body, t), astrom, frame.eo);
}

double moonIllumination(std::int64_t utcMs)
{
    const ErfaTime t = erfaTime(utcMs);
    double moon[2][3];
    eraMoon98(t.tt1, t.tt2, moon);
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(t.tt1, t.tt2, earthHelio, earthBary);
    // The phase angle, at the Moon between the Sun and the Earth.
    double toSun[3], toEarth[3];
    eraPpp(earthHelio[0], moon[0], toSun);
    eraSxp(-1.0, toSun, toSun);
    eraSxp(-1.0, moon[0], toEarth);
    return (1.0 + std::cos(eraSepp(toSun, toEarth))) / 2.0;
}

} // namespace core
