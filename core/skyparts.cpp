#include "core/skyparts.h"

#include <cmath>

#include <erfam.h>

namespace core::sky {

namespace {

// Light time for a distance in au, in days.
double lightDays(double au)
{
    return au * ERFA_AULT / ERFA_DAYSEC;
}

// eraPlan94's numbering; the Earth-Moon barycentre (3) is not asked for.
int plan94Number(Body body)
{
    switch (body) {
    case Body::Mercury: return 1;
    case Body::Venus: return 2;
    case Body::Mars: return 4;
    case Body::Jupiter: return 5;
    case Body::Saturn: return 6;
    case Body::Uranus: return 7;
    case Body::Neptune: return 8;
    case Body::Sun:
    case Body::Moon: break;
    }
    return 0;
}

// The planet's heliocentric position when the light now arriving left it
// (eraPlan94 takes TDB; TT serves). The first pass gives the distance, two more
// the light time: a fourth would move the planet by metres.
void retardedPlanet(int np, const ErfaTime &t, double earthHelio[3], double helio[3], double geo[3])
{
    double tau = 0.0;
    for (int i = 0; i < 3; ++i) {
        double pv[2][3];
        eraPlan94(t.tt1, t.tt2 - tau, np, pv);
        eraCp(pv[0], helio);
        eraPmp(helio, earthHelio, geo);
        tau = lightDays(eraPm(geo));
    }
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

ApparentPlace sunOrPlanetPlace(Body body, const ErfaTime &t, Earth earth, eraASTROM astrom, double eo)
{
    double direction[3];
    if (body == Body::Sun) {
        // The Sun seen from the Earth. Its own motion about the barycentre during
        // the 8 minutes of light time moves it by some 0.01".
        double toSun[3];
        eraSxp(-1.0, earth.ph, toSun);
        double r = 0;
        eraPn(toSun, &r, direction);
        return aberratedToDate(direction, astrom, eo);
    }
    double helio[3], geo[3];
    retardedPlanet(plan94Number(body), t, earth.ph, helio, geo);
    double r = 0, fromSun[3];
    eraPn(geo, &r, direction);
    eraPn(helio, &r, fromSun);
    // The Sun's light deflection, limited as eraLdsun limits it.
    const double dlim = 1e-6 / std::fmax(astrom.em * astrom.em, 1.0);
    double deflected[3];
    eraLd(1.0, direction, fromSun, astrom.eh, astrom.em, dlim, deflected);
    return aberratedToDate(deflected, astrom, eo);
}

ApparentPlace moonPlace(const ErfaTime &t, const Frame &frame, double longitudeDeg, double latitudeDeg)
{
    // Geocentric, in the GCRS, where it was when its light left it. No annual
    // aberration: the Moon shares the Earth's motion about the Sun, and the Earth's
    // travel during the light time cancels that aberration to 0.002". Diurnal
    // aberration (0.3" at most) is left out, as for the stars.
    double pv[2][3];
    eraMoon98(t.tt1, t.tt2, pv);
    double moon[3];
    eraPpsp(pv[0], -lightDays(eraPm(pv[0])), pv[1], moon);
    double c2i[3][3], moonCirs[3];
    eraC2ixys(frame.x, frame.y, frame.s, c2i);
    eraRxp(c2i, moon, moonCirs);

    // The observer in the same frame: the point's geocentric vector turned by the
    // Earth rotation angle (no polar motion).
    double site[3];
    eraGd2gc(ERFA_WGS84, longitudeDeg * ERFA_DD2R, latitudeDeg * ERFA_DD2R, 0.0, site);
    eraSxp(1.0 / ERFA_DAU, site, site);
    const double era = eraEra00(t.ut11, t.ut12);
    const double c = std::cos(era), s = std::sin(era);
    double rotated[3] = {c * site[0] - s * site[1], s * site[0] + c * site[1], site[2]};

    double topocentric[3];
    eraPmp(moonCirs, rotated, topocentric);
    double ri = 0, di = 0;
    eraC2s(topocentric, &ri, &di);
    return fromCirs(ri, di, frame.eo);
}

} // namespace core::sky
