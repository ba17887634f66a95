#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "track/GateBuffType.h"

namespace epoch {

class Contact;
class EnvManager;
class LevelManager;
class PlayerController;

// The player's trigger volume: every contact of the player with the track comes
// through here and is handed to the owner of what was met, by tag, name or
// component, in a fixed order (money, track obstacles, the level-end marker, the
// level-end obstacles, portal gates, their filling areas, buff gates, stickman
// bullets, stickmen). Every branch whose test holds runs, so one contact may run
// several. What must be handled once is marked on the other side: a passed portal
// loses its tag, a filling area its name, a taken gate is switched off.
class CollisionController : public Component {
public:
    EPOCH_COMPONENT(CollisionController)

    static CollisionControllerChannels& Events(Engine& engine) {
        return ChannelsOf<CollisionControllerChannels>(engine);
    }

    // Found before the first frame by tag ("Player", "GameController").
    ComponentHandle<PlayerController> _playerController;
    ComponentHandle<LevelManager> _levelManager;
    ComponentHandle<EnvManager> envManager;

    template <class V>
    void VisitFields(V&) {}

    // Adds a passed gate's buff to the game controller's run-time bonuses.
    void UpgradePlayer(GateBuffType buffType, float amount);
    // Routes one contact of the player's trigger with `other`.
    void Route(SceneObject& other);

protected:
    void OnStart() override;
    void OnContactBegin(const Contact& contact) override;

private:
    void Resolve();
    // The level-end run is over once the first whole end obstacle is met; a second one
    // touched in the same step (rows stand three abreast) completes nothing again.
    bool levelEndReached = false;
};

}  // namespace epoch
