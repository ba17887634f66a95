#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;

// Shows the effect object of the current age (sparks, dust, snow...), switching it
// when a portal is passed or a starting age is bought.
class EffectEnvironmets : public Component {
public:
    EPOCH_COMPONENT(EffectEnvironmets)

    // Indexed by age - 1 (age 0 has none); an entry may be empty.
    std::vector<ObjectHandle> effectsForEnvironments;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void NewAgeEffect();
    void HideAll();

    ComponentHandle<AgeController> _ageController;
};

}  // namespace epoch
