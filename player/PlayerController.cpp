/*
 * Runs the player along the track: each frame OnUpdate checks that the play screen is current and
 * the follower enabled, starts the run the first time both hold, and then steers. The game-start
 * and game-stop channels switch the follower on and off, and a stopped follower also ends
 * steering. Knockback along the path drives the same follower, setting its speed to 0 until
 * SetPlayerSpeed restores it. A frame that cannot steer clears pressMeasured, which makes the next
 * one measure the finger afresh.
 */
#include "player/PlayerController.h"

#include <algorithm>

#include "feedback/HitFeedback.h"

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "feedback/VeltoExtensions.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleLiveness.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/PlayScreen.h"

namespace epoch {

void PlayerController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnGameStop.Subscribe(this, &PlayerController::StopToMovement);
    events.OnGameStart.Subscribe(this, &PlayerController::StartToMovement);
}

void PlayerController::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnGameStop.Unsubscribe(this, &PlayerController::StopToMovement);
    events.OnGameStart.Unsubscribe(this, &PlayerController::StartToMovement);
    pressMeasured = false;
}

void PlayerController::OnStart() {
    if (GameController* game = GameController::Instance(GetEngine())) {
        playerSpeed = game->basePlayerSpeed;
        platformLimits = game->platformLimits;
        sensitivity = game->sensitivity;
    } else {
        GetEngine().GetLog().Error(
            "PlayerController: no game controller; speed, sensitivity and limits stay unset");
    }
    if (!platformLimits)
        GetEngine().GetLog().Error("PlayerController: no lateral limits; steering is not clamped");
    isGameStarted = false;
    FindFollower();
}

PathFollower* PlayerController::FindFollower() {
    follower = ComponentHandle<PathFollower>(Object().GetComponentInParent<PathFollower>());
    // The flag keeps the error to one line, as StartToMovement, StopToMovement and KnockbackPlayer
    // search again when the follower is empty.
    if (!follower && !reportedNoFollower) {
        reportedNoFollower = true;
        GetEngine().GetLog().Error("PlayerController on \"" + Object().Name() +
                                   "\": the parent has no path follower; the player cannot run");
    }
    return follower.Get();
}

void PlayerController::OnUpdate() {
    Engine& engine = GetEngine();
    const PathFollower* mover = follower.Get();
    if (!PlayScreen::IsCurrent(engine) || !mover || !mover->Enabled()) {
        pressMeasured = false;
        return;
    }
    if (!isGameStarted) {
        // Set before the channel is raised, so a subscriber cannot set off a second start; the
        // speed is also in place before subscribers hear of the run.
        isGameStarted = true;
        FindFollower();
        SetPlayerSpeed();
        auto& onGameStart = InGameEventController::Events(engine).OnGameStart;
        if (!onGameStart.IsEmpty()) onGameStart.Raise();
    }
    Steer();
}

void PlayerController::Steer() {
    const Input& input = Input::Of(GetEngine());
    if (!input.GetPointer()) {
        pressMeasured = false;
        return;
    }
    const float x = input.PointerPosition().x;
    if (input.GetPointerDown() || !pressMeasured) {
        mouseStartPos = x;
        pressMeasured = true;
        return;
    }
    const float delta = x - mouseStartPos;
    Transform& transform = GetTransform();
    // With sensitivity 2, a finger travel of 50 moves the player 2 * 50 / 100 = 1 sideways.
    Vec3 position = transform.LocalPosition() + Vec3(1, 0, 0) * (sensitivity * delta / 100);
    if (platformLimits) {
        if (position.x < platformLimits->MinValue) position.x = platformLimits->MinValue;
        if (position.x > platformLimits->MaxValue) position.x = platformLimits->MaxValue;
    }
    transform.SetLocalPosition(position);
    // Moved along even when a limit cut the step, so travel beyond the edge is not stored up and
    // turning back moves the player at once.
    mouseStartPos = x;
}

void PlayerController::SetPlayerSpeed() {
    if (PathFollower* mover = follower.Get()) mover->SetFollowSpeed(playerSpeed);
}

void PlayerController::StartToMovement() {
    if (PathFollower* mover = follower ? follower.Get() : FindFollower()) mover->SetEnabled(true);
}

void PlayerController::StopToMovement() {
    if (PathFollower* mover = follower ? follower.Get() : FindFollower()) mover->SetEnabled(false);
}

void PlayerController::KnockbackPlayer(float forceAmount, float time, bool isUsingSpline) {
    Log& log = GetEngine().GetLog();
    // The camera shakes with the push: a full shake for a block's or a stickman's, less for a bullet's.
    HitFeedback::Shake(GetEngine(), std::clamp(forceAmount / 1.5f, 0.4f, 1.0f));
    if (!isUsingSpline) {
        // Relative to where the player stands, so forceAmount is a distance here and the cap below
        // does not apply.
        Tweens::MoveZ(Object(), forceAmount, time)
            .SetRelative()
            .SetOwner(HandleLiveness::ComponentOwnerId(ComponentId()))
            .OnComplete([this] { VeltoExtensions::VX_Print(GetEngine().GetLog(), this, "Knockback done."); });
        return;
    }
    PathFollower* mover = follower ? follower.Get() : FindFollower();
    if (!mover) return;
    // Stopped so that the follower's own advance does not work against the tween; its completion
    // restores the speed.
    mover->SetFollowSpeed(0);
    const auto p = static_cast<float>(mover->Percent());
    if (forceAmount >= kMaxKnockbackForce) {
        VeltoExtensions::VX_Print(log, this, "Too much force for knockback. Setting it to 25f.");
        forceAmount = kMaxKnockbackForce;
    }
    // Never behind the start of the path.
    const float back = forceAmount / 100 < p ? forceAmount : p * 100;
    // From 0.5 a force of 1.5 leads to 0.485. From 0.01 the same force exceeds the way covered, so
    // back becomes 1 and the target 0.
    const float target = p - back / 100;
    Tweens::Value(*this, p, target, time)
        .OnUpdate([this](float percent) {
            if (PathFollower* moved = follower.Get()) moved->SetPercent(percent);
        })
        .OnComplete([this] {
            SetPlayerSpeed();
            VeltoExtensions::VX_Print(GetEngine().GetLog(), this, "Knockback done.");
        });
}

}  // namespace epoch
