#pragma once
// Places on the sky as the calculation takes them: a catalogue position (ICRS,
// J2000.0, with its motion) and the apparent place of the date, and the refraction
// that lifts a geometric altitude to the one seen.
#include <cstdint>

namespace core {

// A catalogue position in the units ERFA takes.
struct CatalogPlace {
    double ra = 0.0;       // radians, ICRS, epoch J2000.0
    double dec = 0.0;      // radians
    double pmRa = 0.0;     // dRA/dt in radians a Julian year (not multiplied by cos dec)
    double pmDec = 0.0;    // dDec/dt in radians a Julian year
    double parallax = 0.0; // arcseconds
    double rv = 0.0;       // radial velocity, km/s, positive receding
};

// The apparent place of the date: equinox-based right ascension (0 <= ra < 2 pi) and
// declination, radians.
struct ApparentPlace {
    double ra = 0.0;
    double dec = 0.0;
};

// A catalogue entry in the catalogue's own units: right ascension and declination
// in radians, proper motion as mu-alpha-star (mu-alpha cos dec) and mu-delta in
// milliarcseconds a year, parallax in milliarcseconds, radial velocity in km/s.
// Exactly at a pole, where no rate of right ascension can hold a motion across the
// meridian, that part of the motion is dropped.
CatalogPlace catalogPlace(double raRad, double decRad, double pmRaCosDecMasYr, double pmDecMasYr,
                          double parallaxMas, double rvKmS);

// The apparent place at an instant (milliseconds since 1970-01-01 00:00 UTC), as
// seen from the Earth's centre: space motion, parallax, light deflection by the Sun,
// annual aberration and precession-nutation (IAU 2006/2000A) through ERFA, with TT
// from UTC by the leap seconds and TDB taken as TT. The right ascension is counted
// from the equinox, so that apparent sidereal time minus it is the hour angle.
// Computed afresh at each call; SkyCache gives the same for many nearby instants.
ApparentPlace apparentPlace(const CatalogPlace &place, std::int64_t utcMs);

// The catalogue place (ICRS, J2000.0, without motion) of an apparent place of the
// date at an instant: apparentPlace turned back, for a place typed as of the date
// that is to be kept as a catalogue place.
CatalogPlace catalogPlaceOf(const ApparentPlace &place, std::int64_t utcMs);

// Degrees to add to a geometric altitude (degrees, -90..90) for the altitude seen
// through standard air: 1013.25 hPa, 10 deg C. Above 20 deg exactly ERFA's model for
// observed places (A tan z + B tan^3 z, constants from eraRefco with 50 % relative
// humidity and light of 0.55 micrometres, as eraAtioq applies it): 58" at 45 deg.
// Below 15 deg, where that model falls short of the air (it levels off at 0.187 deg
// below 3 deg), Saemundsson's formula (Meeus, Astronomical Algorithms, 16.4) with the
// same pressure and temperature: 5.4' at 10 deg, 29' at 0 deg, 34' for an object seen
// on the horizon. Between the two a smooth step, without a jump in the value or its
// rate. Below the horizon refraction loses its meaning: full down to 1 deg down, it
// fades to 0 at 2 deg down, so the altitude shown never jumps. It is a number at every
// altitude, never nan.
double refraction(double geometricAltitudeDeg);

} // namespace core
