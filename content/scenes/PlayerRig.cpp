#include "content/scenes/PlayerRig.h"

#include "content/scenes/WeaponRig.h"

#include "content/ContentLibrary.h"

#include "core/GameController.h"
#include "core/LevelManager.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/LevelTrackBinder.h"
#include "player/PlayerController.h"

namespace epoch {

void BuildPlayerRig(Engine& engine, GameController& game) {
    World& world = engine.GetWorld();

    // The follower runs from the scene's start at speed 0: the player controller
    // needs it enabled to see the first frame of play, and sets the speed then.
    SceneObject* parent = world.CreateObject("Player Parent");
    auto* follower = parent->AddComponent<PathFollower>();
    follower->SetFollowSpeed(0);
    auto* binder = parent->AddComponent<LevelTrackBinder>();
    binder->levels = ComponentHandle<LevelManager>(game.Object().GetComponent<LevelManager>());

    SceneObject* player = world.CreateObject("Player", parent);
    player->SetTag("Player");
    player->AddComponent<PlayerController>();

    // Anchors that the weapon, the contact router and the page stack attach to.
    // The weapon from its templates, or an empty anchor without them.
    if (!BuildWeaponRig(engine, *player)) world.CreateObject("Weapon", player);
    world.CreateObject("Player Trigger", player);
    SceneObject* leftHand = world.CreateObject("LeftHand", player);
    // The open left hand that the torn pages pile up in, when its look exists.
    if (SceneObject* look = ContentLibrary::Of(engine).Template("Left Hand")) {
        leftHand->GetTransform().SetLocalPosition(look->GetTransform().LocalPosition());
        SceneObject* copy = world.Instantiate(*look, leftHand);
        copy->SetName("Hand Look");
        copy->GetTransform().SetLocalPosition(Vec3::Zero());
    }
}

}  // namespace epoch
