/*
 * Builds an engine whose save, preference, analytics and haptics services live in memory, and
 * registers the level scene that tests load. Building is deferred: the registered callback reads
 * `upgrades`, `remotes`, `layouts`, `tutorial` and `extraBuild` when the scene loads, so a test
 * fills these in first and calls LoadLevelBase afterwards. Game and Levels look up the current
 * controller on each call and need a loaded scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/Constants.h"
#include "core/GameController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/MemoryAnalyticsClient.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/MemorySaveStore.h"

namespace epoch::test {

// An engine with in-memory services and a "Level Base" scene whose controller
// object carries a GameController and a LevelManager, as the real scene does.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is set before any service is added, so lines logged during the rest of the
        // set-up are captured too.
        engine.GetLog().SetSink(&log);
        saveStore = &engine.Services().Add<SaveStore>(std::make_unique<MemorySaveStore>(engine.GetLog()));
        prefs = &engine.Services().Add<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        auto client = std::make_unique<MemoryAnalyticsClient>();
        client->Initialise();
        // The raw pointer has to be taken before the move, which leaves `client` null.
        analytics = client.get();
        engine.Services().Add<AnalyticsClient>(std::move(client));
        auto backend = std::make_unique<RecordingHapticsBackend>(engine.GetLog());
        engine.Services().Add(std::make_unique<Haptics>(engine.GetLog(), std::move(backend)));
        mixer = &AudioSystem::Of(engine).Mixer();
        upgrades = DefaultUpgrades();
        engine.Scenes().RegisterScene(Constants::LEVEL_BASE, [this](Engine& e) { BuildLevelBase(e); });
    }

    static std::vector<std::shared_ptr<UpgradeVariable>> DefaultUpgrades() {
        std::vector<std::shared_ptr<UpgradeVariable>> list;
        for (const char* name : {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"}) {
            auto u = std::make_shared<UpgradeVariable>();
            u->UpgradeName = name;
            u->upgradeValues = {1, 2, 3};
            u->MinValue = 0;
            u->MaxValue = 100;
            list.push_back(u);
        }
        return list;
    }

    void BuildLevelBase(Engine& e) {
        SceneObject* controller = e.GetWorld().CreateObject("GameController");
        controller->SetTag("GameController");
        auto* game = controller->AddComponent<GameController>();
        game->Upgrades = upgrades;
        game->remotes = remotes;
        auto* levels = controller->AddComponent<LevelManager>();
        levels->Levels = layouts;
        levels->TutorialLevel = tutorial;
        // Runs last, so a hook can find the controller by name and change the LevelManager already
        // attached to it.
        if (extraBuild) extraBuild(e);
    }

    // A layout template with a LevelHolder listing `gates` portal gates.
    ObjectHandle MakeLayout(const std::string& name, int gates) {
        SceneObject* root = engine.GetWorld().CreateTemplate(name);
        auto* holder = root->AddComponent<LevelHolder>();
        // Each gate is a child of the root and so part of the template; a copy of the layout then
        // carries gates of its own.
        for (int i = 0; i < gates; ++i)
            holder->PortalGates.push_back(ObjectHandle(engine.GetWorld().CreateObject("Gate" + std::to_string(i), root)));
        return ObjectHandle(root);
    }

    void LoadLevelBase() { engine.Scenes().LoadScene(Constants::LEVEL_BASE); }
    // Dereferenced without a null check, so call it only after a load.
    GameController& Game() { return *GameController::Instance(engine); }
    LevelManager& Levels() { return *GameController::Instance(engine)->Object().GetComponent<LevelManager>(); }

    CapturingLogSink log;  // outlives the engine
    Engine engine;
    // These pointers do not own anything: the services belong to the engine.
    SaveStore* saveStore = nullptr;
    PreferenceStore* prefs = nullptr;
    MemoryAnalyticsClient* analytics = nullptr;
    AudioMixer* mixer = nullptr;
    std::vector<std::shared_ptr<UpgradeVariable>> upgrades;
    std::shared_ptr<RemoteVariablesSO> remotes = std::make_shared<RemoteVariablesSO>();
    std::vector<ObjectHandle> layouts;
    ObjectHandle tutorial;
    // Empty by default and tested before the call, since calling an empty std::function throws.
    // Once set, it runs on every later load of the level scene.
    std::function<void(Engine&)> extraBuild;
};

}  // namespace epoch::test
