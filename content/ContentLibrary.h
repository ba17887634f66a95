#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/AgeConfig.h"
#include "content/ContentReader.h"
#include "content/ExpectedOutcome.h"
#include "content/GameConfig.h"
#include "content/WorldConfig.h"
#include "core/UpgradeVariable.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

class Component;
class Model;
class Engine;
class SceneObject;
class World;

// The game's authored content for one engine: the configuration assets, the
// templates built by code, and the level layouts built from content/levels/*.json.
// Loading reports every problem with its file and JSON path; play goes on with
// whatever loaded.
class ContentLibrary {
public:
    using TemplateBuilder = std::function<SceneObject*(World&)>;
    using FieldReader = std::function<void(Component&, const nlohmann::json&, ContentReport&,
                                           const std::string& file, const std::string& path)>;
    using ComponentFactory = std::function<Component*(SceneObject&)>;

    explicit ContentLibrary(Engine& engine);

    // The library of the engine, made on first use.
    static ContentLibrary& Of(Engine& engine);

    // Code-built templates, by name; built once when content loads.
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    // Lets level files override the fields of a component type ("fields": {"Type": {...}}).
    template <class T>
    void RegisterFields() {
        fieldReaders[std::string(T().TypeName())] = [](Component& component, const nlohmann::json& source,
                                                       ContentReport& report, const std::string& file,
                                                       const std::string& path) {
            ContentReader::Read(source, static_cast<T&>(component), report, file, path);
        };
    }

    // Makes a component type available to template files ("components": [{"type": "T", "fields": {...}}])
    // and lets level files override its fields. T's authored fields are its VisitFields.
    template <class T>
    void RegisterComponent() {
        RegisterFields<T>();
        factories[std::string(T().TypeName())] = [](SceneObject& object) -> Component* {
            return object.AddComponent<T>();
        };
    }
    // The same for a type whose fields are read by a reader of its own (engine components).
    template <class T>
    void RegisterComponent(FieldReader reader) {
        const std::string name(T().TypeName());
        fieldReaders[name] = std::move(reader);
        factories[name] = [](SceneObject& object) -> Component* { return object.AddComponent<T>(); };
    }
    // Adds a registered component to an object; nullptr for an unknown type name.
    Component* AddComponent(SceneObject& object, const std::string& typeName) const;
    // Reads fields into a component; false when its type has no registered reader.
    bool ReadFields(Component& component, const nlohmann::json& source, ContentReport& report,
                    const std::string& file, const std::string& path) const;
    // A check run on every template built from a file, for what its components need
    // to work (the subsystems add theirs when they register their components).
    using TemplateCheck =
        std::function<void(const SceneObject& templateRoot, const std::string& file, ContentReport& report)>;
    void AddTemplateCheck(TemplateCheck check) { templateChecks.push_back(std::move(check)); }
    void CheckTemplate(const SceneObject& templateRoot, const std::string& file,
                       ContentReport& report) const {
        for (const TemplateCheck& check : templateChecks) check(templateRoot, file, report);
    }
    // Adds a template object under a name (the data templates do so as they load);
    // false, and nothing is added, when the name is taken.
    bool AddTemplate(const std::string& name, SceneObject& templateRoot);

    // A model file under the content root ("models/coin.glb"), loaded once and shared by
    // every template that names it; nullptr with the reason when the path leaves the
    // content folder or the file is missing or broken (a failure is remembered too).
    std::shared_ptr<const Model> LoadModel(const std::string& relative, std::string& problem);

    // Loads config/*.json, templates/*.json and levels/*.json under root. Returns false when any problem was
    // found.
    bool Load(const std::filesystem::path& root, ContentReport& report);

    const std::filesystem::path& Root() const { return root; }
    const GameConfig& Config() const { return config; }
    const AgeConfig& Ages() const { return ageConfig; }
    // How each age dresses the track (config/worlds.json; empty without the file).
    const WorldConfig& Worlds() const { return worldConfig; }
    const std::vector<std::shared_ptr<UpgradeVariable>>& Upgrades() const { return upgrades; }
    // The definition with that UpgradeName, or none.
    std::shared_ptr<UpgradeVariable> Upgrade(const std::string& name) const;
    std::shared_ptr<RemoteVariablesSO> Remotes() const { return remotes; }
    std::shared_ptr<ClampVariable> PlatformLimits() const { return platformLimits; }
    SceneObject* Template(const std::string& name) const;
    const std::vector<ObjectHandle>& Levels() const { return levels; }
    const ObjectHandle& Tutorial() const { return tutorial; }
    // The bot's expected outcome of each level file that names one ("expected"), by file id.
    const std::map<std::string, ExpectedOutcome>& Expectations() const { return expectations; }

    // Reads levels/<id>.json under the loaded root into a layout template (the
    // level fuzz target feeds it one file at a time).
    ObjectHandle LoadLevel(const std::string& id, ContentReport& report);

private:
    void LoadConfig(ContentReport& report);
    void LoadUpgrades(ContentReport& report);
    void LoadAges(ContentReport& report);
    // Reads config/worlds.json when present and loads every prop model it names.
    void LoadWorlds(ContentReport& report);
    // Checks the per-age tables against the highest age the shop and the layouts reach.
    void ValidateAges(ContentReport& report) const;
    static void ValidateLayers(const std::vector<PhysicsLayer>& layers, ContentReport& report);
    // Reads a layout's "track" into a TrackPath on the layout's root.
    void LoadTrack(const nlohmann::json& json, SceneObject& layout, const std::string& file,
                   ContentReport& report);

    Engine& engine;
    std::filesystem::path root;
    GameConfig config;
    AgeConfig ageConfig;
    WorldConfig worldConfig;
    std::vector<std::shared_ptr<UpgradeVariable>> upgrades;
    std::shared_ptr<RemoteVariablesSO> remotes = std::make_shared<RemoteVariablesSO>();
    std::shared_ptr<ClampVariable> platformLimits = std::make_shared<ClampVariable>();
    std::map<std::string, TemplateBuilder> builders;
    std::vector<TemplateCheck> templateChecks;
    std::map<std::string, ObjectHandle> templates;
    std::map<std::string, FieldReader> fieldReaders;
    std::map<std::string, ComponentFactory> factories;
    std::map<std::string, ObjectHandle> layoutsById;
    std::map<std::string, ExpectedOutcome> expectations;
    struct LoadedModel {
        std::shared_ptr<const Model> model;
        std::string problem;
    };
    std::map<std::string, LoadedModel> models;
    std::vector<ObjectHandle> levels;
    ObjectHandle tutorial;
};

template <>
struct EnumNames<UpgradeVariable::BaseColor> {
    static constexpr std::pair<const char*, UpgradeVariable::BaseColor> values[] = {
        {"Green", UpgradeVariable::BaseColor::Green}, {"Purple", UpgradeVariable::BaseColor::Purple},
        {"Red", UpgradeVariable::BaseColor::Red},     {"Yellow", UpgradeVariable::BaseColor::Yellow},
        {"Blue", UpgradeVariable::BaseColor::Blue},   {"Orange", UpgradeVariable::BaseColor::Orange},
    };
};

}  // namespace epoch
