#include "core/polar.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/angles.h"
#include "core/catalog.h"

namespace core {

namespace {

constexpr PoleStar polaris{"Polaris", "北極星 (α UMi)", false};
constexpr PoleStar sigmaOctantis{"Polaris Australis", "はちぶんぎ座σ星 (σ Oct)", true};

// The Japanese name with the designation the label ends with ("Polaris (α UMi)"),
// the name every other window gives the star.
std::string starNameOf(const CatalogObject &star, const PoleStar &fallback)
{
    const std::size_t open = star.label.rfind(" (");
    if (star.nameJa.empty() || open == std::string::npos)
        return fallback.shownName;
    return star.nameJa + star.label.substr(open);
}

} // namespace

const PoleStar &poleStarFor(double latitudeDeg)
{
    return latitudeDeg >= 0.0 ? polaris : sigmaOctantis;
}

// The clock face is seen with the pole at its centre and 0 (= 12) at the top, the
// top being towards the zenith. One turn of the dial is 12 of its hours and 24 hours
// of hour angle H, so the star moves round the dial by H/2.
//
// North, upright (the naked eye, facing north): at upper culmination, H = 0, the star
// stands straight above the pole, at 0. Facing north, the east is on the right and the
// west on the left; the star climbs on the east side (right, 3 o'clock, at H = 18 h),
// passes the top at H = 0 and goes down the west side (left, 9 o'clock, at H = 6 h):
// anticlockwise, so its position falls as H grows:      p = (12 - H/2) mod 12.
// North, inverted: a polar scope (an objective and an eyepiece, no erecting prism)
// turns the image by half a turn, which is 6 dial hours:  p = (6 - H/2) mod 12.
// At culmination the star is at the bottom (6); at H = 6 h, west of the pole and on
// the left to the eye, the scope shows it at 3, on the right.
// South, upright (facing south): the east is on the left, so the star runs from the
// left (9 at H = 18 h) over the top (0 at H = 0) to the right (3 at H = 6 h):
// clockwise,                                             p = (H/2) mod 12.
// South, inverted:                                       p = (6 + H/2) mod 12.
//
// Checked against a figure one can work out by hand, as a mount's manual draws the
// reticle: with Polaris' hour angle 6 h it is west of the pole, on the left for an
// observer facing north (9 o'clock upright, 12 - 3); the polar scope shows that
// turned half a turn, Polaris on the right of the reticle at 3 o'clock, (6 - 3) = 3.
// At lower culmination (H = 12 h) it stands below the pole, and the scope shows it at
// the top: (6 - 6) = 0.
double clockPosition(double hourAngleHours, bool south, PolarView view)
{
    const double half = wrap(hourAngleHours, 0.0, 24.0) / 2.0;
    const double turned = view == PolarView::Inverted ? 6.0 : 0.0;
    return wrap(turned + (south ? half : 12.0 - half), 0.0, 12.0);
}

std::string clockText(double position)
{
    const std::int64_t minutes = std::llround(wrap(position, 0.0, 12.0) * 60.0) % (12 * 60);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", int(minutes / 60), int(minutes % 60));
    return buf;
}

std::string arcminText(double arcmin)
{
    // In whole tenths: printf would follow a locale's decimal comma.
    const std::int64_t tenths = std::llround(std::fabs(arcmin) * 10.0);
    return (arcmin < 0 && tenths > 0 ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)
           + "′";
}

std::optional<PolarReading> observePole(ObservationInput in, const Catalog &catalog)
{
    PolarReading r;
    r.star = &poleStarFor(in.site.latitudeDeg);
    const CatalogObject *star = catalog.byName(r.star->catalogName);
    if (!star || star->body)
        return std::nullopt;
    r.starName = starNameOf(*star, *r.star);
    in.target = Target::j2000(star->place);
    r.observation = observe(in);

    const double days = r.observation.hourAngle.hourAngleValue;
    r.hourAngleHours = wrap(days, 0.0, 1.0) * 24.0;
    // The distance from the pole of the star's own hemisphere.
    const double dec = r.observation.place.dec;
    r.distanceArcmin = (pi / 2 - (r.star->south ? -dec : dec)) * (180.0 * 60.0 / pi);
    r.distanceText = arcminText(r.distanceArcmin);
    r.clockInverted = clockPosition(r.hourAngleHours, r.star->south, PolarView::Inverted);
    r.clockUpright = clockPosition(r.hourAngleHours, r.star->south, PolarView::Upright);
    r.clockInvertedText = clockText(r.clockInverted);
    r.clockUprightText = clockText(r.clockUpright);
    return r;
}

} // namespace core
