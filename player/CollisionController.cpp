/*
 * Decides what happens when the player touches something. Each contact runs through a row of
 * independent tests on the other object's tag, name and components, and every test that matches
 * acts, so one object can trigger several. Handling that must happen once is guarded by a flag, by
 * removing the tag or name that was tested, or by the gate's own deactivated state. Start looks up
 * the player and the level manager; steps that need an empty handle are skipped.
 */
#include "player/CollisionController.h"

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "feedback/AudioManager.h"
#include "feedback/HitFeedback.h"
#include "feedback/Velto.h"
#include "feedback/VeltoExtensions.h"
#include "platform/base/Log.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Contact.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/ContactTrace.h"
#include "player/PlayerController.h"
#include "progress/EnvManager.h"
#include "progress/SliderController.h"
#include "progress/TeleportGateController.h"
#include "track/EndGameObstacleController.h"
#include "track/GameObstacleController.h"
#include "track/GateController.h"
#include "track/MoneyCollectableController.h"
#include "track/StickmanBulletController.h"
#include "track/StickmanController.h"

namespace epoch {

namespace {
// Without an audio manager the sound is skipped and the caller carries on.
void PlaySound(Engine& engine, std::string_view id) {
    if (AudioManager* audio = AudioManager::Instance(engine)) audio->Play(id);
}
}  // namespace

void CollisionController::OnStart() {
    Resolve();
}

// Fills only empty handles, so a reference that is already set is kept and calling this again does
// no harm.
void CollisionController::Resolve() {
    World& world = GetWorld();
    if (!_playerController.Get())
        if (SceneObject* player = world.FindWithTag("Player"))
            _playerController = ComponentHandle<PlayerController>(player->GetComponent<PlayerController>());
    if (!_levelManager.Get())
        if (SceneObject* controller = world.FindWithTag("GameController"))
            _levelManager = ComponentHandle<LevelManager>(controller->GetComponent<LevelManager>());
}

void CollisionController::OnContactBegin(const Contact& contact) {
    Route(contact.OtherObject());
}

// The blocks are separate ifs and not an else chain: an object tagged "Collectable" that also has
// a GameObstacleController pays out money and knocks the player back. A new rule must set routed,
// or its contacts are also traced as "none".
void CollisionController::Route(SceneObject& other) {
    Engine& engine = GetEngine();
    auto& events = InGameEventController::Events(engine);
    PlayerController* player = _playerController.Get();
    // Halts movement along the path by setting the follow speed to zero; a missing player or
    // follower is tolerated.
    auto stopRun = [player] {
        if (player)
            if (PathFollower* follower = player->GetFollower()) follower->SetFollowSpeed(0);
    };
    bool routed = false;

    // 1. Money.
    if (other.Tag() == "Collectable") {
        routed = true;
        ContactTrace::Player(engine, other, "money");
        if (auto* money = other.GetComponent<MoneyCollectableController>()) money->MoneyCollected();
    }
    // 2. Track obstacles knock the player back and lose one health.
    if (auto* obstacle = other.GetComponent<GameObstacleController>()) {
        routed = true;
        ContactTrace::Player(engine, other, "obstacle");
        // Comes before the knockback, because a later call would overwrite any follow speed that
        // KnockbackPlayer sets.
        stopRun();
        if (player) player->KnockbackPlayer(1.5f, 1, true);
        obstacle->DecreaseHealth(1);
    }
    // 3. The level-end marker keeps its name: it is passed once by nature.
    if (other.Name() == "LevelEndStart") {
        routed = true;
        ContactTrace::Player(engine, other, "level end start");
        events.OnLevelEndStart.Raise();
    }
    // 4. The first whole level-end obstacle ends the run and completes the level.
    if (auto* endObstacle = other.GetComponent<EndGameObstacleController>()) {
        routed = true;
        if (levelEndReached) {
            ContactTrace::Player(engine, other, "level end obstacle (run already over)");
        } else {
            // Set before the calls below, so a contact that arrives while they run already finds
            // the run over.
            levelEndReached = true;
            ContactTrace::Player(engine, other, "level end obstacle");
            stopRun();
            endObstacle->SetHighScore();
            if (GameController* game = GameController::Instance(engine)) game->LevelCompleted();
            PlaySound(engine, "won");
            // Raised last, so listeners run after the high score and level completion calls have
            // returned.
            events.OnGameStop.Raise();
        }
    }
    // 5. A portal gate, handled once: it loses its tag.
    if (other.Tag() == "Teleport") {
        routed = true;
        // Removed before any other work, so the next contact with this gate fails the tag test.
        // The tag goes even when the gate controller is missing.
        other.SetTag("Untagged");
        if (auto* gate = other.GetComponent<TeleportGateController>()) {
            // Runs for open and closed gates alike, and before IsActive is read.
            gate->SetSliderValueToNextGate();
            if (gate->IsActive) {
                ContactTrace::Player(engine, other, "open portal");
                if (SceneObject* view = gate->CurrentTexture()) view->SetActive(false);
                Tweens::Scale(other, Vec3{4, 4, 4}, 0.4f);
                // Rack slots and pickups both refresh their models on this event. The checkpoint
                // event in the other branch is one that rack slots subscribe to and pickups do
                // not.
                events.OnPortalAcquired.Raise();
            } else {
                ContactTrace::Player(engine, other, "closed portal");
                if (gate->CheckPointReached) events.OnCheckpointWeaponChange.Raise();
                // Flattens only the picture, child 1, to zero height, while an open gate is scaled
                // as a whole.
                if (SceneObject* picture = other.Child(1)) Tweens::Scale(*picture, Vec3{1, 0, 1}, 0.4f);
                gate->PortalEffectClose(0.2f);
            }
            if (auto* slider = other.GetComponent<SliderController>()) slider->SetSliderValues();
        } else {
            ContactTrace::Player(engine, other, "portal without a portal gate controller");
        }
    }
    // 6. A portal's filling area, handled once: it loses its name.
    if (other.Name() == "TeleportArea") {
        routed = true;
        ContactTrace::Player(engine, other, "filling area");
        // Renamed before the fill begins, so a second contact cannot start it again.
        other.SetName("Unnamed");
        // The area is a child of the portal, so the gate and slider controllers are looked up on
        // its parent.
        SceneObject* portal = other.Parent();
        TeleportGateController* gate = portal ? portal->GetComponent<TeleportGateController>() : nullptr;
        if (gate) gate->SliderTrue();
        // Brings this object's parent to the middle of the track, local x 0, in 0.3 seconds.
        if (SceneObject* playerObject = Object().Parent()) Tweens::LocalMoveX(*playerObject, 0, 0.3f);
        if (portal)
            if (auto* slider = portal->GetComponent<SliderController>()) slider->CanStartFill = true;
        // The slider is already allowed to fill when listeners run. The gate can be null here, so
        // a listener that uses it must check.
        events.OnTeleportAreaFiller.Raise(gate);
        if (gate) {
            gate->MoldActive();
            // Entry 1 exists only if the list holds at least two gates, hence the size test. With
            // a single gate nothing is hidden, but the environment still gets its ToSecondDoor
            // call.
            if (gate->GateIndex == 1) {
                if (LevelManager* levels = _levelManager.Get())
                    if (LevelHolder* copy = levels->CurrentTempLevel())
                        if (copy->PortalGates.size() > 1)
                            if (SceneObject* second = copy->PortalGates[1].Get()) second->SetActive(false);
                if (EnvManager* env = envManager.Get()) env->ToSecondDoor();
            }
        }
    }
    // 7. Buff gates.
    if (other.Tag() == "Gate") {
        routed = true;
        GateController* gate = other.GetComponent<GateController>();
        if (!gate) {
            ContactTrace::Player(engine, other, "gate without a gate controller");
        } else if (gate->IsDeactivated()) {
            ContactTrace::Player(engine, other, "gate already taken");
            VeltoExtensions::VX_Print(engine.GetLog(), this,
                                      "Cannot get the gate buffs because it is deactivated before.");
        } else if (gate->IsUnlocked()) {
            ContactTrace::Player(engine, other, "gate");
            // The buff and the sign color are read before DeactivateGate, so nothing it changes
            // can affect them.
            UpgradePlayer(gate->GetGateBuffType(), gate->GetBuffAmount());
            HitFeedback::EdgeFlash(engine, gate->SignColor());
            gate->DeactivateGate(true);
            PlaySound(engine, "Positive");
        } else {
            ContactTrace::Player(engine, other, "locked gate");
            VeltoExtensions::VX_Print(engine.GetLog(), this,
                                      "Cannot get the gate buffs because gate is locked.");
        }
    }
    // 8. A stickman's bullet.
    if (other.GetComponent<StickmanBulletController>()) {
        routed = true;
        ContactTrace::Player(engine, other, "stickman bullet");
        // The bullet is spent even when there is no player to knock back.
        other.SetActive(false);
        if (player) player->KnockbackPlayer(0.2f, 0.3f, true);
        Velto::VibrateMedium(engine);
    }
    // 9. Stickmen that stand in the way; pushers, kickers and punchers act on their own.
    if (auto* stickman = other.GetComponent<StickmanController>()) {
        routed = true;
        const auto type = stickman->GetStickmanType();
        // A stickman must be none of these three types to be hit here. The excluded ones still
        // count as routed and get their own trace line.
        if (type != StickmanController::StickmanType::PusherStickman &&
            type != StickmanController::StickmanType::KickerStickman &&
            type != StickmanController::StickmanType::PuncherStickman) {
            ContactTrace::Player(engine, other, "stickman");
            stickman->StickmanHitByPlayer();
            if (player) player->KnockbackPlayer(1.5f, 0.3f, true);
            Velto::VibrateMedium(engine);
        } else {
            ContactTrace::Player(engine, other, "stickman left to itself");
        }
    }
    // Reached with routed still false only when no test above matched.
    if (!routed) ContactTrace::Player(engine, other, "none");
}

void CollisionController::UpgradePlayer(GateBuffType buffType, float amount) {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    // Without a game controller the buff is dropped, though the caller still deactivates the gate.
    if (!game) return;
    switch (buffType) {
        case GateBuffType::Power:
            game->AdditionalPower(amount);
            break;
        case GateBuffType::Range:
            // Range takes a fifth of the gate's amount, so a gate of 10 adds 2; power and fire
            // rate take the amount unchanged.
            game->AdditionalRange(amount * 0.2f);
            break;
        case GateBuffType::FireRate: {
            game->AdditionalFireRate(amount);
            auto& channel = Events(engine).OnFireRateGatePassed;
            // Raised after AdditionalFireRate has returned, so listeners run once the buff has
            // been handed over.
            if (!channel.IsEmpty()) channel.Raise();
            break;
        }
        // An unlisted type changes no stat and is logged as an error.
        default:
            engine.GetLog().Error("No buff type found");
            break;
    }
}

}  // namespace epoch
