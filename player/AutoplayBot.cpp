#include "player/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayScreen.h"
#include "player/PlayerController.h"

namespace epoch {

namespace {

// The finger is lifted this close to the edge of the screen.
constexpr float kEdgeMargin = 0.1f;
// The largest drag in one frame, as a share of the screen width.
constexpr float kMaxDragPerFrame = 0.3f;
// Allowance for float rounding when checking the clamp.
constexpr float kLimitTolerance = 1e-4f;

}  // namespace

AutoplayBot::AutoplayBot(Engine& owningEngine)
    : engine(owningEngine),
      pointer(&Input::Of(owningEngine).AddSource(std::make_unique<ProgrammableInputSource>())) {
    pointerX = static_cast<float>(engine.Device().ScreenWidth()) / 2;
    pointerY = static_cast<float>(engine.Device().ScreenHeight()) / 3;
}

bool AutoplayBot::Frame(std::int64_t frame) {
    switch (stage) {
        case Stage::WaitingForPlayer: {
            SceneObject* found = engine.GetWorld().FindWithTag("Player");
            auto* controller = found ? found->GetComponent<PlayerController>() : nullptr;
            // Wait until the player has been prepared for its first frame.
            if (!controller || !controller->GetFollower()) return true;
            player = ComponentHandle<PlayerController>(controller);
            pointerX = static_cast<float>(engine.Device().ScreenWidth()) / 2;
            pointer->Press(pointerX, pointerY);
            pressed = true;
            stage = Stage::PressingStart;
            return true;
        }
        case Stage::PressingStart:
            // The start press shows the play screen; the finger stays down.
            if (!PlayScreen::IsCurrent(engine)) {
                if (++framesWaitingForStart > kStartTimeoutFrames) {
                    engine.GetLog().Error("Autoplay: the start press did not show the play screen");
                    Finish(frame);
                    return false;
                }
                return true;
            }
            summary.started = true;
            summary.startFrame = frame;
            runStartTime = engine.GetTime().GameTime();
            stage = Stage::Running;
            return true;
        case Stage::Running: {
            PlayerController* controller = player.Get();
            if (!controller) {
                Finish(frame);
                return false;
            }
            Observe(*controller, frame);
            if (stage == Stage::Finished) return false;
            Steer(*controller);
            return true;
        }
        case Stage::Finished:
            return false;
    }
    return false;
}

void AutoplayBot::Observe(PlayerController& controller, std::int64_t frame) {
    const float x = controller.GetTransform().LocalPosition().x;
    summary.minX = std::min(summary.minX, x);
    summary.maxX = std::max(summary.maxX, x);
    if (controller.platformLimits) {
        summary.limitMin = controller.platformLimits->MinValue;
        summary.limitMax = controller.platformLimits->MaxValue;
        if (x < summary.limitMin - kLimitTolerance || x > summary.limitMax + kLimitTolerance)
            summary.withinLimits = false;
    }
    PathFollower* follower = controller.GetFollower();
    if (!follower || !follower->GetPath() || !follower->GetPath()->IsValid()) {
        summary.noTrack = true;
        Finish(frame);
        return;
    }
    summary.percent = follower->Percent();
    if (follower->HasEnded()) {
        summary.pathEnded = true;
        Finish(frame);
        return;
    }
    const double now = engine.GetTime().GameTime();
    if (follower->Enabled()) {
        stoppedSince = -1;
    } else if (stoppedSince < 0) {
        stoppedSince = now;
    } else if (now - stoppedSince >= kStoppedForGoodSeconds) {
        summary.stoppedForGood = true;
        Finish(frame);
    }
}

void AutoplayBot::Steer(PlayerController& controller) {
    if (controller.sensitivity == 0 || !controller.platformLimits) return;
    const float width = static_cast<float>(engine.Device().ScreenWidth());
    const float low = width * kEdgeMargin;
    const float high = width * (1 - kEdgeMargin);
    const float centre = (controller.platformLimits->MinValue + controller.platformLimits->MaxValue) / 2;
    const float half = (controller.platformLimits->MaxValue - controller.platformLimits->MinValue) / 2;
    const double phase = 2 * std::numbers::pi * (engine.GetTime().GameTime() - runStartTime) / kWeavePeriod;
    const float target = centre + kWeaveAmplitude * half * static_cast<float>(std::sin(phase));
    const float error = target - controller.GetTransform().LocalPosition().x;

    if (!pressed) {
        // Put the thumb down on the side that leaves room to drag towards the target.
        pointerX = (error > 0) == (controller.sensitivity > 0) ? low : high;
        pointer->Press(pointerX, pointerY);
        pressed = true;
        return;
    }
    const float maxDrag = width * kMaxDragPerFrame;
    const float drag = std::clamp(error * 100 / controller.sensitivity, -maxDrag, maxDrag);
    const float next = pointerX + drag;
    if (next < low || next > high) {
        pointer->Release();
        pressed = false;
        return;
    }
    pointerX = next;
    pointer->MoveTo(pointerX, pointerY);
}

void AutoplayBot::Finish(std::int64_t frame) {
    if (pressed) pointer->Release();
    pressed = false;
    summary.endFrame = frame;
    stage = Stage::Finished;
}

}  // namespace epoch
