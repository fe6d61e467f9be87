#pragma once
// Places on the sky as the calculation takes them: a catalogue position (ICRS,
// J2000.0, with its motion) and the apparent place of the date.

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

} // namespace core
