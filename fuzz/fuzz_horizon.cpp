// A horizon file as a user may write one, or a program of the field: any bytes. One
// that is taken has its points in range and in order round the sky, reads back the
// same when written out again, and gives spans that lie in the night, in order and
// apart, with the profile's altitude at any azimuth within its lowest and highest.
#include "fuzzkit.h"
#include "core/horizon.h"
#include "storage/horizonfile.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>

using fuzzkit::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const storage::HorizonRead read = storage::parseHorizon(bytes);
    if (read.ok() != bool(read.profile))
        fail("a file taken without a profile, or refused with one");
    if (!read.profile)
        return 0;
    const core::HorizonProfile &p = *read.profile;
    const std::vector<core::HorizonPoint> &points = p.points();
    if (points.size() < core::horizonFewestPoints || points.size() > core::horizonMostPoints)
        fail("a profile of too few or too many points");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const core::HorizonPoint &q = points[i];
        if (!(q.azimuthDeg >= 0 && q.azimuthDeg < 360) || !(q.altitudeDeg >= core::horizonLowestDeg)
            || !(q.altitudeDeg <= core::horizonHighestDeg))
            fail("a point out of range");
        if (i > 0 && points[i - 1].azimuthDeg > q.azimuthDeg)
            fail("points out of order");
    }

    // Written out as a file, one point a line, it reads back to the same profile.
    QByteArray text;
    for (const core::HorizonPoint &q : points) {
        char line[64];
        std::snprintf(line, sizeof line, "%.17g %.17g\n", q.azimuthDeg, q.altitudeDeg);
        text += line;
    }
    const storage::HorizonRead again = storage::parseHorizon(text);
    if (!again.profile || again.profile->points().size() != points.size())
        fail("a profile written out does not read back");
    for (std::size_t i = 0; i < points.size(); ++i)
        if (again.profile->points()[i].azimuthDeg != points[i].azimuthDeg
            || again.profile->points()[i].altitudeDeg != points[i].altitudeDeg)
            fail("a profile written out reads back another");

    for (double az = -30; az < 400; az += 7.3) {
        const double alt = p.altitudeAt(az);
        if (!(alt >= p.lowestDeg() && alt <= p.highestDeg()))
            fail("the profile's altitude outside its lowest and highest");
    }

    // A star's path through a night at two-minute steps, and its spans.
    std::vector<core::SkyPoint> path;
    for (std::int64_t t = 0; t <= 86'400'000; t += 120'000) {
        const double h = double(t) / 86'400'000.0 * 6.283185307179586;
        path.push_back(core::skyPointOf(t, 35.0, h, 0.3));
    }
    auto placeAt = [](std::int64_t t) {
        return core::skyPointOf(t, 35.0, double(t) / 86'400'000.0 * 6.283185307179586, 0.3);
    };
    const std::vector<core::VisibleSpan> spans = core::visibleSpans(p, path, placeAt);
    std::int64_t last = -1;
    for (const core::VisibleSpan &s : spans) {
        if (s.fromUtcMs < 0 || s.toUtcMs > 86'400'000 || s.fromUtcMs >= s.toUtcMs || s.fromUtcMs < last)
            fail("spans outside the night, empty, or out of order");
        last = s.toUtcMs;
    }
    return 0;
}
