/*
 * Turns the stored age index into one the per-age tables can serve and passes it on to the world
 * and the rest of the game. Creation sets just the age and its environment; the later re-read also
 * raises the events and recalculates the gun level. Both take the age through the same range
 * check.
 */
#include "player/AgeController.h"

#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "progress/EnvManager.h"

namespace epoch {

std::int32_t AgeController::LastAge() const {
    const GameController* game = GameController::Instance(GetEngine());
    if (!game || game->GunLevels.empty()) return -1;
    return static_cast<std::int32_t>(game->GunLevels.size()) - 1;
}

std::int32_t AgeController::StoredAge() {
    GameController* game = GameController::Instance(GetEngine());
    if (!game) {
        GetEngine().GetLog().Error("AgeController: no game controller; starting in age 0");
        return 0;
    }
    const std::int32_t stored = game->playerData.currentAgeIndex;
    const std::int32_t last = LastAge();
    // An old record or a hand edit may name an age the tables do not have; every
    // per-age lookup must stay in range, so the age is kept within them.
    if (stored < 0) {
        GetEngine().GetLog().Error("AgeController: stored age " + std::to_string(stored) +
                                   " is below the first age; playing age 0");
        return 0;
    }
    // Without tables last is -1 and no upper bound applies. With five gun levels last is 4, so a
    // stored 7 is played as 4.
    if (last >= 0 && stored > last) {
        GetEngine().GetLog().Error("AgeController: stored age " + std::to_string(stored) +
                                   " is beyond the last age; playing age " + std::to_string(last));
        return last;
    }
    return stored;
}

void AgeController::OnCreate() {
    CurrentAge = StoredAge();
    if (EnvManager* env = envManager.Get()) env->CreateCurrentEnv();
}

void AgeController::GetInitialValue() {
    Engine& engine = GetEngine();
    // The age is set before the listeners run, so one that reads CurrentAge finds the value it was
    // passed. The gun level is recalculated after them.
    CurrentAge = StoredAge();
    if (EnvManager* env = envManager.Get()) env->CreateCurrentEnv();
    auto& upgraded = Events(engine).OnAgeUpgraded;
    if (!upgraded.IsEmpty()) upgraded.Raise(CurrentAge);
    if (GameController* game = GameController::Instance(engine)) game->GunLevelCalculate(true);
    auto& initialYear = InGameEventController::Events(engine).OnInitialYearUpgraded;
    if (!initialYear.IsEmpty()) initialYear.Raise();
}

}  // namespace epoch
