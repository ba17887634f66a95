/*
 * Presents the end of a won level: the next-level button raises an event, and Show plays a money
 * or coin burst, or just sets the top panel's counter, while the backdrop fades in. The burst
 * flies to the top panel's collectable target, so Show looks that panel up first.
 */
#include "ui/LevelCompletedPanel.h"

#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/PanelManager.h"
#include "ui/ScreenBurstEmitter.h"
#include "ui/TopPanel.h"

namespace epoch {

void LevelCompletedPanel::Initialize() {
    Engine& engine = GetEngine();
    Button* button = nextLevelButton.Get();
    if (!button) {
        engine.GetLog().Error("LevelCompletedPanel: no next-level button; the game cannot go on");
        return;
    }
    button->AddClick([&engine] {
        auto& channel = Events(engine).OnNextLevelButtonPressed;
        if (!channel.IsEmpty()) channel.Raise();
    });
}

void LevelCompletedPanel::Show() {
    Panel::Show();
    Engine& engine = GetEngine();
    // Both bursts go off first, so one left active by an earlier showing is switched on afresh
    // below, and the one not chosen stays hidden.
    if (SceneObject* burst = moneyExplosion.Get()) burst->SetActive(false);
    if (SceneObject* burst = coinExplosion.Get()) burst->SetActive(false);

    const GameController* game = GameController::Instance(engine);
    TopPanel* top = PanelManager::RequirePanel<TopPanel>(engine, "LevelCompletedPanel");
    // Only a level that earned something gets a burst; with zero earned, the counter text is set
    // directly.
    if (game && game->playerData.sessionCollectable > 0) {
        SceneObject* burst = levelCompleteExplosion == LevelCompleteExplosion::Coin ? coinExplosion.Get()
                                                                                    : moneyExplosion.Get();
        if (burst) {
            if (auto* emitter = burst->GetComponent<ScreenBurstEmitter>())
                emitter->SetAttractor(top ? top->collectableTarget : ObjectHandle());
            // Activated only after the attractor is set, so the emitter already has its target
            // when it is enabled. Without a top panel the attractor is an empty handle.
            burst->SetActive(true);
        }
    } else if (game && top) {
        top->SetCollectableText(game->playerData.totalCollectable, game->playerData.sessionCollectable);
    }
    FadeInBackdrop();
}

void LevelCompletedPanel::FadeInBackdrop() {
    Image* backdrop = Object().GetComponent<Image>();
    if (!backdrop) return;
    // Starting from clear makes the fade run in full each time, not from the opacity the last
    // showing ended with.
    backdrop->SetColor(UiColor::Clear());
    // The accessor reads and writes only the alpha, through an untyped pointer that must be the
    // Image passed as its last member; the other colour channels keep their values.
    const FloatAccessor opacity{[](void* image) { return static_cast<Image*>(image)->Color().a; },
                                [](void* image, float value) {
                                    auto* target = static_cast<Image*>(image);
                                    UiColor color = target->Color();
                                    color.a = value;
                                    target->SetColor(color);
                                },
                                backdrop};
    Tweens::Property(*backdrop, opacity, kBackdropOpacity, kBackdropFadeSeconds);
}

}  // namespace epoch
