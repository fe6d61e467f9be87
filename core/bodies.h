#pragma once
// The Sun, the Moon and the planets: their apparent places of the date through ERFA,
// in the same frame as the stars' (right ascension from the equinox).
#include <cstdint>

#include "core/body.h"
#include "core/place.h"

namespace core {

// The apparent place of a body at an instant (milliseconds since 1970-01-01 00:00
// UTC). The planets (eraPlan94, good to an arcminute or two from 1900 to 2100) and
// the Sun (eraEpv00) as seen from the Earth's centre, after light time, the Sun's
// light deflection and aberration. The Moon (eraMoon98, good to some 20") as seen
// from the observation point (degrees, east and north positive, height 0), where its
// parallax reaches a degree; the point plays no part for the others. Computed afresh
// at each call; SkyCache gives the same for many nearby instants.
// TT comes from the leap seconds (erfaTime), which know nothing of the Earth's
// rotation before 1960 nor after the last leap second: TT - UT is 34 s too large in
// 1900, and by forecasts 24 s too small in 2100. The Moon, 0.55" a second along its
// orbit, is then off by up to 19" (1900) and 13" (2100); the others by far less.
ApparentPlace bodyPlace(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg);

// The Moon's illuminated fraction, 0 (new) to 1 (full), as seen from the Earth's
// centre.
double moonIllumination(std::int64_t utcMs);

} // namespace core
