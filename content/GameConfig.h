#pragma once

#include <string>
#include <vector>

#include "core/ClampVariable.h"
#include "core/RemoteVariablesSO.h"

namespace epoch {

// One named physics layer and the named layers its volumes meet. Between two named
// layers only the listed pairs meet; layers nobody names keep meeting everything.
struct PhysicsLayer {
    std::string name;
    int index = 0;
    std::vector<std::string> meets;

    template <class V>
    void VisitFields(V& v) {
        v.Field("name", name);
        v.Field("index", index);
        v.Field("meets", meets);
    }
};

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
    // Which object layers meet in contacts (projectiles meet only targets).
    std::vector<PhysicsLayer> layers;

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
        v.Field("layers", layers);
    }
};

}  // namespace epoch
