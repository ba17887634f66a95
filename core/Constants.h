#pragma once

namespace epoch {

// The game's fixed names: upgrades, storage keys and the level scene.
struct Constants {
    Constants() = delete;

    static constexpr const char* BULLET_POWER = "BulletPower";
    static constexpr const char* FIRE_RATE = "FireRate";
    static constexpr const char* INCOME = "Income";
    static constexpr const char* INITIAL_YEAR = "InitialYear";
    static constexpr const char* PLAYER_DATA_KEY = "PlayerData";
    static constexpr const char* APP_TRACKING_TRANSPARENCY = "AppTrackingTransparencyShown";
    static constexpr const char* LEVEL_BASE = "Level Base";
    // Declared only: the range upgrade is named "RangeGame".
    static constexpr const char* RANGE = "Range";
    // The range upgrade's real name, and the hand-over scene.
    static constexpr const char* RANGE_GAME = "RangeGame";
    static constexpr const char* HAND_OVER_SCENE = "Hand Over";
};

}  // namespace epoch
