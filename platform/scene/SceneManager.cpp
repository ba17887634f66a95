/*
 * Stores scene builders by name and replaces the active scene with the one a builder creates.
 * Inside a frame LoadScene leaves the name in pendingName, and Engine::Tick applies it after the
 * end-of-frame step; outside a frame it loads directly.
 */
#include "platform/scene/SceneManager.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/World.h"

namespace epoch {

void SceneManager::RegisterScene(std::string name, Builder builder) {
    scenes[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) const {
    return scenes.find(std::string(name)) != scenes.end();
}

void SceneManager::LoadScene(std::string_view name) {
    std::string key(name);
    if (scenes.find(key) == scenes.end()) {
        engine.GetLog().Error("Scene \"" + key + "\" is not registered");
        return;
    }
    // A later request in the same frame overwrites this one.
    if (engine.InFrame())
        pendingName = std::move(key);
    else
        LoadNow(key);
}

void SceneManager::ApplyPendingLoad() {
    if (pendingName.empty()) return;
    std::string name;
    // Emptied before loading, so a LoadScene call made during the load stays pending for the next
    // frame.
    name.swap(pendingName);
    LoadNow(name);
}

void SceneManager::LoadNow(const std::string& name) {
    World& world = engine.GetWorld();
    if (world.ActiveScene() != World::NoScene) world.TearDownScene(world.ActiveScene());
    std::uint32_t id = nextSceneId++;
    world.SetActiveScene(id);
    activeName = name;
    const Builder& builder = scenes.at(name);
    world.BuildScene(id, [&] { builder(engine); });
}

}  // namespace epoch
