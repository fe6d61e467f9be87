#pragma once
// Geometric positions of the Moon and the planets from libnova's series: VSOP87 for
// the planets and the Earth, ELP2000-82B for the Moon. Vectors in au on the ICRS
// axes (the GCRS's, for the Moon), at a Julian date of TT (taken as TDB). What the
// light does on its way, and the turn to the equator of the date, are ERFA's
// (skyparts). Inside core only.
//
// libnova keeps the last answer of each series in static variables and is not safe
// to call from two threads at once. A lock here keeps the program's own callers
// apart, but it cannot see other users of the library in the process: the INDI
// client library links libnova too. So these are called only from the thread that
// computes the places (the windows' and the command line's), never from the
// telescope client's thread or its callbacks.
#include "core/body.h"

namespace core::ephemeris {

// A planet's (Mercury to Neptune) position from the Sun's centre.
void planetFromSun(Body planet, double tt, double p[3]);

// The Earth's position from the Sun's centre.
void earthFromSun(double tt, double p[3]);

// The Moon's position from the Earth's centre.
void moonFromEarth(double tt, double p[3]);

} // namespace core::ephemeris
