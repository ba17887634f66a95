/*
 * Turns amounts into bar movements and plays them one at a time. Fill books an amount at once
 * through GetFillPercentages, which advances achievedLevel and achievedPercentage, and queues the
 * movements in sliderValues. FillSlider animates the front one, and CheckNextValue handles its
 * end: level-up, checkpoint or the next movement. So the booked state runs ahead of sliderLevel
 * and the visible fill while the queue drains. GetNewSlider loads pictures, markers and checkpoint
 * latches for the current age, and OnStart has to set the fill before it runs.
 */
#include "progress/SliderController.h"

#include <algorithm>
#include <cstdio>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "progress/FakeSliderManager.h"
#include "progress/ProgressTrace.h"
#include "progress/TeleportGateController.h"

namespace epoch {

namespace {

// The functions capture nothing and reach the image through the stored pointer, so the image has
// to outlive the accessor.
FloatAccessor FillAmountOf(Image& image) {
    return {[](void* c) { return static_cast<Image*>(c)->FillAmount(); },
            [](void* c, float v) { static_cast<Image*>(c)->SetFillAmount(v); }, &image};
}

// Gives an empty handle when either the object or its component is missing, which is how optional
// parts stay optional.
template <class T>
ComponentHandle<T> ResolveIn(const SceneObject& root, std::string_view path) {
    if (SceneObject* object = root.FindDescendant(path))
        if (T* component = object->GetComponent<T>()) return ComponentHandle<T>(component);
    return {};
}

// The year gauge that carries the main slider as its first child.
FakeSliderManager* GaugeOfMainSlider(Engine& engine) {
    GameController* game = GameController::Instance(engine);
    SliderController* main = game ? game->mainSlider.Get() : nullptr;
    SceneObject* parent = main ? main->Object().Parent() : nullptr;
    return parent ? parent->GetComponent<FakeSliderManager>() : nullptr;
}

}  // namespace

void SliderController::OnCreate() {
    // Four needed amounts give maxLevel 5: levels 0 to 3 use the four entries, and the bar stops
    // on reaching level 4, which is maxLevel - 1.
    if (maxLevel <= 0) maxLevel = static_cast<std::int32_t>(neededAmounts.size()) + 1;
    // A booking moves the bar at most once per level: room for all of them now.
    fillSteps.reserve(static_cast<std::size_t>(std::max(maxLevel, 1)));
    // Parts of the bar that a template leaves to the conventions of its children:
    // the fill image "Fill" under the frame image "Frame", the checkpoint markers
    // "CheckPoint0".."CheckPoint2" on the frame, and the optional badges and label.
    const SceneObject& self = Object();
    if (!fillArea) fillArea = ResolveIn<Image>(self, "Frame/Fill");
    if (CheckPoints.empty()) {
        for (const char* name : {"Frame/CheckPoint0", "Frame/CheckPoint1", "Frame/CheckPoint2"})
            if (auto marker = ResolveIn<Image>(self, name)) CheckPoints.push_back(marker);
    }
    if (!currentLevelImage) currentLevelImage = ResolveIn<Image>(self, "CurrentLevelImage");
    if (!nextLevelImage) nextLevelImage = ResolveIn<Image>(self, "NextLevelImage");
    if (!maximumText) maximumText = ResolveIn<Text>(self, "MaximumText");
    if (!maximumObject) maximumObject = ObjectHandle(self.FindDescendant("MaximumText"));
}

void SliderController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnInitialYearUpgraded.Subscribe(this, &SliderController::GetNewSlider);
    events.OnGameStart.Subscribe(this, &SliderController::GetValue);
}

void SliderController::OnDisable() {
    if (Image* image = fillArea.Get()) Tweens::Kill(image->Object());
    auto& events = InGameEventController::Events(GetEngine());
    events.OnInitialYearUpgraded.Unsubscribe(this, &SliderController::GetNewSlider);
    events.OnGameStart.Unsubscribe(this, &SliderController::GetValue);
}

void SliderController::OnStart() {
    GameController* game = GameController::Instance(GetEngine());
    // 1.-3.
    if (game) _ageController = game->AgeController;
    // The stored fill goes in before GetNewSlider, which reads it to decide which checkpoints are
    // still ahead.
    if (Image* image = fillArea.Get())
        if (game) image->SetFillAmount(game->playerData.sliderValue);
    // Booked and shown level start equal, at the current age; they part only while queued
    // movements are waiting to play.
    sliderLevel = achievedLevel = CurrentAge();
    // 4.
    ChangeImage();
    for (auto& marker : CheckPoints)
        if (Image* image = marker.Get()) image->SetEnabled(false);
    // 5.
    if (TeleportGateController* gate = Object().GetComponent<TeleportGateController>()) {
        // Set before GetNewSlider, which looks up the gate component and chooses its slider values
        // by this flag.
        IsGateSlider = true;
        GetNewSlider();
        // The primary door copies the main slider's fill once, in GetValue, when the game starts.
        if (gate->GateIndex == 0) isPrimaryDoor = true;
    } else {
        // Gate sliders do not get this here, and while it is false HandleCheckpointOpen gives them
        // no weapon level.
        CanStartFill = true;
    }
    // 6.-7.
    GetNewSlider();
    // Cleared last, because GetNewSlider sets the checkpoint latches from the fill only while this
    // is true. Later reloads must not re-arm a checkpoint that was already paid.
    IsNotRuntime = false;
}

// The game controller serves as a fallback for calls made before OnStart has filled
// _ageController. With neither available the age counts as 0.
std::int32_t SliderController::CurrentAge() const {
    if (const ::epoch::AgeController* ages = _ageController.Get()) return ages->CurrentAge;
    if (GameController* game = GameController::Instance(GetEngine()))
        if (const ::epoch::AgeController* ages = game->AgeController.Get()) return ages->CurrentAge;
    return 0;
}

float SliderController::CalculateNeededAmount(std::int32_t level) const {
    // need(L) = need(L - 1) + increase + increseOfIncrease * (L - 1), in closed form.
    const float l = static_cast<float>(level);
    // With initialNeededAmount 10, increase 5 and increseOfIncrease 2, level 3 costs 10 + 15 + 6 =
    // 31, following 10, 15 and 22 for levels 0 to 2.
    return initialNeededAmount + l * increase + increseOfIncrease * l * (l - 1) / 2;
}

float SliderController::GetNeededAmount(std::int32_t level) const {
    // Levels beyond the table fall back to the formula, which starts from initialNeededAmount and
    // not from the table's last entry.
    if (level >= 0 && static_cast<std::size_t>(level) < neededAmounts.size())
        return neededAmounts[static_cast<std::size_t>(level)];
    return CalculateNeededAmount(level);
}

const std::vector<float>& SliderController::GetFillPercentages(float total) {
    // A kept list: a booking in play (a gate taken) then allocates nothing.
    std::vector<float>& steps = fillSteps;
    steps.clear();
    float missing = GetNeededAmount(achievedLevel) * (1 - achievedPercentage);
    // At level 0 with nothing booked and a cost of 10 per level, a total of 25 gives steps 1, 1
    // and 0.5 and ends at level 2, half full. An amount that exactly meets the cost completes the
    // level and leaves no partial step.
    while (total >= missing) {
        steps.push_back(1 - achievedPercentage);
        achievedPercentage = 0;
        achievedLevel += 1;
        total -= missing;
        // On reaching the last level the rest of the total is dropped, and the flag makes Fill
        // ignore later amounts.
        if (achievedLevel >= maxLevel - 1) {
            achievedLevelMax = true;
            break;
        }
        missing = GetNeededAmount(achievedLevel);
    }
    if (total > 0 && !achievedLevelMax) {
        // The loop has ended, so total is less than what this level still misses. At 0.5 booked
        // and a cost of 10, a total of 2 adds 0.2 and books 0.7.
        const float f = total / GetNeededAmount(achievedLevel);
        achievedPercentage += f;
        steps.push_back(f);
    }
    return steps;
}

void SliderController::Fill(float totalAmount, float time, CompleteAction completeAction) {
    Engine& engine = GetEngine();
    if (!fillArea) {
        engine.GetLog().Info("Fill area is null");
        return;
    }
    if (achievedLevelMax) return;
    // This refers to the reused fillSteps list, so the steps are copied into the queue before
    // another booking can overwrite them.
    const std::vector<float>& steps = GetFillPercentages(totalAmount);
    float sum = 0;
    for (float s : steps) sum += s;
    // Each step gets time in proportion to its length, so the bar moves at one speed throughout:
    // steps 1, 1 and 0.5 over 2 seconds take 0.8, 0.8 and 0.4. Every step carries its own copy of
    // the action.
    for (float s : steps) sliderValues.emplace_back(s, sum > 0 ? time / sum * s : 0, completeAction);
    if (ProgressTrace* trace = ProgressTrace::Of(engine)) {
        char line[160];
        std::snprintf(line, sizeof line, "booking %s %g: level %d at %.4f, %zu steps",
                      Object().Name().c_str(), static_cast<double>(totalAmount), achievedLevel,
                      static_cast<double>(achievedPercentage), steps.size());
        trace->Write(line);
    }
    // While a movement is playing, the new steps just wait; CheckNextValue picks them up when it
    // ends.
    if (!isFilling) FillSlider();
}

void SliderController::FillSlider() {
    if (sliderValues.empty()) return;
    FillAndAction step = std::move(sliderValues.front());
    sliderValues.pop_front();
    isFilling = true;
    Image* image = fillArea.Get();
    if (!image) return;
    Engine& engine = GetEngine();
    runningAction = std::move(step.action);
    const float p = image->FillAmount();
    // The movement starts from the visible fill, so a bar that was just completed must be set to 0
    // before the next step begins.
    const float end = p + step.fillPercentage;
    // The tween ends silently with the bar or with this slider's object.
    Tweens::Property(*image, FillAmountOf(*image), end, step.duration)
        .SetEase(Ease::Linear)
        .SetOwner(Object().Id())
        .OnComplete([this, image] {
            // The step's action moves out first: finishing the step may start the next.
            const CompleteAction action = std::move(runningAction);
            CheckNextValue(std::min(image->FillAmount(), 1.0f), action);
        });
    engine.GetLog().Info("2");
    if (ProgressTrace* trace = ProgressTrace::Of(engine)) {
        char line[160];
        std::snprintf(line, sizeof line, "bar step %s: %.4f -> %.4f over %.4f s", Object().Name().c_str(),
                      static_cast<double>(p), static_cast<double>(end), static_cast<double>(step.duration));
        trace->Write(line);
    }
    // A gate's movement only prompts the gauge to refresh its label from the main slider; the
    // saved value and the other bars are touched by main sliders alone.
    if (!isMainSlider) {
        if (FakeSliderManager* gauge = GaugeOfMainSlider(engine)) gauge->UpdatePosition();
    } else if (GameController* game = GameController::Instance(engine)) {
        // The end of the movement is saved before the tween plays, so leaving the game midway does
        // not lose this step.
        game->playerData.sliderValue = end;
        game->SaveData();
        // The shop's bar and the year gauge's bar are both main sliders; the game
        // controller's one (the gauge) is what the primary gate copies at game start, so
        // it shows every purchase too, else the gate would start short of its booking.
        if (SliderController* shown = game->mainSlider.Get(); shown && shown != this)
            shown->FillAreaFiller(end);
        // The type needs its full qualification because this class has a member with the same
        // name. The first portal gate of the current level is kept at the same fill as the main
        // slider.
        if (::epoch::LevelManager* levels = LevelManager.Get())
            if (LevelHolder* layout = levels->CurrentLevel())
                if (!layout->PortalGates.empty())
                    if (SceneObject* gate = layout->PortalGates.front().Get())
                        if (SliderController* gateSlider = gate->GetComponent<SliderController>())
                            gateSlider->FillAreaFiller(end);
    }
}

void SliderController::CheckNextValue(float finalValue, const CompleteAction& completeAction) {
    Engine& engine = GetEngine();
    engine.GetLog().Info("1");
    // Cleared before anything else, so that the FillSlider calls below, or a Fill made from a
    // callback, can start the next movement.
    isFilling = false;
    if (finalValue >= 1) {
        if (!sliderLevelMax) {
            TeleportGateController* gate = _teleportGateController.Get();
            // The latch closes only when the gate really raised the age: a refused
            // request (before the game starts, at the last age) keeps it open.
            if (gate && IsGateSlider && CanFill && gate->AgeUpOnRuntime()) CanFill = false;
            sliderLevel += 1;
            // The booked level is pulled up whenever the shown one overtakes it, so it is never
            // the lower of the two after a level-up.
            if (sliderLevel > achievedLevel) achievedLevel = sliderLevel;
            // With maxLevel 5, reaching levels 1 to 3 empties the bar and carries on; reaching 4
            // leaves it full and shows the maximum label.
            if (sliderLevel < maxLevel - 1) {
                if (Image* image = fillArea.Get()) image->SetFillAmount(0);
                FillSlider();
                ChangeImage();
            } else {
                if (Text* text = maximumText.Get()) text->Object().SetActive(true);
                if (SceneObject* label = maximumObject.Get()) label->SetActive(true);
                sliderLevelMax = true;
            }
        }
        // Called after the level has been raised, so the action receives the new level. At the
        // last level it still runs, with an unchanged number.
        if (completeAction) completeAction(sliderLevel);
    } else if (CheckPoint <= 0) {
        CanFill = true;
    } else if (CheckPoint == 1) {
        // The latch pays the checkpoint once, however many later movements also end past 0.35.
        if (finalValue >= NextCheckPoint && CanReachCheckPoint1) {
            CanReachCheckPoint1 = false;
            HandleCheckpointOpen();
        }
    } else if (CheckPoint == 2) {
        if (CanReachCheckPoint1) {
            if (finalValue >= NextCheckPoint) {
                CanReachCheckPoint1 = false;
                // Doubling takes the threshold from 0.33 to 0.66, the second checkpoint. A single
                // movement pays at most one checkpoint, since the second is tested only when the
                // first latch is already closed.
                NextCheckPoint *= 2;
                HandleCheckpointOpen();
            }
        } else if (CanReachCheckPoint2 && finalValue >= NextCheckPoint) {
            CanReachCheckPoint2 = false;
            HandleCheckpointOpen();
        }
    }
    // The limit lies below the lowest checkpoint, so a paid one cannot be re-armed while the bar
    // still stands at it. A bar just emptied by a level-up passes this test at once.
    if (CurrentFillAmount() < kRestartBelow) {
        CanReachCheckPoint1 = true;
        CanReachCheckPoint2 = true;
    }
    // The level-up branch, or a Fill made from a callback, may already have started the next
    // movement; a second start would run two tweens on the same image.
    if (!isFilling) FillSlider();
}

void SliderController::HandleCheckpointOpen() {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    if (ProgressTrace* trace = ProgressTrace::Of(engine)) {
        char line[160];
        std::snprintf(line, sizeof line, "checkpoint %s at %.4f%s", Object().Name().c_str(),
                      static_cast<double>(CurrentFillAmount()), CanStartFill ? "" : " (no effect yet)");
        trace->Write(line);
    }
    // The weapon level is raised before the event and the save below, so both come after the new
    // level is in place.
    if (CanStartFill && game) game->GunLevelAdditional();
    if (!IsGateSlider) {
        InGameEventController::Events(engine).OnCheckpointWeaponChange.Raise();
        if (game) game->SaveGun();
    } else if (CanStartFill) {
        if (TeleportGateController* gate = _teleportGateController.Get()) gate->CheckPointReach();
    }
}

void SliderController::SetMarker(std::size_t index, bool shown, const std::string* picture) {
    // An index past the list or an empty handle is ignored, so a bar may carry fewer than three
    // markers. A null picture leaves the old one in place.
    if (index >= CheckPoints.size()) return;
    Image* marker = CheckPoints[index].Get();
    if (!marker) return;
    if (picture) marker->SetPicture(*picture);
    marker->SetEnabled(shown);
}

void SliderController::GetNewSlider() {
    if (IsGateSlider)
        _teleportGateController =
            ComponentHandle<TeleportGateController>(Object().GetComponent<TeleportGateController>());
    GameController* game = GameController::Instance(GetEngine());
    if (!game) return;
    const auto values = game->GetNextEraSliderValues(!IsGateSlider);
    Image* fill = fillArea.Get();
    if (fill) {
        fill->SetPicture(values.fillArea);
        // The frame is found as the parent of the fill image, so the fill has to stay a direct
        // child of the frame.
        if (SceneObject* parent = fill->Object().Parent())
            if (Image* frame = parent->GetComponent<Image>()) frame->SetPicture(values.slider);
    }
    // Assigned before ChangeImage, which uses the count to pick the next-level picture.
    CheckPoint = values.checkPoints;
    ChangeImage();
    const float amount = CurrentFillAmount();
    if (CheckPoint == 1) {
        const std::string& picture = game->GetSingleCheckpoint();
        // Marker 0 serves the single checkpoint, markers 1 and 2 the double; the set not in use is
        // hidden.
        SetMarker(0, true, &picture);
        SetMarker(1, false, nullptr);
        SetMarker(2, false, nullptr);
        NextCheckPoint = kSingleCheckpoint;
        if (IsNotRuntime && amount < kSingleCheckpoint) CanReachCheckPoint1 = true;
    } else if (CheckPoint == 2) {
        const auto pictures = game->GetDoubleCheckpoint();
        SetMarker(0, false, nullptr);
        SetMarker(1, true, &pictures.first);
        SetMarker(2, true, &pictures.second);
        NextCheckPoint = kFirstOfDouble;
        if (IsNotRuntime) {
            // A bar past the first checkpoint waits for the second; one short of it
            // has both ahead. (Read literally, an empty bar would have only the second
            // ahead and would never pay the first.)
            if (amount > kFirstOfDouble) {
                // A starting fill of 0.5 closes the first latch and waits for 0.66; a fill of 0.8
                // leaves the second latch unarmed as well.
                CanReachCheckPoint1 = false;
                if (amount < kSecondOfDouble) {
                    CanReachCheckPoint2 = true;
                    NextCheckPoint = kSecondOfDouble;
                }
            } else {
                CanReachCheckPoint1 = true;
                CanReachCheckPoint2 = true;
            }
        }
    }
}

void SliderController::ChangeImage() {
    const std::int32_t age = CurrentAge();
    auto sprite = [this](std::int32_t index) -> const std::string* {
        // An index outside the list gives null, and the image then keeps the picture it has, as
        // happens to the next-level image at the last age.
        if (index < 0 || static_cast<std::size_t>(index) >= imageSprites.size()) return nullptr;
        return &imageSprites[static_cast<std::size_t>(index)];
    };
    if (Image* current = currentLevelImage.Get())
        if (const std::string* picture = sprite(age)) current->SetPicture(*picture);
    // The next picture lies one age ahead for zero or one checkpoint and two ahead for two: at age
    // 1 with two checkpoints it is sprite 3.
    if (Image* next = nextLevelImage.Get())
        if (const std::string* picture = sprite(age + (CheckPoint == 0 ? 1 : CheckPoint)))
            next->SetPicture(*picture);
}

void SliderController::GetValue() {
    if (!isPrimaryDoor) return;
    // Cleared even when no main slider is found, so the copy is attempted at the first game start
    // only.
    isPrimaryDoor = false;
    GameController* game = GameController::Instance(GetEngine());
    SliderController* main = game ? game->mainSlider.Get() : nullptr;
    if (main && main != this) FillAreaFiller(main->CurrentFillAmount());
}

void SliderController::SetSliderValues() {
    FakeSliderManager* gauge = GaugeOfMainSlider(GetEngine());
    if (!gauge) return;
    Image* fill = fillArea.Get();
    std::string framePicture;
    if (fill && fill->Object().Parent())
        if (Image* frame = fill->Object().Parent()->GetComponent<Image>()) framePicture = frame->Picture();
    // Any temporary strings passed here live until the call returns, which is long enough because
    // the gauge does not use the pictures.
    gauge->GetSliderValue(CurrentFillAmount(), framePicture, fill ? fill->Picture() : std::string());
}

Image* SliderController::GetfillArea() const {
    return fillArea.Get();
}

float SliderController::CurrentFillAmount() const {
    const Image* image = fillArea.Get();
    // A bar without a fill image reads as empty, so callers need no check of their own.
    return image ? image->FillAmount() : 0;
}

void SliderController::FillAreaFiller(float fill) {
    if (Image* image = fillArea.Get()) image->SetFillAmount(fill);
}

}  // namespace epoch
