#pragma once

#include "track/GateController.h"

namespace epoch {

// The plain buff gate: a hit bounces it and adds the damage to its amount.
class NormalGateController : public GateController {
public:
    EPOCH_COMPONENT(NormalGateController)

    // The projectile is not touched: it removes itself after a plain gate.
    void TakeDamage(float damage, SceneObject* currentBullet) override;
};

}  // namespace epoch
