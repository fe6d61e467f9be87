#pragma once
// Polar alignment: where the pole star stands on the clock face of a polar scope's
// reticle now, and how far it is from the pole. The observer turns the mount until
// the star sits at that clock position on the reticle's circle; the position follows
// from the star's hour angle, which comes from the one calculation (observe()) with
// the star's catalogue place taken to the place of the date.
#include <optional>
#include <string>

#include "core/observation.h"

namespace core {

class Catalog;

// How the reticle is seen: through a polar scope, which turns the image by half a
// turn, or with the naked eye facing the pole. The numbers are the ones kept in the
// settings.
enum class PolarView { Inverted = 0, Upright = 1 };

struct PoleStar {
    const char *catalogName; // the catalogue's name: "Polaris", "Polaris Australis"
    const char *shownName;   // "北極星 (α UMi)", "はちぶんぎ座σ星 (σ Oct)" when the catalogue has none
    bool south;
};

// The pole star of the hemisphere a latitude (degrees) lies in: Polaris from the
// equator northwards, σ Octantis south of it.
const PoleStar &poleStarFor(double latitudeDeg);

// The star's place on a 12-hour clock face with 0 at the top, counted clockwise, in
// dial hours (0 <= p < 12), from its hour angle in hours.
double clockPosition(double hourAngleHours, bool south, PolarView view);

// "05:23": a dial position in hours and minutes, rounded to the minute, 00:00 to
// 11:59 (a position just short of 12 shows as 00:00).
std::string clockText(double position);

// "37.4′": minutes of arc to a tenth, with the prime U+2032.
std::string arcminText(double arcmin);

struct PolarReading {
    const PoleStar *star = nullptr;
    // The star as the windows name it: the catalogue's Japanese name and its
    // designation, "北極星 (α UMi)".
    std::string starName;
    // The calculation for the star: its hour angle (hourAngle.haText, the main
    // window's form) and its apparent place of the date (place, raPlaceText...).
    ObservationResult observation;
    double hourAngleHours = 0.0; // 0 <= H < 24
    double distanceArcmin = 0.0; // from the pole of its hemisphere, apparent place
    std::string distanceText;    // "37.4′"
    double clockInverted = 0.0;  // dial hours, 0 <= p < 12
    double clockUpright = 0.0;
    std::string clockInvertedText; // "05:23"
    std::string clockUprightText;

    double clock(PolarView view) const { return view == PolarView::Inverted ? clockInverted : clockUpright; }
    const std::string &clockTextOf(PolarView view) const
    {
        return view == PolarView::Inverted ? clockInvertedText : clockUprightText;
    }
};

// The pole star of the input's latitude, in place of the rows: the input's point,
// clock reading, LST(0) source and options, with the star linked from the catalogue
// (its J2000 place with its motion) and taken to its place of the date. Nothing when
// the catalogue does not carry the star.
std::optional<PolarReading> observePole(ObservationInput in, const Catalog &catalog);

} // namespace core
