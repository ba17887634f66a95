/*
 * Keeps at most one listed effect showing, chosen by the player's current age. The first choice is
 * made at start, and two game events repeat it while the component is enabled. Each choice hides
 * the whole list before it shows an entry.
 */
#include "progress/EffectEnvironmets.h"

#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/AgeController.h"

namespace epoch {

void EffectEnvironmets::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Subscribe(this, &EffectEnvironmets::NewAgeEffect);
    events.OnInitialYearUpgraded.Subscribe(this, &EffectEnvironmets::NewAgeEffect);
}

// Mirrors OnEnable, so a disabled component is not called and enabling it again does not subscribe
// twice.
void EffectEnvironmets::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Unsubscribe(this, &EffectEnvironmets::NewAgeEffect);
    events.OnInitialYearUpgraded.Unsubscribe(this, &EffectEnvironmets::NewAgeEffect);
}

void EffectEnvironmets::HideAll() {
    for (const ObjectHandle& entry : effectsForEnvironments)
        if (SceneObject* effect = entry.Get()) effect->SetActive(false);
}

void EffectEnvironmets::OnStart() {
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    HideAll();
    const AgeController* ages = _ageController.Get();
    const std::int32_t age = ages ? ages->CurrentAge : 0;
    // Age 3 shows entry 2. Age 0 or an age beyond the list passes silently here, whereas
    // NewAgeEffect logs it.
    if (age > 0 && age - 1 < static_cast<std::int32_t>(effectsForEnvironments.size()))
        if (SceneObject* effect = effectsForEnvironments[static_cast<std::size_t>(age - 1)].Get())
            effect->SetActive(true);
}

// Hiding comes before the range check, so an age without an entry also clears the previous age's
// effect.
void EffectEnvironmets::NewAgeEffect() {
    HideAll();
    // Tries again when OnStart found no controller; a handle that still resolves is kept.
    if (!_ageController)
        if (GameController* game = GameController::Instance(GetEngine()))
            _ageController = game->AgeController;
    const AgeController* ages = _ageController.Get();
    const std::int32_t index = (ages ? ages->CurrentAge : 0) - 1;
    // An age without an entry shows no effect; the other listeners of the channel
    // still run, so the error is logged and not raised on.
    if (index < 0 || index >= static_cast<std::int32_t>(effectsForEnvironments.size())) {
        GetEngine().GetLog().Error("EffectEnvironmets: no age effect at index " + std::to_string(index));
        return;
    }
    if (SceneObject* effect = effectsForEnvironments[static_cast<std::size_t>(index)].Get())
        effect->SetActive(true);
}

}  // namespace epoch
