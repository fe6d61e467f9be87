#pragma once
// The Sun, the Moon and the planets: their apparent places of the date through ERFA,
// in the same frame as the stars' (right ascension from the equinox).
#include <cstdint>

#include "core/body.h"
#include "core/place.h"

namespace core {

// The apparent place of a body at an instant (milliseconds since 1970-01-01 00:00
// UTC). The planets (VSOP87) and the Sun (eraEpv00) as seen from the Earth's centre,
// after light time, the Sun's light deflection and aberration; the Moon (ELP2000-82B)
// as seen from the observation point (degrees, east and north positive, height 0),
// where its parallax reaches a degree; the point plays no part for the others. The
// series come from libnova: call only from the calculation's thread (ephemeris.h).
// Against the JPL ephemerides, at the same TT, from 1900 to 2100: Mercury to Saturn
// within 1", Uranus and Neptune 2.5", the Moon 0.5". Through UTC the Moon also takes
// delta T's error (erfaTime): 0.55" a second along its orbit. Computed afresh at each
// call; SkyCache gives the same for many nearby instants.
ApparentPlace bodyPlace(Body body, std::int64_t utcMs, double longitudeDeg, double latitudeDeg);

// The Moon's illuminated fraction, 0 (new) to 1 (full), as seen from the Earth's
// centre.
double moonIllumination(std::int64_t utcMs);

} // namespace core
