// The cache of the slow part of places of the date gives what the direct calculation
// gives: sidereal time, stars and the solar system, across decades, declinations and
// bodies, with instants in any order.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <QtTest>

#include <erfa.h>
#include <erfam.h>

#include "core/bodies.h"
#include "core/sidereal.h"
#include "core/skycache.h"
#include "skytest.h"

using namespace core;
using namespace skytest;

namespace {

constexpr double lon = 135.15, lat = 34.26;

// Stars from pole to pole, one of them moving fast and near.
std::vector<CatalogPlace> stars()
{
    std::vector<CatalogPlace> s;
    double ra = 0.3;
    for (const double dec : {-89.5, -75.0, -30.0, 0.0, 12.0, 45.0, 80.0, 89.5}) {
        s.push_back(catalogPlace(ra, dec * ERFA_DD2R, 0, 0, 0, 0));
        ra += 0.77;
    }
    s.push_back(catalogPlace(4.7028, 4.6934 * ERFA_DD2R, -798.58, 10328.12, 548.31, -110.51)); // Barnard's star
    return s;
}

} // namespace

class TestSkyCache : public QObject {
    Q_OBJECT
private slots:
    void agreesWithDirect_data();
    void agreesWithDirect();

private:
    // One cache for all rows: from row to row it jumps decades, back and forth.
    SkyCache cache_;
    // Compare everything at one instant; false after the first failure.
    bool compareAll(std::int64_t t);
    bool compareSiderealStarSunMoon(std::int64_t t, const CatalogPlace &star);
    bool siderealAgrees(std::int64_t t);
    bool starAgrees(const CatalogPlace &star, std::int64_t t);
    bool bodyAgrees(Body b, std::int64_t t);
};

bool TestSkyCache::siderealAgrees(std::int64_t t)
{
    const double us = msOfTimeApart(cache_.siderealTime(t) * ERFA_D2PI, apparentSiderealTime(t) * ERFA_D2PI) * 1000.0;
    if (us < 1.0)
        return true;
    qWarning("%lld ms UTC: sidereal time %g us of time from the direct value", static_cast<long long>(t), us);
    return false;
}

bool TestSkyCache::starAgrees(const CatalogPlace &star, std::int64_t t)
{
    const ApparentPlace cached = cache_.star(star, t);
    const ApparentPlace direct = apparentPlace(star, t);
    const double raMs = msOfTimeApart(cached.ra, direct.ra);
    const double decArcsec = std::fabs(cached.dec - direct.dec) * ERFA_DR2AS;
    if (raMs < 0.05 && decArcsec < 0.001)
        return true;
    qWarning("%lld ms UTC, declination %.2f deg: right ascension %g ms, declination %g\" from the direct place",
             static_cast<long long>(t), star.dec * ERFA_DR2D, raMs, decArcsec);
    return false;
}

bool TestSkyCache::bodyAgrees(Body b, std::int64_t t)
{
    const ApparentPlace direct = bodyPlace(b, t, lon, lat);
    const double apart = arcsecApart(cache_.body(b, t, lon, lat), direct.ra, direct.dec);
    if (apart < 0.05)
        return true;
    qWarning("%lld ms UTC, %s: %g\" from the direct place", static_cast<long long>(t), nameOf(b), apart);
    return false;
}

bool TestSkyCache::compareAll(std::int64_t t)
{
    if (!siderealAgrees(t))
        return false;
    for (const CatalogPlace &s : stars())
        if (!starAgrees(s, t))
            return false;
    return std::all_of(std::begin(allBodies), std::end(allBodies), [&](Body b) { return bodyAgrees(b, t); });
}

bool TestSkyCache::compareSiderealStarSunMoon(std::int64_t t, const CatalogPlace &star)
{
    return siderealAgrees(t) && starAgrees(star, t) && bodyAgrees(Body::Sun, t) && bodyAgrees(Body::Moon, t);
}

void TestSkyCache::agreesWithDirect_data()
{
    // The rows run in this order through one cache, decades apart and back again.
    QTest::addColumn<qint64>("instant");
    QTest::newRow("2026") << qint64(utcMs(2026, 12, 16, 21, 0, 0, 300));
    QTest::newRow("1900") << qint64(utcMs(1900, 1, 1, 0, 0, 30));
    QTest::newRow("2100") << qint64(utcMs(2100, 12, 31, 23, 30));
    QTest::newRow("the leap second of 2016") << qint64(utcMs(2016, 12, 31, 23, 59, 30));
    QTest::newRow("1955, before UTC") << qint64(utcMs(1955, 7, 4, 10, 29, 59, 999));
    QTest::newRow("1969, before 1970") << qint64(utcMs(1969, 12, 31, 23, 59, 45, 1));
    QTest::newRow("2075") << qint64(utcMs(2075, 3, 20, 11, 59));
    QTest::newRow("2026 again") << qint64(utcMs(2026, 12, 16, 20, 0));
}

void TestSkyCache::agreesWithDirect()
{
    QFETCH(qint64, instant);
    // A minute of one-second ticks (across whole hours, and across midnight or the
    // leap second in some rows), then the clock set back an hour.
    for (int s = 0; s < 60; ++s)
        QVERIFY(compareAll(instant + s * 1000));
    QVERIFY(compareAll(instant - 3'600'000 + 500));
    // A night's chart from noon to noon in two-minute steps, in a shuffled order.
    std::vector<std::int64_t> night;
    const std::int64_t noon = instant - 12 * 3'600'000;
    for (int i = 0; i < 720; ++i)
        night.push_back(noon + i * 120'000);
    std::shuffle(night.begin(), night.end(), std::mt19937(static_cast<unsigned>(instant)));
    const std::vector<CatalogPlace> s = stars();
    for (std::size_t i = 0; i < night.size(); ++i)
        QVERIFY(compareSiderealStarSunMoon(night[i], s[i % s.size()]));
}

QTEST_GUILESS_MAIN(TestSkyCache)
#include "test_skycache.moc"
