#pragma once
// The state a mount is shown in, as a pure function of the connection's phase and of
// what the mount last said: the window, the command line and the tests all read it
// from here, and nothing else decides it.
#include <optional>

#include <QObject>

#include "core/pointing.h"

namespace telescope {

Q_NAMESPACE

enum class MountState { Disconnected, Connecting, Stopped, Slewing, Tracking, Parked, Lost };
Q_ENUM_NS(MountState)

// Where a connection stands: none; reaching the server; waiting for the mount to
// describe its place; ready for commands; lost, its last report kept.
enum class LinkPhase { Idle, Connecting, Waiting, Ready, Lost };

// What the mount last said of itself, as far as the state shown (and what RYX does at
// the limit) depends on it.
struct MountFacts {
    bool moving = false;          // a goto of RYX's is under way
    bool coordinatesBusy = false; // the mount's place is changing (a goto of any client)
    bool parkBusy = false;        // parking or unparking
    bool parked = false;
    std::optional<bool> tracking; // nothing when the mount does not say
    core::PierSide pierSide = core::PierSide::Unknown;
};

MountState stateOf(LinkPhase phase, const MountFacts &facts);

} // namespace telescope
