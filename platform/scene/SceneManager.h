#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace epoch {

class Engine;

// Scenes by name. A scene is a builder that creates its objects; loading one
// replaces the current scene after the current frame: the old scene is torn down
// whole (disable, then destroy steps) before the new scene's creation steps run.
// Objects kept across loads survive.
class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;

    explicit SceneManager(Engine& owningEngine) : engine(owningEngine) {}

    void RegisterScene(std::string name, Builder builder);
    bool HasScene(std::string_view name) const;

    // Inside a frame the load happens at its end (the code after the call still
    // runs); outside a frame (at boot) it happens at once. Unknown names are
    // logged and change nothing.
    void LoadScene(std::string_view name);
    const std::string& ActiveSceneName() const { return activeName; }
    bool HasPendingLoad() const { return !pendingName.empty(); }

    // Called by the engine at the end of a frame.
    void ApplyPendingLoad();

private:
    void LoadNow(const std::string& name);

    Engine& engine;
    std::unordered_map<std::string, Builder> scenes;
    std::string activeName;
    std::string pendingName;
    std::uint32_t nextSceneId = 3;
};

}  // namespace epoch
