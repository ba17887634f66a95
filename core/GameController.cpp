/*
 * Runs the game's flow between levels and owns the player record: money, upgrade levels, starting
 * age and active weapon level. OnCreate loads the record, repairs it and then applies it; the
 * panels' buttons, reached through event channels, later lead to LoadNextLevel or RestartGame.
 * Money changes during play meet in SetCollectable, which checks, announces and saves them, and
 * SaveData writes the record to the store. Bonuses and runtime offsets stay outside the record,
 * and GunLevel enters it only through SaveGun or a saving GunLevelCalculate.
 */
#include "core/GameController.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/Constants.h"
#include "core/EventController.h"
#include "core/InGameEventController.h"
#include "core/LevelManager.h"
#include "feedback/HitFeedback.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/SaveStore.h"
#include "platform/tween/Tweens.h"
#include "player/AgeController.h"
#include "ui/GameOverPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PanelManager.h"
#include "ui/TopPanel.h"

namespace epoch {

void GameController::OnCreate() {
    // 1. Single instance.
    Singleton<GameController>::OnCreate();
    Engine& engine = GetEngine();
    // 2. Level-transition subscriptions come with the game-flow screens.
    // A duplicate that has just destroyed itself must not answer the buttons too.
    if (IsInstance()) {
        LevelCompletedPanel::Events(engine).OnNextLevelButtonPressed.Subscribe(
            this, &GameController::LoadNextLevel);
        GameOverPanel::Events(engine).OnRestartButtonPressed.Subscribe(this, &GameController::RestartGame);
    }
    // 3.-4. The app.
    engine.Device().SetMultiTouchEnabled(false);
    engine.GetTime().SetTargetFrameRate(60);
    // 5. Haptics.
    if (Haptics* haptics = engine.Services().Get<Haptics>()) haptics->Initialise();
    // 6. Analytics.
    EventController::CheckQuorvel(engine);
    // 7. The record.
    SetPlayerData();
    // 8. The level layout.
    if (LevelManager* levels = Object().GetComponent<LevelManager>()) levels->SetNewLevel();
    // The hit feedback's pool comes with the level, so play never makes its objects.
    HitFeedback::Of(engine);
    // 9.-11.
    additionalPower = 0;
    additionalRange = 0;
    additionalFireRate = 0;
    ApplySettings();
    GunLevel = playerData.ActiveGunLevel;
}

// A portal resets fire rate and range for play only, while a new starting year resets them in the
// saved record. The list must match OnDisable, or a disabled controller would keep answering.
void GameController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Subscribe(this, &GameController::VignatteEffect);
    events.OnPortalAcquired.Subscribe(this, &GameController::FireRateRangeToDefaultRuntime);
    events.OnInitialYearUpgraded.Subscribe(this, &GameController::FireRateRangeToDefault);
}

void GameController::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Unsubscribe(this, &GameController::VignatteEffect);
    events.OnPortalAcquired.Unsubscribe(this, &GameController::FireRateRangeToDefaultRuntime);
    events.OnInitialYearUpgraded.Unsubscribe(this, &GameController::FireRateRangeToDefault);
}

void GameController::OnDestroy() {
    // The level-transition subscriptions are removed here when they exist.
    Engine& engine = GetEngine();
    LevelCompletedPanel::Events(engine).OnNextLevelButtonPressed.Unsubscribe(this,
                                                                             &GameController::LoadNextLevel);
    GameOverPanel::Events(engine).OnRestartButtonPressed.Unsubscribe(this, &GameController::RestartGame);
}

void GameController::LevelCompleted() {
    Engine& engine = GetEngine();
    // A second level-end contact finds the level-completed panel current and changes nothing.
    if (!PanelManager::IsPanelActive<GamePlayPanel>(engine)) return;
    // The level's money isn't banked here; that waits for LoadNextLevel, when the button on the
    // panel is pressed.
    playerData.tutorialPlayed = true;
    SaveData();
    PanelManager::ShowPanel<LevelCompletedPanel>(engine, false, true);
}

void GameController::LoadNextLevel() {
    Engine& engine = GetEngine();
    // The saved balance takes in the level's money here: 120 kept and 35 earned leave 155. A sum
    // that isn't finite keeps the old balance, yet the level still advances and its money is
    // dropped.
    const float banked = playerData.totalCollectable + playerData.sessionCollectable;
    if (std::isfinite(banked))
        playerData.totalCollectable = banked;
    else
        engine.GetLog().Error("Money: the level's money would not leave a finite number; it was not banked");
    playerData.sessionCollectable = 0;
    // Sent before IncrementLevel, so the report names the level just finished, not the next one.
    EventController::SendLevelCompletedEvent(engine, playerData.level);
    playerData.IncrementLevel();
    // Saved before the load: called between frames, the load is immediate and this
    // controller is gone when it returns (the next one reads the saved record).
    SaveData();
    engine.Scenes().LoadScene(Constants::LEVEL_BASE);
}

void GameController::GameOver() {
    Engine& engine = GetEngine();
    EventController::SendLevelFailedEvent(engine, playerData.level);
    PanelManager::ShowPanel<GameOverPanel>(engine, false, true);
}

void GameController::RestartGame() {
    Engine& engine = GetEngine();
    playerData.sessionCollectable = 0;
    engine.Scenes().LoadScene(engine.Scenes().ActiveSceneName());
}

void GameController::Collect(SceneObject* collectable, float amount, bool saveCollectable,
                             bool destroyCollectable) {
    Engine& engine = GetEngine();
    // Income counts as a surplus over 1: at income 1 a pickup of 10 credits 10, at income 3 it
    // credits 12.
    const float credit = GetIncome() - 1 + amount;
    TopPanel* top = nullptr;
    // Only this mode asks for the panel, so the counter mode leaves top null and takes the direct
    // branch below, as does a missing panel.
    if (moneyCollectSelection == MoneyCollectSelection::onGameObject)
        top = PanelManager::RequirePanel<TopPanel>(engine, "Collect");
    if (top && collectable) {
        // The action holds only the engine: small enough for std::function's own room,
        // so a pickup allocates nothing for it. The flight dies with the scene, so the
        // game controller it finds is this one.
        Engine* owner = &engine;
        // The credit is handed to the flight and reaches SetCollectable when the panel calls the
        // action, not here; crediting it here too would count it twice.
        top->SlideCollectableImageOnScreen(collectable->GetTransform().Position(),
                                           collectableImagePrefab.Get(), kCollectFlightSeconds,
                                           saveCollectable, credit, [owner](float amountToCredit, bool save) {
                                               if (GameController* game = GameController::Instance(*owner))
                                                   game->SetCollectable(amountToCredit, save);
                                           });
    } else {
        // Credited at once: with the counter mode, and whenever there is nothing to fly.
        if (top) engine.GetLog().Error("Collect: no collectable object; the money is credited at once");
        SetCollectable(credit, saveCollectable);
    }
    if (destroyCollectable && collectable) GetWorld().Destroy(collectable);
}

// Starts from a default record, loads the saved one over it if there is one, and then fits it to
// the current upgrade definitions. It runs again with every new controller, and the save at the
// end stores the repaired form.
void GameController::SetPlayerData() {
    std::vector<UpgradeVariable> definitions;
    for (const auto& upgrade : Upgrades)
        if (upgrade) definitions.push_back(*upgrade);
    playerData = PlayerData(definitions);
    if (SaveStore* store = GetEngine().Services().Get<SaveStore>()) {
        // The order of the tests matters: repair runs only on a record that was really loaded, and
        // only when it changed something is KeepFoundCopy called, which must come before SaveData
        // below writes to the same key.
        if (store->HasKey(Constants::PLAYER_DATA_KEY) &&
            store->Load(Constants::PLAYER_DATA_KEY, playerData) &&
            playerData.RepairRanges(definitions, GetEngine().GetLog()) > 0)
            store->KeepFoundCopy(Constants::PLAYER_DATA_KEY);
    } else {
        GetEngine().GetLog().Error("No save store: the record will not be kept");
    }
    // A record saved before an upgrade existed gets that upgrade at level 1.
    playerData.ReconcileUpgrades(definitions);
    // Money of an unfinished level doesn't carry over: the session balance starts at 0 even if the
    // stored record held some.
    playerData.sessionCollectable = 0;
    SaveData();
}

void GameController::SaveData() {
    if (SaveStore* store = GetEngine().Services().Get<SaveStore>())
        store->Save(Constants::PLAYER_DATA_KEY, playerData);
}

UpgradeVariable* GameController::GetUpgradeVariableByName(std::string_view name) {
    for (const auto& upgrade : Upgrades)
        if (upgrade && upgrade->UpgradeName == name) return upgrade.get();
    GetEngine().GetLog().Error("No such upgrade found");
    return nullptr;
}

UpgradeVariable* GameController::GetUpgradeByIndex(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(Upgrades.size())) {
        GetEngine().GetLog().Error("No upgrade at index " + std::to_string(index));
        return nullptr;
    }
    return Upgrades[static_cast<std::size_t>(index)].get();
}

std::int32_t GameController::GetUpgradeLevel(std::string_view name) {
    return playerData.GetUpgradeLevel(name, GetEngine().GetLog());
}

void GameController::UpgradeIncremental(std::string_view upgradeName, float price) {
    // Tested before the level is raised: SetCollectable would refuse such a price, and the upgrade
    // would then be free.
    if (!std::isfinite(price)) {
        GetEngine().GetLog().Error("Upgrade \"" + std::string(upgradeName) +
                                   "\": the price is not a finite number; nothing was bought");
        return;
    }
    playerData.IncrementUpgradeLevel(upgradeName);
    SetCollectable(-price, true);
    // SetCollectable has saved already unless it refused the change; this call stores the raised
    // level in that case as well.
    SaveData();
}

void GameController::IncreaseInitialYear() {
    // Past the last age the tables cover there is no age to start in.
    if (const ::epoch::AgeController* ages = AgeController.Get()) {
        // A negative last age switches the limit off. With a last age of 6, index 5 may still move
        // to 6, and 6 is refused.
        const std::int32_t last = ages->LastAge();
        if (last >= 0 && playerData.currentAgeIndex >= last) {
            GetEngine().GetLog().Error("IncreaseInitialYear: age " +
                                       std::to_string(playerData.currentAgeIndex) +
                                       " is the last age; the starting age stays");
            return;
        }
    }
    playerData.sliderValue = 0;
    if (playerData.currentAgeIndex < std::numeric_limits<std::int32_t>::max())
        playerData.currentAgeIndex += 1;
    SaveData();
}

void GameController::SetCollectable(float Amount, bool saveCollectable) {
    // Money is stored: an amount or a sum that is not a finite number would spread
    // into every later sum and could never be saved, so it changes nothing.
    float& balance = saveCollectable ? playerData.totalCollectable : playerData.sessionCollectable;
    const float changed = balance + Amount;  // level money is kept, not dropped
    if (!std::isfinite(changed)) {
        GetEngine().GetLog().Error("Money: a change of " + std::to_string(Amount) +
                                   " would not leave a finite number; the money is unchanged");
        return;
    }
    balance = changed;
    auto& channel = Events(GetEngine()).OnCollectableChanged;
    // Listeners get both balances after the change, whichever of them moved. The save comes after
    // the raise, so it includes whatever listeners did to the record.
    if (!channel.IsEmpty()) channel.Raise(playerData.totalCollectable, playerData.sessionCollectable);
    SaveData();
}

// Returns the upgrade's value at the player's level plus the bonus, held within the definition's
// limits: with limits 1 and 5, a value of 4.5 and a bonus of 1 give 5.
float GameController::ClampedUpgradeValue(std::string_view name, float bonus) {
    std::int32_t level = GetUpgradeLevel(name);
    UpgradeVariable* definition = GetUpgradeVariableByName(name);
    if (!definition) return -1;
    float v = definition->GetCurrentValue(level, GetEngine().GetLog()) + bonus;
    // Needed before the range tests, since comparisons with NaN are false and it would pass both.
    if (!std::isfinite(v)) {
        GetEngine().GetLog().Error("Upgrade \"" + std::string(name) + "\" has no finite value at level " +
                                   std::to_string(level) + "; using its minimum");
        return definition->MinValue;
    }
    if (v < definition->MinValue) return definition->MinValue;
    if (v > definition->MaxValue) return definition->MaxValue;
    return v;
}

float GameController::GetIncome() {
    return ClampedUpgradeValue(Constants::INCOME, 0);
}

float GameController::GetPower() {
    return ClampedUpgradeValue(Constants::BULLET_POWER, additionalPower);
}

void GameController::SetGameVariables() {
    additionalPower = 0;
    additionalRange = 0;
    additionalFireRate = 0;
}

void GameController::GunLevelAdditional() {
    GetEngine().GetLog().Info("gunlev");
    // Capped, and held in memory only until SaveGun copies it into the record.
    if (GunLevel < PlayerData::kMaxUpgradeLevel) GunLevel += 1;
}

void GameController::SaveGun() {
    playerData.ActiveGunLevel = GunLevel;
    SaveData();
}

namespace {

template <class T>
const T* At(const std::vector<T>& list, std::int32_t index) {
    // Tested before the cast, because a negative index cast to size_t would turn into a huge one.
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace

std::int32_t GameController::CurrentAgeIndex() const {
    const ::epoch::AgeController* ages = AgeController.Get();
    return ages ? ages->CurrentAge : 0;
}

void GameController::GunLevelCalculate(bool save) {
    const std::int32_t age = CurrentAgeIndex();
    const std::int32_t* level = At(GunLevels, age);
    if (!level) {
        GetEngine().GetLog().Error("GunLevelCalculate: no weapon level listed for age " +
                                   std::to_string(age));
        return;
    }
    GunLevel = *level;
    if (save) {
        playerData.ActiveGunLevel = GunLevel;
        SaveData();
    }
}

GameController::EraSliderValues GameController::GetNextEraSliderValues(bool IsVertical) const {
    const std::int32_t age = CurrentAgeIndex();
    const std::string* slider = At(IsVertical ? SlidersVertical : Sliders, age);
    const std::string* fill = At(IsVertical ? SlidersFillAreaVertical : SlidersFillArea, age);
    const std::int32_t* checkPoints = At(CheckPoints, age);
    // All three tables must cover the age; if one is short, the result is a default value, never a
    // mix.
    if (!slider || !fill || !checkPoints) {
        GetEngine().GetLog().Error("GetNextEraSliderValues: the slider tables do not cover age " +
                                   std::to_string(age));
        return {};
    }
    return {*slider, *fill, *checkPoints};
}

const std::string& GameController::CheckpointSprite(std::int32_t offset, const char* caller) const {
    // Static, because the method returns a reference and the empty result must outlive the call.
    static const std::string none;
    const std::int32_t age = CurrentAgeIndex();
    const std::int32_t* level = At(GunLevels, age);
    // The offset counts weapon levels from the age's own: if the age lists level 4, offset 1 reads
    // gunSprites[5].
    const std::string* sprite = level ? At(gunSprites, *level + offset) : nullptr;
    if (!sprite) {
        GetEngine().GetLog().Error(std::string(caller) + ": no weapon icon for age " + std::to_string(age) +
                                   " and checkpoint " + std::to_string(offset));
        return none;
    }
    return *sprite;
}

const std::string& GameController::GetSingleCheckpoint() const {
    return CheckpointSprite(1, "GetSingleCheckpoint");
}

std::pair<std::string, std::string> GameController::GetDoubleCheckpoint() const {
    return {CheckpointSprite(1, "GetDoubleCheckpoint"), CheckpointSprite(2, "GetDoubleCheckpoint")};
}

void GameController::SetHighScoreZPosition(float position) {
    if (!std::isfinite(position)) {
        GetEngine().GetLog().Error("High score: a position that is not a finite number was not kept");
        return;
    }
    playerData.highScoreZPosition = position;
    SaveData();
}

void GameController::DeleteConsistentData() {
    if (PreferenceStore* prefs = GetEngine().Services().Get<PreferenceStore>()) prefs->DeleteAll();
    // Deletes the stored copy only; playerData stays in memory, and the next SaveData writes the
    // key again.
    if (SaveStore* store = GetEngine().Services().Get<SaveStore>())
        store->DeleteKey(Constants::PLAYER_DATA_KEY);
}

void GameController::ApplySettings() {
    AudioSystem::Of(GetEngine()).Mixer().SetMasterVolume(playerData.soundEnabled ? 1.0f : 0.0f);
}

void GameController::VignatteEffect() {
    PostProcessVolume* volume = MainVolume.Get();
    if (!volume) return;
    volume->vignette.intensity = 1;
    Tweens::Value(*this, 1, 0, 0.5f).SetEase(Ease::Linear).OnUpdate([this](float v) {
        // The fade outlives this call, so the volume is looked up again on each step and skipped
        // once it is gone.
        if (PostProcessVolume* target = MainVolume.Get()) target->vignette.intensity = v;
    });
}

void GameController::FireRateRangeToDefault() {
    playerData.firerate = 1;
    playerData.RangeGame = 25;
    // Must be cleared with the record: an offset worked out from the old fire rate would shift the
    // new value away from 1.
    runtimeFireRateOffset = 0;
    runtimeRangeOffset = 0;
    auto& channel = ChannelsOf<UpgradeButtonControllerChannels>(GetEngine()).OnFireRateUpgraded;
    if (!channel.IsEmpty()) channel.Raise();
    SaveData();
}

void GameController::FireRateRangeToDefaultRuntime() {
    // The weapon plays the rest of the level at fire rate 1 and range 25; the record
    // keeps what the shop bought.
    runtimeFireRateOffset = 1 - playerData.firerate;
    runtimeRangeOffset = 25 - playerData.RangeGame;
    additionalRange = 0;
    additionalFireRate = 0;
    // Raised after the offsets are set, so a listener that reads them sees the new values.
    auto& channel = ChannelsOf<UpgradeButtonControllerChannels>(GetEngine()).OnFireRateUpgraded;
    if (!channel.IsEmpty()) channel.Raise();
}

}  // namespace epoch
