#include "telescope/mountstate.h"

namespace telescope {

MountState stateOf(LinkPhase phase, const MountFacts &facts)
{
    switch (phase) {
    case LinkPhase::Idle:
        return MountState::Disconnected;
    case LinkPhase::Connecting:
    case LinkPhase::Waiting:
        return MountState::Connecting;
    case LinkPhase::Lost:
        return MountState::Lost;
    case LinkPhase::Ready:
        break;
    }
    if (facts.moving || facts.coordinatesBusy || facts.parkBusy)
        return MountState::Slewing;
    if (facts.parked)
        return MountState::Parked;
    if (facts.tracking == true)
        return MountState::Tracking;
    return MountState::Stopped;
}

} // namespace telescope
