#pragma once
// A night at a glance: the object's, the Sun's and the Moon's altitudes through one
// night, sampled every two minutes, and the events found on them by root-finding:
// sunset and sunrise, the three twilights, the object's rise, transit and set, the
// Moon's rise and set. The object goes through the one calculation, observe(), with
// every option of its input in force, and so do the Sun and the Moon, linked in its
// place: they take the same local sidereal time, so the whole chart agrees with what
// the main window shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/horizon.h"
#include "core/observation.h"

namespace core {

// Where the events are (degrees of geometric altitude). Rise and set are the moments
// the object is seen on a level horizon: its geometric altitude is then -34', which
// standard refraction at the horizon lifts to 0. The Sun and the Moon rise and set by
// their upper limb, a further 16' lower; the Moon's place is already the one seen from
// the observation point (its parallax taken), so the same figure serves it.
inline constexpr double objectHorizon = -0.5667;
inline constexpr double sunHorizon = -0.833;
inline constexpr double moonHorizon = -0.833;
inline constexpr double civilTwilight = -6.0;
inline constexpr double nauticalTwilight = -12.0;
inline constexpr double astronomicalTwilight = -18.0;

// The horizon an object rises and sets on: the Sun's and the Moon's own when one of
// them is the object, so that the same event has one time.
double horizonOf(const ObservationInput &in);

// The chart's sampling step.
inline constexpr std::int64_t nightStepMs = 120'000;

struct NightSample {
    std::int64_t utcMs = 0;
    double altitude = 0.0;     // the object's as shown: observed with refraction on
    double sunAltitude = 0.0;  // geometric
    double moonAltitude = 0.0; // geometric, from the observation point
    // The object's geometric altitude and its azimuth from north through east (the
    // horizon's), and the observer's horizon there when one is in force.
    double geometricAltitude = 0.0;
    double azimuthDeg = 0.0;
    double horizonAltitude = 0.0;
};

// The object on the horizon: when, and where (the program's azimuth, degrees from
// the south towards the west).
struct HorizonCrossing {
    std::int64_t utcMs = 0;
    double azimuth = 0.0;
};

// The object's events in a night, from one instant to another (a local noon to the
// next), as the chart of the night and the observing list show them.
struct ObjectEvents {
    std::int64_t startUtcMs = 0;
    std::int64_t endUtcMs = 0;
    // The first rise and the first set of the night, on the horizon horizonOf() gives,
    // and the upper culmination (with the altitude then, as shown) when it falls within
    // the night.
    std::optional<HorizonCrossing> rise, set;
    std::optional<Transit> transit;
    bool circumpolar = false; // above the horizon all night
    bool neverRises = false;  // below it all night

    // With the observer's own horizon in force: the times the object stands above it
    // (its geometric altitude over the profile at its azimuth, whatever the Sun does).
    // Rise and set above stay on the level horizon of the sky.
    bool hasHorizon = false;
    std::vector<VisibleSpan> visible;
};

// What stands for a rise or a set the night does not have: "沈まない" for an object
// above the horizon all night, "昇らない" for one below it, "なし" otherwise (the Moon,
// whose day is longer than the night).
std::string noEventText(const ObjectEvents &events);

struct Night : ObjectEvents {
    // From start to end inclusive, every nightStepMs (the last step may be shorter).
    std::vector<NightSample> samples;

    // The Sun: going down through each altitude in the evening, coming up in the
    // morning. Unset: it does not happen this night (polar summer or winter).
    std::optional<std::int64_t> sunSet, civilDusk, nauticalDusk, astronomicalDusk;
    std::optional<std::int64_t> astronomicalDawn, nauticalDawn, civilDawn, sunRise;
    // Neither sunset nor sunrise: the Sun above the horizon all night (the midnight
    // Sun), or below it all night (the polar night).
    bool sunUp = false;
    bool sunDown = false;

    std::optional<std::int64_t> moonRise, moonSet;
    // The Moon's illuminated fraction, 0..1, in the middle of the night.
    double moonIllumination = 0.0;
};

// The night from one instant to another (the caller's local noon to the next). Its
// slow sky parts come from one SkyCache of its own, whatever in.sky holds. Every
// event is found to within a second of the crossing of the sampled function; none is
// sought beyond the night's ends, so polar days and nights end like any other. With
// in.horizon set, the spans above it too, each end to within a second.
Night computeNight(const ObservationInput &in, std::int64_t startUtcMs, std::int64_t endUtcMs);

} // namespace core
