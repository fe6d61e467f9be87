#include "core/erfatime.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <erfa.h>
#include <erfam.h>

#include "core/timevalue.h"

namespace core {

namespace {

constexpr double unixEpochJd = 2440587.5;

// Delta T (TT - UT1, seconds) before UTC began, by the polynomial expressions of F.
// Espenak and J. Meeus, "Five Millennium Canon of Solar Eclipses: -1999 to +3000"
// (NASA TP-2006-214141, 2006), as published with it ("Polynomial Expressions for Delta
// T"), fitted to the values observed (from eclipses and occultations, and from the
// Earth's rotation measured since 1955); before -500 the
// long-term parabola of Morrison and Stephenson (2004). The year is counted evenly
// here (Julian years from J2000), where the polynomials' own decimal year steps by
// months: a smaller step than their precision, and no step at all at a month's turn.
struct Segment {
    double from;   // the first year the polynomial serves
    double origin; // its argument is (year - origin) / scale
    double scale;
    std::array<double, 8> c; // coefficients, lowest power first
};

constexpr std::array<Segment, 9> segments = {{
    {-500, 0, 100, {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521, 0}},
    {500, 1000, 100, {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073, 0}},
    {1600, 1600, 1, {120, -0.9808, -0.01532, 1.0 / 7129, 0, 0, 0, 0}},
    {1700, 1700, 1, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000, 0, 0, 0}},
    {1800, 1800, 1, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875}},
    {1860, 1860, 1, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174, 0, 0}},
    {1900, 1900, 1, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197, 0, 0, 0}},
    {1920, 1920, 1, {21.20, 0.84493, -0.076100, 0.0020936, 0, 0, 0, 0}},
    {1941, 1950, 1, {29.07, 0.407, -1.0 / 233, 1.0 / 2547, 0, 0, 0, 0}}, // until 1960, where UTC begins
}};

double espenakMeeus(double year)
{
    if (year < segments.front().from) {
        const double u = (year - 1820) / 100;
        return -20 + 32 * u * u;
    }
    const Segment &s = *std::prev(std::upper_bound(segments.begin(), segments.end(), year,
                                                   [](double y, const Segment &g) { return y < g.from; }));
    const double t = (year - s.origin) / s.scale;
    double v = 0;
    for (auto c = s.c.rbegin(); c != s.c.rend(); ++c)
        v = v * t + *c;
    return v;
}

double julianYear(double jd)
{
    return 2000.0 + (jd - ERFA_DJ00) / ERFA_DJY;
}

// ERFA's table of leap seconds holds from 1960, when UTC began, to the end of the
// last year its release vouches for (five years after the release): its first
// instant not vouched for, and TT - UTC there, with the last leap second in force.
constexpr double tableStartJd = 2436934.5; // 1960-01-01 0h

struct TableEnd {
    double jd = 0.0;
    double ttMinusUtc = 0.0;
};

const TableEnd &tableEnd()
{
    static const TableEnd end = [] {
        int year = 1972;
        double tai = 0.0;
        while (year < 9999 && eraDat(year + 1, 1, 1, 0.0, &tai) == 0)
            ++year;
        eraDat(year + 1, 1, 1, 0.0, &tai); // doubtful, and still the last value known
        TableEnd e;
        double jd0 = 0, jd1 = 0;
        eraCal2jd(year + 1, 1, 1, &jd0, &jd1);
        e.jd = jd0 + jd1;
        e.ttMinusUtc = tai + ERFA_TTMTAI;
        return e;
    }();
    return end;
}

// TT - UT1 outside the table. Before it, delta T as observed. After it, the last
// value the table gives: the clock shows UTC and UT1 is taken as UTC, and no leap
// second is known until a newer ERFA brings one, so TT - UTC stays as it was. A
// prediction of delta T would make a count of leap seconds that does not exist.
double deltaTOutsideTable(double jd)
{
    const TableEnd &end = tableEnd();
    if (jd >= end.jd)
        return end.ttMinusUtc;
    return espenakMeeus(julianYear(jd));
}

} // namespace

ErfaTime erfaTime(std::int64_t utcMs)
{
    const std::int64_t days = floorDiv(utcMs, msPerDay);
    const std::int64_t ms = utcMs - days * msPerDay;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const int hour = static_cast<int>(ms / 3'600'000);
    const int minute = static_cast<int>(ms / 60'000 % 60);
    const double second = static_cast<double>(ms % 60'000) / 1000.0;

    ErfaTime t;
    t.ut11 = unixEpochJd + static_cast<double>(days);
    t.ut12 = static_cast<double>(ms) / static_cast<double>(msPerDay);
    // ERFA forms UTC's quasi Julian date, which stretches a day with a leap second,
    // then adds the leap seconds in force. Its warnings of doubtful years are judged
    // here by the table's own span: ERFA warns on the last day before a doubtful one
    // and stays silent on the last day before 1960. It refuses only years before
    // -4799.
    const double jd = t.ut11 + t.ut12;
    const bool known = eraDtf2d("UTC", year, month, day, hour, minute, second, &t.utc1, &t.utc2) >= 0;
    if (known && jd >= tableStartJd && jd < tableEnd().jd && eraUtctai(t.utc1, t.utc2, &t.tai1, &t.tai2) >= 0) {
        eraTaitt(t.tai1, t.tai2, &t.tt1, &t.tt2);
        return t;
    }
    if (!known) {
        t.utc1 = t.ut11;
        t.utc2 = t.ut12;
    }
    const double dt = deltaTOutsideTable(jd);
    t.tt1 = t.ut11;
    t.tt2 = t.ut12 + dt / ERFA_DAYSEC;
    t.tai1 = t.tt1;
    t.tai2 = t.tt2 - ERFA_TTMTAI / ERFA_DAYSEC;
    return t;
}

double deltaT(std::int64_t utcMs)
{
    const ErfaTime t = erfaTime(utcMs);
    return ((t.tt1 - t.ut11) + (t.tt2 - t.ut12)) * ERFA_DAYSEC;
}

} // namespace core
