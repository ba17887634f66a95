/*
 * Keeps a year label riding beside a progress bar and writes the year that the bar's fill stands
 * for. UpdatePosition reads the fill from the slider on the first child, tweens the label's parent
 * to the matching height, and has the tween's updates call WriteYear, which blends the current
 * age's year with the next one. Until the first game start OnUpdate repeats this every frame; from
 * then on GetSliderValue pushes a new fill in. Handles are resolved in OnCreate and OnStart, and
 * the methods that need a missing one skip that work.
 */
#include "progress/FakeSliderManager.h"

#include <cmath>
#include <cstdio>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "progress/SliderController.h"

namespace epoch {

void FakeSliderManager::OnCreate() {
    if (!YearShowUi) YearShowUi = ObjectHandle(Object().FindDescendant("YearHolder/YearShowUi"));
    if (!eraSuffixText)
        if (SceneObject* suffix = Object().FindDescendant("YearHolder/EraText"))
            eraSuffixText = ComponentHandle<Text>(suffix->GetComponent<Text>());
}

void FakeSliderManager::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnGameStart.Subscribe(this, &FakeSliderManager::SliderImageTrue);
    events.OnGameStop.Subscribe(this, &FakeSliderManager::SliderImageFalse);
    events.OnLevelEndStart.Subscribe(this, &FakeSliderManager::SliderImageFalse);
}

void FakeSliderManager::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnGameStart.Unsubscribe(this, &FakeSliderManager::SliderImageTrue);
    events.OnGameStop.Unsubscribe(this, &FakeSliderManager::SliderImageFalse);
    events.OnLevelEndStart.Unsubscribe(this, &FakeSliderManager::SliderImageFalse);
}

void FakeSliderManager::OnStart() {
    if (!_ageController)
        if (GameController* game = GameController::Instance(GetEngine()))
            _ageController = game->AgeController;
    if (SceneObject* bar = Bar())
        _sliderController = ComponentHandle<SliderController>(bar->GetComponent<SliderController>());
    UpdatePosition();
}

void FakeSliderManager::OnUpdate() {
    if (IsFirst) UpdatePosition();
}

SceneObject* FakeSliderManager::Bar() const {
    return Object().Child(0);
}

std::string FakeSliderManager::FormatYear(float year) {
    const double rounded = std::round(static_cast<double>(year));
    // The test follows the rounding, so -0.4 gives an empty label instead of "-0", while 1499.6
    // gives "1500".
    if (rounded == 0 || !std::isfinite(rounded)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", rounded);
    return text;
}

void FakeSliderManager::WriteYear() {
    const ::epoch::AgeController* ages = _ageController.Get();
    const SliderController* slider = _sliderController.Get();
    SceneObject* label = YearShowUi.Get();
    if (!ages || !slider || !label) return;
    const int age = ages->CurrentAge;
    // The last age has no year after it: its label stays at its own year.
    if (age < 0 || static_cast<std::size_t>(age) >= ages->ages.size()) return;
    const float a0 = ages->ages[static_cast<std::size_t>(age)];
    const float a1 = static_cast<std::size_t>(age) + 1 < ages->ages.size()
                         ? ages->ages[static_cast<std::size_t>(age) + 1]
                         : a0;
    // With years 1000 and 1500 and a fill of 0.25 the label reads 1125.
    if (Text* text = label->GetComponent<Text>())
        text->SetText(FormatYear(CalculateYearShowUiPosition(a0, a1, slider->CurrentFillAmount())));
    if (age >= kSuffixFromAge)
        if (Text* suffix = eraSuffixText.Get()) suffix->SetText(kEraSuffix);
}

void FakeSliderManager::UpdatePosition() {
    const SliderController* slider = _sliderController.Get();
    SceneObject* label = YearShowUi.Get();
    // The label's parent is what moves, so anything else placed under that parent travels with the
    // label.
    SceneObject* mover = label ? label->Parent() : nullptr;
    if (!slider || !mover) return;
    const float p = slider->CurrentFillAmount();
    // A fill of 0 lands at -250, 0.5 at 0 and 1 at 250. The owner id ties the tween to this
    // object, because the callback holds a bare `this`.
    Tweens::LocalMoveY(*mover, p * kBarSpan + kBarBottom, kFollowSeconds)
        .SetOwner(Object().Id())
        .OnUpdate([this] { WriteYear(); });
}

void FakeSliderManager::SliderImageTrue() {
    // The first start clears IsFirst, which also ends the per-frame following in OnUpdate. Later
    // starts return here and leave the bar as it is.
    if (!IsFirst) return;
    IsFirst = false;
    if (SliderController* slider = _sliderController.Get()) slider->SetEnabled(false);
    if (SceneObject* bar = Bar()) bar->SetActive(true);
}

void FakeSliderManager::SliderImageFalse() {
    if (SceneObject* bar = Bar()) bar->SetActive(false);
}

void FakeSliderManager::GetSliderValue(float _amount, std::string_view, std::string_view) {
    SliderController* slider = _sliderController.Get();
    if (!slider) return;
    // The slider is enabled just for this update and ends disabled, the state SliderImageTrue
    // leaves it in. The look for the current age is loaded before the gate's amount goes in.
    slider->SetEnabled(true);
    slider->GetNewSlider();
    slider->FillAreaFiller(_amount);
    slider->SetEnabled(false);
    if (SceneObject* bar = Bar()) bar->SetActive(true);
    UpdatePosition();
}

}  // namespace epoch
