#pragma once
// Tonight's observing list: for each object its rise, transit and set in the night,
// where it stands now and how long until its hour angle reaches the mount's limit,
// and the list's order, by transit. The list window, the command line and the bench
// all take their values from here, each object through the one calculation,
// observe(), so a row agrees with what the main window shows for that object.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/horizon.h"
#include "core/night.h"
#include "core/observation.h"
#include "core/place.h"

namespace core {

// The input of the calculation for one object of the list: the observation's point,
// clock, LST(0) and options, the object in place of the rows. A fixed object is
// taken at its J2000 place (J2000 on, whatever the rows are), a moving one at its
// place at each instant.
ObservationInput listInput(const ObservationInput &observation, const LinkedObject &object);

// True when a list's nights come out the same from both inputs: the same point, zone,
// LST(0), options and horizon, whatever their instants, rows and objects.
bool sameListInput(const ObservationInput &a, const ObservationInput &b);

// One object's night, from one instant to another (a local noon to the next): its
// events, and whether the Sun is up at its transit.
struct Tonight : ObjectEvents {
    bool transitInDaylight = false;
};

// The same events as computeNight finds, to within a second, from far fewer
// calculations: the object's altitude is taken every hour and at its culminations,
// where it turns, so that between two samples it crosses the horizon once at most;
// each crossing is then found on the altitude itself. Places of the date come from
// in.sky (one cache for a whole list), or from a cache of its own. With in.horizon,
// the spans above it from the same calculations: between two of them the object's
// path is filled in from its hour angle and declination, and each end of a span is
// found on the calculation itself.
Tonight tonightOf(const ObservationInput &in, std::int64_t startUtcMs, std::int64_t endUtcMs);

// What 南中 says instead of a time: "昇らない" for an object below the horizon all
// night, "なし" when it does not culminate in the night (the Moon, whose day is
// longer), "昼" when the Sun is up then. Unset: the time is shown.
std::optional<std::string> transitRemark(const Tonight &t);

// Where an object stands in the list's order: the objects that rise, by their
// transit counted from the night's start; then those that never rise, by theirs;
// last those that do not culminate in the night. The smaller comes first.
double transitOrderKey(const Tonight &t);
// The rows' indices in that order; rows of one key keep the order they had.
std::vector<std::size_t> transitOrder(const std::vector<Tonight> &rows);

// Seconds from the calculation's instant until the object's hour angle reaches the
// limit, limitMinutes past the meridian, as a German mount meets it: only while the
// object is east of the meridian (past it, the mount has flipped and has no limit);
// negative once past. Unset when the object does not reach it tonight: it never
// rises, it is west of the meridian, or the moment lies after the night's end.
std::optional<double> secondsToLimitTonight(const ObservationInput &in, const ObservationResult &now,
                                            const Tonight &t, int limitMinutes);
// "1h23m" (cut to the minute, so it never promises more), "超過" once past, "—" when
// not tonight.
std::string limitCellText(std::optional<double> seconds);
// Seconds to the action chosen at the limit, from the seconds to the limit: a flip
// waits also until the object is flipPastMeridianMinutes past the meridian. Unset
// with no limit tonight.
std::optional<double> actionSecondsTonight(std::optional<double> limitSeconds, int limitMinutes, LimitAction action);
// The instant the object's hour angle reaches the limit, limitMinutes from this
// transit (before it for a limit east of the meridian).
std::int64_t limitInstant(const ObservationInput &in, const Transit &transit, int limitMinutes);

// Everything a row of the list shows, at one instant of one night.
struct ListRow {
    std::int64_t utcMs = 0; // the row's instant
    ObservationResult now;
    Tonight tonight;
    std::optional<double> limitSeconds;
    // With the observer's own horizon: its altitude at the object's azimuth now, and
    // whether the object is behind it.
    std::optional<double> horizonAltitude;
    bool behindHorizon = false;
};
// The row of one object (its input from listInput) at the input's instant, in a night
// already computed for it.
ListRow listRowAt(const ObservationInput &in, const Tonight &tonight, int limitMinutes);
// The same with the night computed: `observation` at the instant of the row's "now",
// its sky at the list's cache.
ListRow listRow(const ObservationInput &observation, const LinkedObject &object, std::int64_t startUtcMs,
                std::int64_t endUtcMs, int limitMinutes);

// The J2000 place of what a calculation pointed at: a J2000 place itself (without its
// motion), else the place of the date taken back to J2000 at the calculation's
// instant.
CatalogPlace rowsPlace(const ObservationInput &in, const ObservationResult &r);

} // namespace core
