#pragma once
// Shared by the tests of places of the date: the bodies, instants, an ERFA oracle
// for the time scales formed apart from the program's own helper (but for delta T
// outside the leap seconds, which has tests of its own), and angles for messages.
#include <cmath>
#include <cstdint>

#include <QString>

#include <erfa.h>
#include <erfam.h>

#include "core/body.h"
#include "core/erfatime.h"
#include "core/observation.h"
#include "core/place.h"
#include "core/timevalue.h"

namespace skytest {

inline constexpr core::Body allBodies[] = {core::Body::Sun,     core::Body::Moon,    core::Body::Mercury,
                                           core::Body::Venus,   core::Body::Mars,    core::Body::Jupiter,
                                           core::Body::Saturn,  core::Body::Uranus,  core::Body::Neptune};

inline const char *nameOf(core::Body b)
{
    static const char *const names[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};
    return names[static_cast<int>(b)];
}

inline std::int64_t utcMs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return (core::daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms;
}

// Rows typed into an input as the window reads them: the LST(0) row, and the object's
// rows for a place of the date or, with j2000, a J2000 place.
inline void typeRows(core::ObservationInput &in, const core::TimeRowText &lst0, const core::ObjectRows &object,
                     bool j2000 = false)
{
    const core::RowsRead rows = core::readRows(lst0, object, j2000);
    in.lst0 = rows.lst0;
    in.target = rows.target;
    in.options.j2000 = j2000;
}

// The object's rows: right ascension (hours, minutes, hundredths or seconds) and
// declination.
inline core::ObjectRows objectRows(const core::TimeRowText &ra, bool minus, const std::string &degrees,
                                   const std::string &minutes, bool raInSeconds = false)
{
    core::ObjectRows rows;
    rows.ra = ra;
    rows.raInSeconds = raInSeconds;
    rows.decMinus = minus;
    rows.decDegrees = degrees;
    rows.decMinutes = minutes;
    return rows;
}

// Observation points, with their standard offsets.
struct Point {
    double lon, lat;
    int zoneEast; // seconds east of UTC
};
inline const Point tokyo{139.77, 35.68, 9 * 3600};
inline const Point kyoto{135.15, 34.26, 9 * 3600};
inline const Point tromso{18.94, 69.65, 3600};
inline const Point laSilla{-70.73, -29.26, -4 * 3600};

// Local noon of a date at a point: where its night starts.
inline std::int64_t localNoon(int y, int m, int d, const Point &p)
{
    return utcMs(y, m, d, 12) - std::int64_t{p.zoneEast} * 1000;
}

// The oracle's time scales for an instant: UT1 = UTC as a plain Julian date,
// TT = UTC + TAI-UTC (eraDat) + 32.184 s where ERFA's table of leap seconds holds,
// and UT1 + the program's delta T outside it (before 1960, and after the years the
// table vouches for).
struct Scales {
    double jd0 = 0.0;  // midnight UTC, Julian date
    double day = 0.0;  // fraction of the day, UT1
    double tt = 0.0;   // fraction of the day, TT (to be added to jd0)
};

inline Scales scales(std::int64_t ms)
{
    constexpr double msDay = 86'400'000.0;
    const double days = std::floor(static_cast<double>(ms) / msDay);
    Scales s;
    s.jd0 = 2440587.5 + days;
    s.day = (static_cast<double>(ms) - days * msDay) / msDay;
    int y = 0, mo = 0, d = 0;
    core::civilFromDays(static_cast<std::int64_t>(days), y, mo, d);
    double leap = 0;
    if (y >= 1960 && eraDat(y, mo, d, s.day, &leap) == 0)
        s.tt = s.day + (leap + ERFA_TTMTAI) / ERFA_DAYSEC;
    else
        s.tt = s.day + core::deltaT(ms) / ERFA_DAYSEC;
    return s;
}

// The last year ERFA's table of leap seconds vouches for, and TT - UTC at its end,
// with the last leap second in force.
inline int lastYearOfTable()
{
    int year = 1972;
    double tai = 0;
    while (eraDat(year + 1, 1, 1, 0.0, &tai) == 0)
        ++year;
    return year;
}

inline double lastTtMinusUtc()
{
    double tai = 0;
    eraDat(lastYearOfTable(), 12, 31, 0.0, &tai);
    return tai + ERFA_TTMTAI;
}

// A place of the date as an almanac prints it: "03h 05m 05.5s +89 22 26.4".
inline QString placeText(const core::ApparentPlace &p)
{
    char sign = '+';
    int h[4], d[4];
    eraA2tf(1, p.ra, &sign, h);
    eraA2af(1, p.dec, &sign, d);
    return QString::asprintf("%02dh %02dm %02d.%ds %c%02d %02d %02d.%d", h[0], h[1], h[2], h[3], sign, d[0], d[1],
                             d[2], d[3]);
}

// Angular distance between two places, arcseconds.
inline double arcsecApart(const core::ApparentPlace &a, double ra, double dec)
{
    return eraSeps(a.ra, a.dec, ra, dec) * ERFA_DR2AS;
}

// The difference of two angles (radians) as time, milliseconds, whole turns aside.
inline double msOfTimeApart(double a, double b)
{
    return std::fabs(eraAnpm(a - b)) / ERFA_D2PI * 86'400'000.0;
}

} // namespace skytest
