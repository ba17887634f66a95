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
#include "content/SceneryBatch.h"
#include "content/WorldConfig.h"
#include "core/LevelLayouts.h"
#include "core/UpgradeVariable.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

class Component;
class Model;
class TemplateLoader;
class Engine;
class SceneObject;
class World;

// The game's authored content for one engine: the configuration assets, the
// templates built by code, and the level layouts built from content/levels/*.json.
// Loading reports every problem with its file and JSON path; play goes on with
// whatever loaded. A game builds its layouts on demand (Building::OnDemand): a level
// layout is a deep copy of its templates, so only the levels played are built, each
// the first time it is asked for, and its problems are logged then; `validate` and
// the tools build everything at once and report it all.
class ContentLibrary : public LevelLayouts {
public:
    using TemplateBuilder = std::function<SceneObject*(World&)>;
    using FieldReader = std::function<void(Component&, const nlohmann::json&, ContentReport&,
                                           const std::string& file, const std::string& path)>;
    using ComponentFactory = std::function<Component*(SceneObject&)>;

    explicit ContentLibrary(Engine& engine);
    ~ContentLibrary() override;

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

    enum class Building {
        Everything,  // every file under levels/ is built and checked while loading
        OnDemand,    // a template or layout is built when first asked for (Template, Level, Tutorial, Levels)
    };
    // Loads config/*.json, templates/*.json and levels/*.json under root. Returns false when any problem was
    // found. On demand, the problems of a template or layout are logged when it is
    // built, and the age tables are checked against what is built so far.
    bool Load(const std::filesystem::path& root, ContentReport& report,
              Building building = Building::Everything);

    const std::filesystem::path& Root() const { return root; }
    const GameConfig& Config() const { return config; }
    const AgeConfig& Ages() const { return ageConfig; }
    // How each age dresses the track (config/worlds.json; empty without the file).
    const WorldConfig& Worlds() const { return worldConfig; }
    // The props of each age's world as they stand beside the road, one plan an age: laid
    // out by the first Level Base built after the worlds were read and shared by every
    // later one (the plan keeps the merged mesh once a window has shown it).
    std::vector<std::shared_ptr<SceneryBatch::Plan>>& PropPlans() { return propPlans; }
    const std::vector<std::shared_ptr<UpgradeVariable>>& Upgrades() const { return upgrades; }
    // The definition with that UpgradeName, or none.
    std::shared_ptr<UpgradeVariable> Upgrade(const std::string& name) const;
    std::shared_ptr<RemoteVariablesSO> Remotes() const { return remotes; }
    std::shared_ptr<ClampVariable> PlatformLimits() const { return platformLimits; }
    // The template of that name; on demand, a template file's is built the first time
    // it is asked for (its problems logged then). nullptr for an unknown name.
    SceneObject* Template(const std::string& name) const;
    // The template of that name when it is built already, else nullptr.
    SceneObject* BuiltTemplate(const std::string& name) const;
    // The configured levels whose file exists, in play order.
    std::size_t LevelCount() const override { return playOrder.size(); }
    // The layout of a play index, built on first use (its problems logged); empty when
    // the index is outside the play order or the file is broken.
    ObjectHandle Level(std::size_t index) override;
    // The tutorial's layout, built on first use; empty when none is configured or it is broken.
    ObjectHandle Tutorial() override;
    // Every layout of the play order that builds, in order; those not built yet are built now.
    const std::vector<ObjectHandle>& Levels();
    // Runs on every layout of the play order and the tutorial's: those built already
    // now, the others as they are built (the front-ends give each layout its road).
    void DressLayouts(std::function<void(SceneObject& layout)> dress);
    // The bot's expected outcome of each level file that names one ("expected"), by file
    // id; on demand, of the layouts built so far.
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
    // The layout of a level file, built on first use (its problems logged) and dressed.
    ObjectHandle PlayedLayout(const std::string& id);
    // Reads a layout's "track" into a TrackPath on the layout's root.
    void LoadTrack(const nlohmann::json& json, SceneObject& layout, const std::string& file,
                   ContentReport& report);

    Engine& engine;
    std::filesystem::path root;
    GameConfig config;
    AgeConfig ageConfig;
    WorldConfig worldConfig;
    std::vector<std::shared_ptr<SceneryBatch::Plan>> propPlans;
    std::vector<std::shared_ptr<UpgradeVariable>> upgrades;
    std::shared_ptr<RemoteVariablesSO> remotes = std::make_shared<RemoteVariablesSO>();
    std::shared_ptr<ClampVariable> platformLimits = std::make_shared<ClampVariable>();
    std::map<std::string, TemplateBuilder> builders;
    std::vector<TemplateCheck> templateChecks;
    std::map<std::string, ObjectHandle> templates;
    // On demand: the template files read at the start, each built when first asked for
    // (Template stays a lookup for its callers; the build only fills the cache).
    std::unique_ptr<TemplateLoader> templateFiles;
    std::map<std::string, FieldReader> fieldReaders;
    std::map<std::string, ComponentFactory> factories;
    // Every file under levels/ by id; `built` once LoadLevel has run for it.
    struct LevelFile {
        ObjectHandle layout;
        bool built = false;
    };
    std::map<std::string, LevelFile> layoutsById;
    // The ids of the configured levels that have a file, in play order, and the tutorial's.
    std::vector<std::string> playOrder;
    std::string tutorialId;
    std::function<void(SceneObject&)> dresser;
    std::map<std::string, ExpectedOutcome> expectations;
    struct LoadedModel {
        std::shared_ptr<const Model> model;
        std::string problem;
    };
    std::map<std::string, LoadedModel> models;
    std::vector<ObjectHandle> levels;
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
