#pragma once

#include <cstdint>

#include "track/ObstacleController.h"

namespace epoch {

// The obstacle standing on the track. It may grow stronger with the level number;
// when it breaks it shrinks away over 0.4 s (and so does its parent when that is
// tagged "Obstacle", a group holder), staying alive at a scale of 0.001.
class GameObstacleController : public ObstacleController {
public:
    EPOCH_COMPONENT(GameObstacleController)

    // Authored.
    bool shouldIncreaseHealthPerLevel = false;
    // Level divisor of the growth; must be above 0 while growth is on.
    std::int32_t numOfIncreasePerHealth = 4;
    float increasePerLevelMultiplier = 1;

    // maxHealth × (1 + (level / numOfIncreasePerHealth) × increasePerLevelMultiplier),
    // a division of real numbers: 10 becomes 12.5 on level 1 and 35 on level 10.
    void IncreaseHealthPerLevel(std::int32_t level);

    template <class V>
    void VisitFields(V& v) {
        ObstacleController::VisitFields(v);
        v.Field("shouldIncreaseHealthPerLevel", shouldIncreaseHealthPerLevel);
        v.Field("numOfIncreasePerHealth", numOfIncreasePerHealth);
        v.Field("increasePerLevelMultiplier", increasePerLevelMultiplier);
    }

protected:
    void OnStart() override;
};

}  // namespace epoch
