/*
 * Registers the builders of the game's two scenes and holds the builders themselves. The hand-over
 * builder applies the stored sound setting, then creates the level loader and the audio. The level
 * builder works from the content library: it sets the physics layers, fills one controller object
 * with the game's components, adds the age environments and post processing, and then passes the
 * GameController to the rig, interface and progress builders. The order matters, because later
 * steps use components and tables that earlier ones set.
 */
#include "content/scenes/GameScenes.h"

#include <algorithm>

#include "content/scenes/AgeEnvironments.h"
#include "content/scenes/AudioSetup.h"
#include "content/scenes/InterfaceSetup.h"
#include "content/scenes/PlayerRig.h"
#include "content/scenes/ProgressSetup.h"

#include "content/ContentLibrary.h"
#include "core/Constants.h"
#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelController.h"
#include "core/LevelManager.h"
#include "core/PlayerData.h"
#include "core/RemoteVariables.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/SaveStore.h"
#include "player/AgeController.h"
#include "progress/EffectEnvironmets.h"
#include "progress/EnvManager.h"

namespace epoch {

namespace {

// The record's sound setting, applied before the first sound can play: the level's
// controller applies it again, but music starts in the hand-over scene before that.
void ApplyStoredSoundSetting(Engine& engine) {
    bool soundOn = true;  // a new player's record has the sound on
    PlayerData record;
    // With no store, no saved record or a record that fails to load, soundOn keeps its starting
    // value and the sound is on.
    if (SaveStore* store = engine.Services().Get<SaveStore>())
        if (store->HasKey(Constants::PLAYER_DATA_KEY) && store->Load(Constants::PLAYER_DATA_KEY, record))
            soundOn = record.soundEnabled;
    AudioSystem::Of(engine).Mixer().SetMasterVolume(soundOn ? 1.0f : 0.0f);
}

void BuildHandOver(Engine& engine) {
    ApplyStoredSoundSetting(engine);
    SceneObject* loader = engine.GetWorld().CreateObject("Level Loader");
    loader->AddComponent<LevelController>();
    BuildAudio(engine);
}

// Between the named layers only the listed pairs meet (projectiles meet only targets).
void ApplyPhysicsLayers(Engine& engine, const std::vector<PhysicsLayer>& layers) {
    // An empty list leaves the physics system's collision settings as they are instead of
    // switching pairs off.
    if (layers.empty()) return;
    PhysicsSystem& physics = PhysicsSystem::Of(engine);
    for (const PhysicsLayer& layer : layers)
        for (const PhysicsLayer& other : layers) {
            // Each pair comes up in both orders, and each time only the first layer's own list is
            // asked. If A lists B but B does not list A, the calls are (A, B, true) and (B, A,
            // false), so two layers that meet should name each other. A layer meets itself only
            // when it lists its own name.
            const bool meets =
                std::find(layer.meets.begin(), layer.meets.end(), other.name) != layer.meets.end();
            physics.SetLayerCollision(layer.index, other.index, meets);
        }
}

void BuildLevelBase(Engine& engine) {
    ContentLibrary& content = ContentLibrary::Of(engine);
    const GameConfig& config = content.Config();
    World& world = engine.GetWorld();
    ApplyPhysicsLayers(engine, config.layers);

    SceneObject* controller = world.CreateObject("GameController");
    controller->SetTag("GameController");
    // Remote tuning is applied first at every load, so the scene reads tuned upgrades.
    auto* remote = controller->AddComponent<RemoteVariables>();
    remote->variables = content.Remotes();
    // The configured names fill the slots by position: two names set firstUpgrade and
    // secondUpgrade and leave the other two as they were, and a fifth name is ignored.
    std::shared_ptr<UpgradeVariable>* slots[] = {&remote->firstUpgrade, &remote->secondUpgrade,
                                                 &remote->thirdUpgrade, &remote->fourthUpgrade};
    for (std::size_t i = 0; i < config.remoteUpgradeSlots.size() && i < 4; ++i)
        *slots[i] = content.Upgrade(config.remoteUpgradeSlots[i]);
    auto* game = controller->AddComponent<GameController>();
    game->Upgrades = content.Upgrades();
    game->remotes = content.Remotes();
    game->basePlayerSpeed = config.basePlayerSpeed;
    game->sensitivity = config.sensitivity;
    game->baseProjectileSpeed = config.baseProjectileSpeed;
    game->platformLimits = content.PlatformLimits();
    auto* levels = controller->AddComponent<LevelManager>();
    // Each layout is built the first time it is played.
    levels->Layouts = &content;
    controller->AddComponent<InGameEventController>();

    // The per-age tables and the age controller, which shows the starting age's world.
    const AgeConfig& ageTables = content.Ages();
    game->Sliders = ageTables.Sliders;
    game->SlidersFillArea = ageTables.SlidersFillArea;
    game->SlidersVertical = ageTables.SlidersVertical;
    game->SlidersFillAreaVertical = ageTables.SlidersFillAreaVertical;
    game->gunSprites = ageTables.gunSprites;
    game->CheckPoints = ageTables.CheckPoints;
    game->GunLevels = ageTables.GunLevels;
    auto* ageController = controller->AddComponent<AgeController>();
    ageController->ages = ageTables.ages;
    game->AgeController = ComponentHandle<AgeController>(ageController);
    SceneObject* environments = world.CreateObject("EnvironmentsManager");
    auto* envManager = environments->AddComponent<EnvManager>();
    envManager->levelManager = ComponentHandle<LevelManager>(levels);
    auto* ageEffects = environments->AddComponent<EffectEnvironmets>();
    BuildAgeEnvironments(engine, *envManager, *ageEffects);
    ageController->envManager = ComponentHandle<EnvManager>(envManager);

    SceneObject* post = world.CreateObject("Post Processing");
    game->MainVolume = ComponentHandle<PostProcessVolume>(post->AddComponent<PostProcessVolume>());

    // These builders get the GameController with its tables, age controller and volume already
    // set. BuildInterface writes the money settings and, where it finds one, the main slider back
    // into it, so BuildProgressScene runs last and sees those in place.
    BuildPlayerRig(engine, *game);
    BuildInterface(engine, *game);
    BuildProgressScene(engine, *game);
}

}  // namespace

void RegisterGameScenes(Engine& engine) {
    engine.Scenes().RegisterScene(Constants::HAND_OVER_SCENE, BuildHandOver);
    engine.Scenes().RegisterScene(Constants::LEVEL_BASE, BuildLevelBase);
}

}  // namespace epoch
