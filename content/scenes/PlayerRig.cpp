#include "content/scenes/PlayerRig.h"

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
    SceneObject* weapon = world.CreateObject("Weapon", player);
    world.CreateObject("Player Trigger", player);
    SceneObject* leftHand = world.CreateObject("LeftHand", player);

    // The hands the player sees: the right one holds the weapon in front of the
    // runner, the left one (which catches the calendar pages) beside it.
    const ContentLibrary& library = ContentLibrary::Of(engine);
    weapon->GetTransform().SetLocal({0.55f, 1.3f, 1.2f}, Quat::Euler(25, 0, 0), Vec3::One() * 2.4f);
    leftHand->GetTransform().SetLocal({-1.1f, 1.1f, 0.9f}, Quat::Euler(25, 0, 10), Vec3::One() * 2.0f);
    if (SceneObject* hand = library.Template("Hand")) world.Instantiate(*hand, weapon);
    if (SceneObject* left = library.Template("Left Hand Model")) world.Instantiate(*left, leftHand);
}

}  // namespace epoch
