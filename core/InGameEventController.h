/*
 * Groups gameplay signals in one struct that code reaches through the static accessor with just an
 * engine, so senders and listeners need no handle to this component.
 */
#pragma once

#include "core/ChannelHub.h"
#include "platform/scene/Component.h"
#include "platform/signal/Signal.h"

namespace epoch {

// A forward declaration is enough here, because the signal carries only a pointer.
class TeleportGateController;

// Holds the public gameplay channels; has no behaviour of its own.
class InGameEventController : public Component {
public:
    EPOCH_COMPONENT(InGameEventController)

    struct Channels {
        Signal<> OnSwitchAllDamages;
        Signal<> OnGameStart;
        Signal<> OnGameStop;
        Signal<> OnLevelEndStart;
        Signal<> OnInitialYearUpgraded;
        Signal<> OnPortalAcquired;
        Signal<> OnCheckpointWeaponChange;
        Signal<TeleportGateController*> OnTeleportAreaFiller;
    };

    static Channels& Events(Engine& engine) { return ChannelsOf<Channels>(engine); }
};

}  // namespace epoch
