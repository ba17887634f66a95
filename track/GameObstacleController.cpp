/*
 * Raises an obstacle's health to suit the level, once, at its start and after the base start step;
 * with growth off, no game controller or a divisor of 0 or less, the health stays as it was.
 */
#include "track/GameObstacleController.h"

#include <string>

#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void GameObstacleController::OnStart() {
    ObstacleController::OnStart();
    if (!shouldIncreaseHealthPerLevel) return;
    GameController* game = GameController::Instance(GetEngine());
    if (!game) {
        GetEngine().GetLog().Error("GameObstacleController: no game controller; " + Object().Name() +
                                   " keeps its authored health");
        return;
    }
    IncreaseHealthPerLevel(game->playerData.level);
}

void GameObstacleController::IncreaseHealthPerLevel(std::int32_t level) {
    // A divisor of 0 would make the health infinite (or not a number on level 0).
    if (numOfIncreasePerHealth <= 0) {
        GetEngine().GetLog().Error("GameObstacleController: numOfIncreasePerHealth of " + Object().Name() +
                                   " must be above 0; its health does not grow");
        return;
    }
    const float ratio = static_cast<float>(level) / static_cast<float>(numOfIncreasePerHealth);
    const float grown = maxHealth + maxHealth * (ratio * increasePerLevelMultiplier);
    // The grown value replaces maxHealth, so a second call grows it again: at level 4 with divisor
    // 4 and multiplier 1, 10 becomes 20, then 40.
    maxHealth = grown;
    ChangeHealth(grown);
}

}  // namespace epoch
