#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ClampVariable.h"
#include "core/GameChannels.h"
#include "core/PlayerData.h"
#include "core/RemoteVariablesSO.h"
#include "core/Singleton.h"
#include "core/UpgradeVariable.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class PostProcessVolume;
class SceneObject;
class SliderController;

// The level scene's central state: it prepares the app, owns the live player
// record and saves it after every change, keeps the money, answers the weapon's
// range, fire rate and power, and keeps the weapon level. It runs first in the
// scene (its creation completes before the age controller's on the same object).
class GameController : public Singleton<GameController> {
public:
    EPOCH_COMPONENT(GameController)

    static constexpr int kExecutionOrder = -1000;
    int ExecutionOrder() const override { return kExecutionOrder; }

    static GameControllerChannels& Events(Engine& engine) {
        return ChannelsOf<GameControllerChannels>(engine);
    }

    // How pickups are credited: by a money image flying to the counter, or at once.
    enum class MoneyCollectSelection { onGameObject = 0, onUI = 1 };
    // Seconds a money image takes to reach the counter.
    static constexpr float kCollectFlightSeconds = 0.5f;

    // Authored.
    std::vector<std::shared_ptr<UpgradeVariable>> Upgrades;
    std::shared_ptr<RemoteVariablesSO> remotes;
    float basePlayerSpeed = 10;
    float sensitivity = 1;
    float baseProjectileSpeed = 30;
    std::shared_ptr<ClampVariable> platformLimits;
    ComponentHandle<SliderController> mainSlider;
    ComponentHandle<PostProcessVolume> MainVolume;
    ComponentHandle<::epoch::AgeController> AgeController;
    MoneyCollectSelection moneyCollectSelection = MoneyCollectSelection::onGameObject;
    // The template of the money image that flies to the counter.
    ObjectHandle collectableImagePrefab;

    // Per-age tables, indexed by the age controller's CurrentAge (gunSprites by
    // weapon level). Pictures are picture asset names.
    std::vector<std::string> Sliders;
    std::vector<std::string> SlidersFillArea;
    std::vector<std::string> SlidersVertical;
    std::vector<std::string> SlidersFillAreaVertical;
    std::vector<std::string> gunSprites;
    std::vector<std::int32_t> CheckPoints;
    std::vector<std::int32_t> GunLevels;

    // Run-time state.
    PlayerData playerData;
    float additionalRange = 0;
    float additionalFireRate = 0;
    float additionalPower = 0;
    std::int32_t GunLevel = 0;

    // Record and upgrades.
    void SaveData();
    UpgradeVariable* GetUpgradeVariableByName(std::string_view name);
    UpgradeVariable* GetUpgradeByIndex(std::int32_t index);
    std::int32_t GetUpgradeLevel(std::string_view name);
    std::int32_t GetInitialYearLevel() const { return playerData.currentAgeIndex; }
    void UpgradeIncremental(std::string_view upgradeName, float price);
    void IncreaseInitialYear();

    // Money.
    void SetCollectable(float Amount, bool saveCollectable);
    float GetIncome();
    void ResetCollectable() { playerData.sessionCollectable = 0; }

    // Weapon values.
    float GetRange() const { return playerData.RangeGame + additionalRange + runtimeRangeOffset; }
    float GetFireRate() const { return playerData.firerate + additionalFireRate + runtimeFireRateOffset; }
    float GetPower();
    void AdditionalRange(float amount) { additionalRange += amount; }
    void AdditionalPower(float amount) { additionalPower += amount; }
    void AdditionalFireRate(float amount) { additionalFireRate += amount * 0.01f; }
    void SetGameVariables();

    // Weapon level.
    void GunLevelAdditional();
    void SaveGun();

    // The pictures and checkpoint count of the current age's progress slider.
    struct EraSliderValues {
        // The tables' own names (empty when the tables do not cover the age).
        std::string_view slider;
        std::string_view fillArea;
        std::int32_t checkPoints = 0;
    };
    // The current age, or 0 without an age controller.
    std::int32_t CurrentAgeIndex() const;
    // GunLevel becomes the weapon level listed for the current age; with save, it is
    // also stored in the record. An age the table lacks is logged and changes nothing.
    void GunLevelCalculate(bool save);
    // Lookups for the current age; an index outside a table is logged and yields
    // empty pictures and 0 checkpoints.
    EraSliderValues GetNextEraSliderValues(bool IsVertical) const;
    const std::string& GetSingleCheckpoint() const;
    std::pair<std::string, std::string> GetDoubleCheckpoint() const;

    // High score and developer reset.
    void SetHighScoreZPosition(float position);
    void DeleteConsistentData();

    // Level transitions (the game-flow screens) and the money fly-in (the top bar)
    // are added with those screens.
    // Completes the level once, while the play panel is current.
    void LevelCompleted();
    // Banks the level money, reports the completion, goes to the next level.
    void LoadNextLevel();
    // Reports the failure and shows the game-over panel.
    void GameOver();
    // Drops the level money and replays the level.
    void RestartGame();
    // Credits a pickup: GetIncome() - 1 + amount, through the fly-in or at once.
    void Collect(SceneObject* collectable, float amount, bool saveCollectable, bool destroyCollectable);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetPlayerData();
    void ApplySettings();
    float ClampedUpgradeValue(std::string_view name, float bonus);
    // gunSprites[GunLevels[CurrentAge] + offset], or empty (logged) when either index is outside.
    const std::string& CheckpointSprite(std::int32_t offset, const char* caller) const;
    void VignatteEffect();
    void FireRateRangeToDefault();
    void FireRateRangeToDefaultRuntime();

    // A portal resets the weapon's fire rate and range for the rest of the level
    // without touching the bought bases in the record: these offsets carry it.
    float runtimeFireRateOffset = 0;
    float runtimeRangeOffset = 0;
};

}  // namespace epoch
