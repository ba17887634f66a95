/*
 * Plays levels through a programmable pointer, as a stage machine that advances by one call to
 * Frame per frame. A level goes from finding the player, through optional shopping and the start
 * press, to running, where progress is recorded before the steering, and on to the level-completed
 * screen, which leads back to the search or ends the session. The pressed flag mirrors whether the
 * finger is held down between frames, so code that leaves it down or lifts it has to update the
 * flag. Lane targets are collected once at the start of a run and filtered again in each steering
 * frame.
 */
#include "player/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Constants.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "player/CollectableBullet.h"
#include "player/PlayScreen.h"
#include "player/PlayerController.h"
#include "progress/CalendarManager.h"
#include "track/GateController.h"
#include "track/MoneyCollectableController.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PanelManager.h"
#include "ui/UpgradeButtonController.h"
#include "ui/UpgradePanel.h"

namespace epoch {

namespace {

// The finger is lifted this close to the edge of the screen.
constexpr float kEdgeMargin = 0.1f;
// The largest drag in one frame, as a share of the screen width.
constexpr float kMaxDragPerFrame = 0.3f;
// Allowance for float rounding when checking the clamp.
constexpr float kLimitTolerance = 1e-4f;

}  // namespace

// The Input service takes ownership of the source; the bot keeps a plain pointer to it and so must
// not be run after that service is gone.
AutoplayBot::AutoplayBot(Engine& owningEngine, int levels, Buyer kind)
    : engine(owningEngine),
      pointer(&Input::Of(owningEngine).AddSource(std::make_unique<ProgrammableInputSource>())) {
    levelsToPlay = levels;
    buyer = kind;
    pointerX = static_cast<float>(engine.Device().ScreenWidth()) / 2;
    // The height stays at a third of the screen for the start press and all steering; those change
    // x alone.
    pointerY = static_cast<float>(engine.Device().ScreenHeight()) / 3;
}

bool AutoplayBot::Frame(std::int64_t frame) {
    switch (stage) {
        case Stage::WaitingForPlayer: {
            // After a next-level press the old player can still be in the world. While its handle
            // resolves, the search by tag is held back, as it could find that player again.
            if (previousPlayer.Get()) return true;
            SceneObject* found = engine.GetWorld().FindWithTag("Player");
            auto* controller = found ? found->GetComponent<PlayerController>() : nullptr;
            // Wait until the player has been prepared for its first frame.
            if (!controller || !controller->GetFollower()) return true;
            player = ComponentHandle<PlayerController>(controller);
            if (buyer == Buyer::Greedy) {
                // Starting the clock here makes the first purchase wait the full pause as well.
                shopSince = engine.GetTime().GameTime();
                stage = Stage::Shopping;
                return true;
            }
            // Steering left pointerX wherever the last drag ended, so it returns to the middle for
            // the start press.
            pointerX = static_cast<float>(engine.Device().ScreenWidth()) / 2;
            pointer->Press(pointerX, pointerY);
            pressed = true;
            stage = Stage::PressingStart;
            return true;
        }
        case Stage::Shopping:
            // True means shopping goes on, including the frames spent waiting between purchases;
            // false falls through to the start press.
            if (Shop()) return true;
            pointerX = static_cast<float>(engine.Device().ScreenWidth()) / 2;
            pointer->Press(pointerX, pointerY);
            pressed = true;
            stage = Stage::PressingStart;
            return true;
        case Stage::PressingStart:
            // The start press shows the play screen; the finger stays down.
            if (!PlayScreen::IsCurrent(engine)) {
                // With a limit of 300, the 301st frame without the play screen ends the run. The
                // counter goes back to 0 when the next level is awaited.
                if (++framesWaitingForStart > kStartTimeoutFrames) {
                    engine.GetLog().Error("Autoplay: the start press did not show the play screen");
                    Finish(frame);
                    return false;
                }
                return true;
            }
            // The start frame is kept from the first level; the run time, stop clock and lane
            // targets below are set anew for each level.
            if (!summary.started) summary.startFrame = frame;
            summary.started = true;
            runStartTime = engine.GetTime().GameTime();
            stoppedSince = -1;
            FindLaneTargets();
            stage = Stage::Running;
            return true;
        case Stage::Running: {
            PlayerController* controller = player.Get();
            if (!controller) {
                Finish(frame);
                return false;
            }
            // The completed screen is checked before observing, because Observe ends the whole
            // session once the path has ended or the follower has stopped for long, and the next
            // level would then not be played.
            if (LevelCompletedShown()) {
                ++summary.levelsCompleted;
                if (pressed) pointer->Release();
                pressed = false;
                completedSince = engine.GetTime().GameTime();
                stage = Stage::LevelDone;
                return true;
            }
            Observe(*controller, frame);
            // Observe may have finished the run and lifted the finger; steering after that would
            // press it down again.
            if (stage == Stage::Finished) return false;
            Steer(*controller);
            return true;
        }
        case Stage::LevelDone:
            return LevelCompleted(frame);
        case Stage::Leaving:
            // Set to 10, the counter lets nine calls keep the session alive and the tenth ends it.
            if (--leavingFrames > 0) return true;
            stage = Stage::Finished;
            return false;
        case Stage::Finished:
            return false;
    }
    return false;
}

bool AutoplayBot::LevelCompletedShown() {
    PanelManager* manager = PanelManager::Instance(engine);
    Panel* current = manager ? manager->CurrentPanel() : nullptr;
    if (current == nullptr) return false;
    // A handle that still reads as this panel is this very panel (its generation would
    // have moved had the slot been reused), so its type is the one found before.
    if (checkedPanel.Get() != current) {
        checkedPanel = ComponentHandle<Panel>(current);
        checkedPanelIsCompleted = dynamic_cast<LevelCompletedPanel*>(current) != nullptr;
    }
    return checkedPanelIsCompleted;
}

void AutoplayBot::Observe(PlayerController& controller, std::int64_t frame) {
    const float x = controller.GetTransform().LocalPosition().x;
    summary.minX = std::min(summary.minX, x);
    summary.maxX = std::max(summary.maxX, x);
    // Without limits nothing is judged. The flag is cleared here and not set again, so one stray
    // frame in any level marks the whole session.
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
    // A negative stoppedSince means the follower was last seen enabled. The first disabled frame
    // stores its time and an enabled one clears it, so a stop has to last 30 seconds without a
    // break to end the run.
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
    // The drag below divides by the sensitivity, so zero has to leave here.
    if (controller.sensitivity == 0 || !controller.platformLimits) return;
    const float width = static_cast<float>(engine.Device().ScreenWidth());
    const float low = width * kEdgeMargin;
    const float high = width * (1 - kEdgeMargin);
    const float centre = (controller.platformLimits->MinValue + controller.platformLimits->MaxValue) / 2;
    const float half = (controller.platformLimits->MaxValue - controller.platformLimits->MinValue) / 2;
    // With limits -3 and 3 the centre is 0 and the half-width 3, so the weave swings between -2.25
    // and 2.25. It reaches 2.25 after 1.25 seconds, a quarter of the period.
    const double phase = 2 * std::numbers::pi * (engine.GetTime().GameTime() - runStartTime) / kWeavePeriod;
    const float weave = centre + kWeaveAmplitude * half * static_cast<float>(std::sin(phase));
    // Stepping aside from a gate can point past the limits; clamping keeps the bot from dragging
    // towards a place outside them. std::clamp needs MinValue not to exceed MaxValue.
    const float target = std::clamp(ChooseTarget(controller, weave), controller.platformLimits->MinValue,
                                    controller.platformLimits->MaxValue);
    const float error = target - controller.GetTransform().LocalPosition().x;

    if (!pressed) {
        // Put the thumb down on the side that leaves room to drag towards the target.
        pointerX = (error > 0) == (controller.sensitivity > 0) ? low : high;
        pointer->Press(pointerX, pointerY);
        pressed = true;
        return;
    }
    const float maxDrag = width * kMaxDragPerFrame;
    // One pixel is taken to move the player by sensitivity / 100 units. An error of 2 at
    // sensitivity 0.5 asks for 400 pixels; on a screen 1000 wide the cap cuts that to 300 and
    // later frames make up the rest.
    const float drag = std::clamp(error * 100 / controller.sensitivity, -maxDrag, maxDrag);
    const float next = pointerX + drag;
    // A drag that would leave the band between the margins is dropped and the finger lifted
    // instead. The next frame presses again at the side that the error then calls for.
    if (next < low || next > high) {
        pointer->Release();
        pressed = false;
        return;
    }
    pointerX = next;
    pointer->MoveTo(pointerX, pointerY);
}

bool AutoplayBot::Shop() {
    const double now = engine.GetTime().GameTime();
    if (now - shopSince < kShopPause) return true;
    auto* shop = PanelManager::GetPanel<UpgradePanel>(engine);
    // A missing or hidden shop counts as nothing left to buy, which sends Frame on to the start
    // press.
    if (!shop || !shop->Object().ActiveInHierarchy()) return false;
    // The shop's buttons, enabled only while the banked money covers their price.
    UpgradeButtonController* dearest = nullptr;
    UpgradeButtonController* startingAge = nullptr;
    std::vector<SceneObject*> open{&shop->Object()};
    while (!open.empty()) {
        SceneObject* object = open.back();
        open.pop_back();
        // Skipping an inactive object also skips everything below it, since its children are not
        // pushed.
        if (!object->ActiveInHierarchy()) continue;
        if (auto* card = object->GetComponent<UpgradeButtonController>()) {
            Button* button = card->button.Get();
            if (button && button->Interactable()) {
                if (card->upgradeVar && card->upgradeVar->UpgradeName == Constants::INITIAL_YEAR)
                    startingAge = card;
                // Equal prices keep the card found first. The stack hands out the last child
                // first, so among siblings that is the later one.
                if (!dearest || card->currentUpgradePrice > dearest->currentUpgradePrice) dearest = card;
            }
        }
        for (int i = 0; i < object->ChildCount(); ++i) open.push_back(object->Child(i));
    }
    // The starting age first: it is the shop's biggest step, and buying it sets the
    // fire-rate and range bases back, so what was bought for them before would be lost.
    if (startingAge) dearest = startingAge;
    // A chosen card had a live button in the walk just above, so the handle is used without
    // another check. A failed click ends the shopping instead of being tried again in each frame.
    if (!dearest || !Click(dearest->button.Get()->Object())) return false;
    ++purchases;
    shopSince = now;
    return true;
}

// Both halves of the click happen here, so the pressed flag is left alone. That relies on the
// finger being up, as it is throughout shopping.
bool AutoplayBot::Click(SceneObject& object) {
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect) return false;
    const PixelRect area = rect->ScreenRect();
    const float x = area.x + area.width * 0.5f;
    const float y = area.y + area.height * 0.5f;
    pointer->Press(x, y);
    pointer->ReleaseAt(x, y);
    return true;
}

bool AutoplayBot::LevelCompleted(std::int64_t frame) {
    if (levelsToPlay == 0) {
        Finish(frame);
        return false;
    }
    if (engine.GetTime().GameTime() - completedSince < kNextLevelDelay) return true;
    auto* panel = PanelManager::GetPanel<LevelCompletedPanel>(engine);
    Button* button = panel ? panel->nextLevelButton.Get() : nullptr;
    auto* rect = button ? button->Object().GetComponent<RectTransform>() : nullptr;
    if (!rect) {
        engine.GetLog().Error("Autoplay: the level-completed screen has no next-level button");
        Finish(frame);
        return false;
    }
    const PixelRect area = rect->ScreenRect();
    const float x = area.x + area.width * 0.5f;
    const float y = area.y + area.height * 0.5f;
    pointer->Press(x, y);
    pointer->ReleaseAt(x, y);
    // The count already includes the level just finished: asked for 2, the bot goes on after the
    // first press (1) and leaves after the second (2). Leaving does not pass through Finish, so
    // the end frame is recorded here.
    if (summary.levelsCompleted >= levelsToPlay) {
        // The press banks the level and saves when the next frames take it in; the
        // session ends a few frames later.
        summary.endFrame = frame;
        stage = Stage::Leaving;
        leavingFrames = kLeavingFrames;
        return true;
    }
    // The next level loads: wait until this level's player is gone, then find the new
    // one and press start.
    previousPlayer = player;
    player = {};
    framesWaitingForStart = 0;
    stage = Stage::WaitingForPlayer;
    return true;
}

// Walks the level's whole tree once, inactive objects included, because ChooseTarget checks
// activity in each frame and an object may be switched on later. Objects added to the level after
// this walk are not considered.
void AutoplayBot::FindLaneTargets() {
    laneTargets.clear();
    SceneObject* controller = engine.GetWorld().FindWithTag("GameController");
    LevelManager* levels = controller ? controller->GetComponent<LevelManager>() : nullptr;
    LevelHolder* level = levels ? levels->CurrentLevel() : nullptr;
    if (!level) return;
    std::vector<SceneObject*> open{&level->Object()};
    while (!open.empty()) {
        SceneObject* object = open.back();
        open.pop_back();
        // The first match decides the kind, so an object gets at most one entry. One tagged as a
        // gate but without the component is still tried as the other kinds.
        if (auto* gate = object->Tag() == "Gate" ? object->GetComponent<GateController>() : nullptr)
            laneTargets.push_back({object->Handle(), 0, ComponentHandle<GateController>(gate), {}});
        else if (auto* money = object->GetComponent<MoneyCollectableController>())
            laneTargets.push_back(
                {object->Handle(), 1, {}, ComponentHandle<MoneyCollectableController>(money)});
        else if (object->GetComponent<CollectableBullet>())
            laneTargets.push_back({object->Handle(), 2, {}, {}});
        else if (object->GetComponent<CalendarManager>())
            laneTargets.push_back({object->Handle(), 3, {}, {}});
        for (int i = 0; i < object->ChildCount(); ++i) open.push_back(object->Child(i));
    }
}

namespace {

// The component a search of the object would find now: the one found with the target while
// it is there and not being destroyed (components only join at the end of the list, so it is
// still the first of its type), else a new search.
template <class T>
T* Resolved(const ComponentHandle<T>& kept, const SceneObject& object) {
    T* component = kept.Get();
    if (component && !component->IsDestroyed()) return component;
    return object.GetComponent<T>();
}

}  // namespace

// Returns the sideways offset of the nearest useful target, or the weave when there is none,
// shifted if a negative gate is in the way. Differences in world x and z from the player's parent
// serve as sideways and forward, and Steer compares the result with the player's local x, so this
// relies on the parent facing along z.
float AutoplayBot::ChooseTarget(PlayerController& controller, float weave) const {
    SceneObject* rig = controller.Object().Parent();
    if (!rig) return weave;
    const Vec3 at = rig->GetTransform().Position();
    float best = weave;
    float nearest = kLookAhead;
    bool avoiding = false;
    float avoidX = 0;
    for (const LaneTarget& entry : laneTargets) {
        SceneObject* object = entry.object.Get();
        if (!object || !object->ActiveInHierarchy()) continue;
        const Vec3 place = object->GetTransform().Position();
        const float ahead = place.z - at.z;
        // The half unit drops targets that are beside or behind the player, where steering can no
        // longer reach them.
        if (ahead < 0.5f || ahead > kLookAhead) continue;
        const float x = place.x - at.x;
        if (entry.kind == 0) {
            GateController* gate = Resolved(entry.gate, *object);
            if (gate->IsDeactivated()) continue;
            // An unlocked negative gate is no target. It is avoided if it lies less than 4 beyond
            // the nearest target found so far: with that target at 10, a gate at 13 counts and one
            // at 15 does not. A negative gate that is still locked goes on to compete as a target.
            if (gate->GetBuffAmount() < 0 && gate->IsUnlocked()) {
                if (ahead < nearest + 4) {
                    avoiding = true;
                    avoidX = x;
                }
                continue;
            }
        } else if (entry.kind == 1 && Resolved(entry.money, *object)->IsCollected()) {
            continue;
        }
        if (ahead < nearest) {
            nearest = ahead;
            best = x;
        }
    }
    // Keep 2.2 away from a negative gate ahead, on the side with more room.
    if (avoiding && std::abs(best - avoidX) < 2.2f) best = avoidX > 0 ? avoidX - 2.2f : avoidX + 2.2f;
    // With the gate at 1.5 and the best target at 0.5 the gap is 1, so the result becomes 1.5 -
    // 2.2 = -0.7. It may lie outside the limits, which Steer then applies.
    return best;
}

void AutoplayBot::Finish(std::int64_t frame) {
    // The finger may already be up between a lift and the next press, so the release depends on
    // the flag.
    if (pressed) pointer->Release();
    pressed = false;
    summary.endFrame = frame;
    stage = Stage::Finished;
}

}  // namespace epoch
