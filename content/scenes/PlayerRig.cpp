#include "content/scenes/PlayerRig.h"

#include "content/scenes/WeaponRig.h"

#include "content/ContentLibrary.h"
#include "content/templates/Looks.h"

#include "core/GameController.h"
#include "core/LevelManager.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/CollisionController.h"
#include "player/LevelTrackBinder.h"
#include "player/PlayerController.h"
#include "progress/EnvManager.h"

namespace epoch {

namespace {
// The index of the layer named "Player" in the layer table of config/game.json (0 without one).
int PlayerLayer(Engine& engine) {
    for (const PhysicsLayer& layer : ContentLibrary::Of(engine).Config().layers)
        if (layer.name == "Player") return layer.index;
    return 0;
}
}  // namespace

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
    // The player's trigger volume routes every contact with the track.
    SceneObject* trigger = world.CreateObject("Player Trigger", player);
    trigger->SetLayer(PlayerLayer(engine));
    trigger->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{1.2f, 2, 1}, true);
    auto* router = trigger->AddComponent<CollisionController>();
    if (SceneObject* environments = world.FindByName("EnvironmentsManager"))
        router->envManager = ComponentHandle<EnvManager>(environments->GetComponent<EnvManager>());
    SceneObject* leftHand = world.CreateObject("LeftHand", player);
    // The open left hand that the torn pages pile up in, when its look exists.
    if (SceneObject* look = ContentLibrary::Of(engine).Template("Left Hand")) {
        leftHand->GetTransform().SetLocalPosition(look->GetTransform().LocalPosition());
        SceneObject* copy = world.Instantiate(*look, leftHand);
        copy->SetName("Hand Look");
        copy->GetTransform().SetLocalPosition(Vec3::Zero());
    }

    // The virtual cameras of the run's phases, from their template.
    // The main camera that they place is part of the scene, headless too (the money
    // fly-in starts from a target's place on screen).
    if (SceneObject* cameras = ContentLibrary::Of(engine).Template("Cameras")) {
        world.Instantiate(*cameras);
        EnsureMainCamera(engine, false);
    }
}

}  // namespace epoch
