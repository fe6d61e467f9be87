#include "core/skyparts.h"

#include <cmath>

#include <erfam.h>

#include "core/ephemeris.h"

namespace core::sky {

namespace {

// Light time for a distance in au, in days.
double lightDays(double au)
{
    return au * ERFA_AULT / ERFA_DAYSEC;
}

// A geocentric direction in the GCRS through aberration and the celestial-to-
// intermediate matrix to the apparent place.
ApparentPlace aberratedToDate(double direction[3], eraASTROM &astrom, double eo)
{
    double aberrated[3], cirs[3];
    eraAb(direction, astrom.v, astrom.em, astrom.bm1, aberrated);
    eraRxp(astrom.bpn, aberrated, cirs);
    double ri = 0, di = 0;
    eraC2s(cirs, &ri, &di);
    return fromCirs(ri, di, eo);
}

} // namespace

Frame frameAt(const ErfaTime &t)
{
    double rnpb[3][3];
    eraPnm06a(t.tt1, t.tt2, rnpb);
    Frame f;
    eraBpn2xy(rnpb, &f.x, &f.y);
    f.s = eraS06(t.tt1, t.tt2, f.x, f.y);
    f.eo = eraEors(rnpb, f.s);
    return f;
}

Earth earthAt(const ErfaTime &t)
{
    Earth e;
    double pvh[2][3];
    eraEpv00(t.tt1, t.tt2, pvh, e.pvb);
    eraCp(pvh[0], e.ph);
    return e;
}

eraASTROM astromOf(const ErfaTime &t, const Frame &frame, Earth earth)
{
    eraASTROM astrom;
    eraApci(t.tt1, t.tt2, earth.pvb, earth.ph, frame.x, frame.y, frame.s, &astrom);
    return astrom;
}

ApparentPlace fromCirs(double ri, double di, double eo)
{
    return {eraAnp(ri - eo), di};
}

ApparentPlace starPlace(const CatalogPlace &p, eraASTROM astrom, double eo)
{
    double ri = 0, di = 0;
    eraAtciq(p.ra, p.dec, p.pmRa, p.pmDec, p.parallax, p.rv, &astrom, &ri, &di);
    return fromCirs(ri, di, eo);
}

double siderealAngle(const ErfaTime &t, const Frame &frame)
{
    return eraAnp(eraEra00(t.ut11, t.ut12) - frame.eo);
}

BodyGeometry bodyGeometry(Body body, const ErfaTime &t)
{
    // The light time from one evaluation at the instant, the body then taken where
    // it was that long before: the light time found from there would differ by its
    // share of the body's speed towards the Earth over the speed of light (1e-4), which
    // moves it by metres.
    const double tt = t.tt1 + t.tt2;
    BodyGeometry g;
    if (body == Body::Moon) {
        double now[3];
        ephemeris::moonFromEarth(tt, now);
        ephemeris::moonFromEarth(tt - lightDays(eraPm(now)), g.geo);
        return g;
    }
    double earth[3];
    ephemeris::earthFromSun(tt, earth);
    ephemeris::planetFromSun(body, tt, g.helio);
    eraPmp(g.helio, earth, g.geo);
    ephemeris::planetFromSun(body, tt - lightDays(eraPm(g.geo)), g.helio);
    eraPmp(g.helio, earth, g.geo);
    return g;
}

ApparentPlace sunPlace(Earth earth, eraASTROM astrom, double eo)
{
    // The Sun seen from the Earth. Its own motion about the barycentre during the 8
    // minutes of light time moves it by some 0.01".
    double toSun[3];
    eraSxp(-1.0, earth.ph, toSun);
    double r = 0, direction[3];
    eraPn(toSun, &r, direction);
    return aberratedToDate(direction, astrom, eo);
}

ApparentPlace planetPlace(BodyGeometry planet, eraASTROM astrom, double eo)
{
    double r = 0, direction[3], fromSun[3];
    eraPn(planet.geo, &r, direction);
    eraPn(planet.helio, &r, fromSun);
    // The Sun's light deflection, limited as eraLdsun limits it.
    const double dlim = 1e-6 / std::fmax(astrom.em * astrom.em, 1.0);
    double deflected[3];
    eraLd(1.0, direction, fromSun, astrom.eh, astrom.em, dlim, deflected);
    return aberratedToDate(deflected, astrom, eo);
}

ApparentPlace moonPlace(const ErfaTime &t, const Frame &frame, BodyGeometry moon, double longitudeDeg,
                        double latitudeDeg)
{
    // Geocentric, in the GCRS, where it was when its light left it. No annual
    // aberration: the Moon shares the Earth's motion about the Sun, and the Earth's
    // travel during the light time cancels that aberration to 0.002".
    double c2i[3][3], moonCirs[3];
    eraC2ixys(frame.x, frame.y, frame.s, c2i);
    eraRxp(c2i, moon.geo, moonCirs);

    // The observer in the same frame: the point's geocentric vector turned by the
    // Earth rotation angle (no polar motion), where it was when the light left the
    // Moon. The observer's turn with the Earth during the light time (up to 0.6 km)
    // cancels the diurnal aberration the same way.
    double site[3];
    eraGd2gc(ERFA_WGS84, longitudeDeg * ERFA_DD2R, latitudeDeg * ERFA_DD2R, 0.0, site);
    eraSxp(1.0 / ERFA_DAU, site, site);
    const double era = eraEra00(t.ut11, t.ut12 - lightDays(eraPm(moon.geo)));
    const double c = std::cos(era), s = std::sin(era);
    double rotated[3] = {c * site[0] - s * site[1], s * site[0] + c * site[1], site[2]};

    double topocentric[3];
    eraPmp(moonCirs, rotated, topocentric);
    double ri = 0, di = 0;
    eraC2s(topocentric, &ri, &di);
    return fromCirs(ri, di, frame.eo);
}

} // namespace core::sky
