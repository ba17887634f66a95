#pragma once

#include <string>
#include <vector>

#include "core/ClampVariable.h"
#include "core/RemoteVariablesSO.h"

namespace epoch {

// The numbers and names the designers set for the whole game (config/game.json).
struct GameConfig {
    float basePlayerSpeed = 10;
    float sensitivity = 1;
    float baseProjectileSpeed = 30;
    ClampVariable platformLimits{0, 3, -3};
    RemoteVariablesSO remotes;
    // The upgrades (by UpgradeName) behind the four remotely tunable slots, in slot order.
    std::vector<std::string> remoteUpgradeSlots;
    // Level layout files (without ".json"), in play order, and the tutorial's.
    std::vector<std::string> levels;
    std::string tutorialLevel;

    template <class V>
    void VisitFields(V& v) {
        v.Field("basePlayerSpeed", basePlayerSpeed);
        v.Field("sensitivity", sensitivity);
        v.Field("baseProjectileSpeed", baseProjectileSpeed);
        v.Field("platformLimits", platformLimits);
        v.Field("remotes", remotes);
        v.Field("remoteUpgradeSlots", remoteUpgradeSlots);
        v.Field("levels", levels);
        v.Field("tutorialLevel", tutorialLevel);
    }
};

}  // namespace epoch
