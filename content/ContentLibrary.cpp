/*
 * Reads the content folder into the engine: templates, configuration and level layouts, with the
 * problems found gathered in a ContentReport so that one bad entry does not hide the next. Load
 * runs the registered builders first, then reads the configuration, the template files and the
 * levels, because each stage looks things up in the ones before. It either builds everything at
 * once or only notes which level files exist; in the second case PlayedLayout builds a layout when
 * it is first asked for, and Template builds what that layout needs. Templates and layouts are
 * kept as handles, so a lookup can come back empty.
 */
#include "content/ContentLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/ModelLoader.h"
#include "content/TemplateLoader.h"
#include "core/Constants.h"
#include "core/LevelHolder.h"
#include "platform/base/Log.h"
#include "platform/path/Path.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/TrackPath.h"

namespace epoch {

namespace {

// The layout-level keys of a placed object, read by the library itself.
struct PlacedObject {
    // Names the placed copy and lets later entries use it as a parent or portal gate. Optional: an
    // object without one cannot be referred to.
    std::string id;
    std::string templateName;
    // The id of an object placed earlier in the file; the placement is then local to it.
    std::string parent;
    // Position, rotation and scale together replace the copy's local transform, so a placement
    // does not add to what the template root had.
    Vec3 position;
    Vec3 rotation;
    Vec3 scale = Vec3::One();
    bool active = true;

    template <class V>
    void VisitFields(V& v) {
        // The keys are those of the level file; "template" is a reserved word in C++, which is why
        // its member has another name.
        v.Field("id", id);
        v.Field("template", templateName);
        v.Field("parent", parent);
        v.Field("position", position);
        v.Field("rotation", rotation);
        v.Field("scale", scale);
        v.Field("active", active);
    }
};

// The track of a layout: the control points of the path the run follows, in the
// layout's space.
struct TrackDesc {
    // LoadTrack turns these into a Path and refuses them unless at least two are distinct.
    std::vector<Vec3> points;

    template <class V>
    void VisitFields(V& v) {
        v.Field("points", points);
    }
};

}  // namespace

ContentLibrary::ContentLibrary(Engine& owningEngine) : engine(owningEngine) {}

ContentLibrary::~ContentLibrary() = default;

// The engine's services own the library. The first call creates it and later calls find the same
// one, so every user of an engine shares its templates and layouts.
ContentLibrary& ContentLibrary::Of(Engine& engine) {
    if (ContentLibrary* library = engine.Services().Get<ContentLibrary>()) return *library;
    return engine.Services().Add(std::make_unique<ContentLibrary>(engine));
}

// Only stores the builder; Load runs it. A second registration under a name replaces the first,
// but has no effect on a template that is already built.
void ContentLibrary::RegisterTemplate(std::string name, TemplateBuilder builder) {
    builders[std::move(name)] = std::move(builder);
}

// Gives null for a type without a registered factory, which leaves the report to the caller.
Component* ContentLibrary::AddComponent(SceneObject& object, const std::string& typeName) const {
    auto found = factories.find(typeName);
    return found == factories.end() ? nullptr : found->second(object);
}

// False means only that the component's type has no field reader. Wrong values still give true and
// show up in the report.
bool ContentLibrary::ReadFields(Component& component, const nlohmann::json& source, ContentReport& report,
                                const std::string& file, const std::string& path) const {
    auto found = fieldReaders.find(std::string(component.TypeName()));
    if (found == fieldReaders.end()) return false;
    found->second(component, source, report, file, path);
    return true;
}

// The first template under a name wins. The name counts as taken even if the object behind its
// handle is gone.
bool ContentLibrary::AddTemplate(const std::string& name, SceneObject& templateRoot) {
    if (templates.count(name)) return false;
    templates[name] = ObjectHandle(&templateRoot);
    return true;
}

// Each outcome is cached under the path as written, failures included. A bad model is therefore
// tried once, and every later request for it gets the same null model and the same problem text.
std::shared_ptr<const Model> ContentLibrary::LoadModel(const std::string& relative, std::string& problem) {
    auto cached = models.find(relative);
    if (cached == models.end()) {
        LoadedModel loaded;
        const std::filesystem::path path(relative);
        // The check looks at the path's text alone, so "a/../b.glb" is refused although it would
        // end up inside. The root name is tested separately because on Windows a path such as
        // "C:b.glb" has one and still counts as relative.
        bool inside = !relative.empty() && path.is_relative() && !path.has_root_name();
        for (const auto& part : path)
            if (part == "..") inside = false;
        if (!inside)
            loaded.problem = "a model is named by a path inside the content folder";
        else if (path.extension() != ".glb")
            loaded.problem = "a model must be a .glb file";
        else
            loaded.model = ModelLoader::FromFile(root / path, loaded.problem);
        cached = models.emplace(relative, std::move(loaded)).first;
    }
    problem = cached->second.problem;
    return cached->second.model;
}

// Looks without building. Null means that the name is unknown, not built yet, or that its object
// no longer exists.
SceneObject* ContentLibrary::BuiltTemplate(const std::string& name) const {
    auto found = templates.find(name);
    return found == templates.end() ? nullptr : found->second.Get();
}

// Falls back to building from the template files, which are kept only when Load was asked not to
// build everything. This can happen long after Load returned its report, so problems go to the
// log.
SceneObject* ContentLibrary::Template(const std::string& name) const {
    if (SceneObject* built = BuiltTemplate(name)) return built;
    if (!templateFiles || !templateFiles->Declares(name)) return nullptr;
    ContentReport report;
    SceneObject* built = templateFiles->Build(name, report);
    for (const std::string& problem : report.Problems()) engine.GetLog().Error("Content: " + problem);
    return built;
}

bool ContentLibrary::Load(const std::filesystem::path& contentRoot, ContentReport& report,
                          Building building) {
    root = contentRoot;
    // The report may arrive with problems from elsewhere. Load succeeds when it adds none of its
    // own, so the count is compared and not tested for zero.
    const std::size_t before = report.Problems().size();
    if (!std::filesystem::is_directory(root)) {
        report.Add(root.string(), "", "content folder not found");
        return false;
    }
    World& world = engine.GetWorld();
    // A name that already has a template is skipped, so loading again does not build it twice. A
    // builder that returns null leaves its name free for a template file.
    for (auto& [name, builder] : builders)
        if (!templates.count(name)) {
            SceneObject* built = builder(world);
            if (built) templates[name] = ObjectHandle(built);
        }
    // The order matters: the worlds are checked against the number of ages, and the remote slots
    // below against both the game configuration and the upgrades.
    LoadConfig(report);
    LoadUpgrades(report);
    LoadAges(report);
    LoadWorlds(report);
    for (std::size_t i = 0; i < config.remoteUpgradeSlots.size(); ++i)
        if (!Upgrade(config.remoteUpgradeSlots[i]))
            report.Add("config/game.json", "remoteUpgradeSlots[" + std::to_string(i) + "]",
                       "no upgrade named \"" + config.remoteUpgradeSlots[i] + "\" in config/upgrades.json");
    if (config.remoteUpgradeSlots.size() > 4)
        report.Add("config/game.json", "remoteUpgradeSlots", "at most four slots can be tuned remotely");
    // Drops the loader of an earlier Load, so that Template cannot build from the files of a
    // previous content folder.
    templateFiles.reset();
    if (building == Building::Everything) {
        TemplateLoader(*this, engine.GetWorld(), root).LoadAll(report);
    } else {
        // The loader must outlive this call, since Template asks it to build later. In the other
        // branch a temporary is enough.
        templateFiles = std::make_unique<TemplateLoader>(*this, engine.GetWorld(), root);
        templateFiles->ReadAll(report);
    }

    // Every file under levels/ is checked; the configured ones are played in order.
    std::vector<std::string> ids;
    // With an error code, a missing levels folder gives an empty listing and no exception. It then
    // shows up through the configured levels that are not found.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root / "levels", ec))
        if (entry.path().extension() == ".json") ids.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting makes the order of building and of
    // reported problems the same on every machine.
    std::sort(ids.begin(), ids.end());
    layoutsById.clear();
    for (const std::string& id : ids) {
        // The lookup creates the entry, even when nothing is built. That is how an unread level
        // file is known to the play order and to PlayedLayout.
        LevelFile& level = layoutsById[id];
        if (building == Building::Everything) {
            level.layout = LoadLevel(id, report);
            level.built = true;
        }
    }
    // A level named twice in the configuration is played twice; both places share one layout.
    playOrder.clear();
    for (std::size_t i = 0; i < config.levels.size(); ++i) {
        auto found = layoutsById.find(config.levels[i]);
        if (found == layoutsById.end())
            report.Add("config/game.json", "levels[" + std::to_string(i) + "]",
                       "no level file \"levels/" + config.levels[i] + ".json\"");
        // Built already, a file that would not build is left out of the play order.
        else if (!found->second.built || found->second.layout)
            playOrder.push_back(config.levels[i]);
    }
    // Only the file's existence is checked here. A tutorial that would not build keeps its id, and
    // Tutorial then returns an empty handle.
    tutorialId.clear();
    if (!config.tutorialLevel.empty()) {
        if (!layoutsById.count(config.tutorialLevel))
            report.Add("config/game.json", "tutorialLevel",
                       "no level file \"levels/" + config.tutorialLevel + ".json\"");
        else
            tutorialId = config.tutorialLevel;
    }
    // Must come last, as it counts the portals of the built layouts and the numbered children of
    // the built templates.
    ValidateAges(report);
    return report.Problems().size() == before;
}

// Builds the layout on the first request and returns the same handle afterwards. The entry is
// marked built even when loading fails, so a broken file is read and logged once. A dresser set
// before the build is applied here; one set later reaches the layout through DressLayouts.
ObjectHandle ContentLibrary::PlayedLayout(const std::string& id) {
    auto found = layoutsById.find(id);
    if (found == layoutsById.end()) return {};
    LevelFile& level = found->second;
    if (!level.built) {
        ContentReport report;
        level.layout = LoadLevel(id, report);
        level.built = true;
        for (const std::string& problem : report.Problems()) engine.GetLog().Error("Content: " + problem);
        if (SceneObject* layout = level.layout.Get(); layout && dresser) dresser(*layout);
    }
    return level.layout;
}

// The index is a place in the play order, not in the sorted list of files. Past the end the handle
// is empty.
ObjectHandle ContentLibrary::Level(std::size_t index) {
    return index < playOrder.size() ? PlayedLayout(playOrder[index]) : ObjectHandle{};
}

ObjectHandle ContentLibrary::Tutorial() {
    return tutorialId.empty() ? ObjectHandle{} : PlayedLayout(tutorialId);
}

// Builds each played layout that is not built yet, then refills one shared list, so the next call
// changes what an earlier reference shows. Layouts that fail are left out, which shifts places: if
// b fails in the order a, b, c, entry 1 is c here while Level(1) is empty.
const std::vector<ObjectHandle>& ContentLibrary::Levels() {
    levels.clear();
    for (const std::string& id : playOrder)
        if (ObjectHandle layout = PlayedLayout(id)) levels.push_back(layout);
    return levels;
}

// Applies the function at once to the played layouts that exist already and keeps it for those
// PlayedLayout builds later. A second call dresses the existing ones again; an empty function ends
// the dressing of new ones.
void ContentLibrary::DressLayouts(std::function<void(SceneObject& layout)> dress) {
    dresser = std::move(dress);
    if (!dresser) return;
    std::vector<std::string> played = playOrder;
    if (!tutorialId.empty()) played.push_back(tutorialId);
    // Each layout once, however often the play order names it.
    std::sort(played.begin(), played.end());
    // std::unique removes only neighbouring duplicates, hence the sort, done on a copy so that the
    // play order itself stays as configured.
    played.erase(std::unique(played.begin(), played.end()), played.end());
    for (const std::string& id : played) {
        // The played ids were all taken from this map, so the lookup finds an entry and adds none.
        const LevelFile& level = layoutsById[id];
        if (SceneObject* layout = level.layout.Get(); layout && level.built) dresser(*layout);
    }
}

// With two upgrades of the same name, the one earlier in the file is found. Null means there is
// none.
std::shared_ptr<UpgradeVariable> ContentLibrary::Upgrade(const std::string& name) const {
    for (const auto& upgrade : upgrades)
        if (upgrade && upgrade->UpgradeName == name) return upgrade;
    return nullptr;
}

void ContentLibrary::ValidateAges(ContentReport& report) const {
    if (!std::filesystem::exists(root / "config" / "ages.json")) return;  // reported when read
    // The highest age play reaches: the highest starting age the shop sells, plus
    // one age for each portal of the layout with the most portals.
    std::int32_t highestAge = 0;
    for (const auto& upgrade : upgrades)
        if (upgrade && upgrade->UpgradeName == Constants::INITIAL_YEAR)
            highestAge = static_cast<std::int32_t>(upgrade->MaxValue);
    // Layouts that are not built have no object and are passed over, so on demand this stays 0
    // during Load and the age check is the weaker one.
    std::size_t portals = 0;
    for (const auto& [id, level] : layoutsById)
        if (SceneObject* object = level.layout.Get())
            if (const LevelHolder* holder = object->GetComponent<LevelHolder>())
                portals = std::max(portals, holder->PortalGates.size());
    // If the shop sells starting ages up to 3 and the richest layout has 2 portals, play can reach
    // age 5 and the tables must cover six ages.
    ageConfig.Validate(report, "config/ages.json", highestAge + static_cast<std::int32_t>(portals));
    // Every list kept per weapon level must reach the highest weapon level play gives.
    const std::int32_t weaponLevels = ageConfig.WeaponLevelCount();
    // Searches all descendants, not just direct children. It is a std::function because a lambda
    // held by auto cannot name itself in its own body.
    const std::function<bool(const SceneObject&, const std::string&)> hasBelow =
        [&hasBelow](const SceneObject& at, const std::string& name) {
            for (int i = 0; i < at.ChildCount(); ++i)
                if (const SceneObject* child = at.Child(i))
                    if (child->Name() == name || hasBelow(*child, name)) return true;
            return false;
        };
    // Tries the prefix with 0, 1, 2 and so on, and stops at the first gap: children "Level 0",
    // "Level 1" and "Level 3" count as 2.
    const auto countNamed = [&hasBelow](const SceneObject& top, const std::string& prefix) {
        std::int32_t count = 0;
        while (hasBelow(top, prefix + std::to_string(count))) ++count;
        return count;
    };
    // The templates that keep one child per weapon level, the prefix of those children's names,
    // and the words for them in a problem.
    const struct {
        const char* templateName;
        const char* prefix;
        const char* what;
    } lists[] = {{"Weapon", "Level ", "weapon models"},
                 {"Projectile", "Bullet ", "bullet models"},
                 {"Rack Slot", "Bullet ", "bullet models"},
                 {"Bullet Pickup", "Bullet ", "bullet models"},
                 {"Gun Previews", "Level ", "gun previews"}};
    for (const auto& list : lists) {
        // On demand, only what is built is checked: validate builds and checks all.
        const SceneObject* source = BuiltTemplate(list.templateName);
        if (!source) continue;
        const std::int32_t has = countNamed(*source, list.prefix);
        if (has < weaponLevels)
            report.Add("config/ages.json", "GunLevels",
                       "the ages reach " + std::to_string(weaponLevels) + " weapon levels, but template \"" +
                           list.templateName + "\" has " + std::to_string(has) + " " + list.what + " (\"" +
                           list.prefix + "0\" on)");
    }
}

// Checks the layer table without changing it. Problems do not stop the load: LoadConfig takes the
// configuration over either way.
void ContentLibrary::ValidateLayers(const std::vector<PhysicsLayer>& layers, ContentReport& report) {
    const std::string file = "config/game.json";
    // For a duplicated name this finds the first layer, so the check of "meets" below looks at
    // that one's list.
    auto find = [&](const std::string& name) -> const PhysicsLayer* {
        for (const PhysicsLayer& layer : layers)
            if (layer.name == name) return &layer;
        return nullptr;
    };
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const PhysicsLayer& layer = layers[i];
        const std::string at = "layers[" + std::to_string(i) + "]";
        if (layer.index < 0 || layer.index > 31) report.Add(file, at + ".index", "a layer index is 0 to 31");
        // Comparing only with earlier layers reports each clashing pair once, at the later of the
        // two.
        for (std::size_t j = 0; j < i; ++j) {
            if (layers[j].name == layer.name)
                report.Add(file, at + ".name", "duplicate layer \"" + layer.name + "\"");
            if (layers[j].index == layer.index)
                report.Add(file, at + ".index",
                           "layer index " + std::to_string(layer.index) + " named twice");
        }
        for (std::size_t k = 0; k < layer.meets.size(); ++k) {
            const PhysicsLayer* other = find(layer.meets[k]);
            const std::string where = at + ".meets[" + std::to_string(k) + "]";
            if (!other) {
                report.Add(file, where, "unknown layer \"" + layer.meets[k] + "\"");
                continue;
            }
            // Meeting must be named from both sides. A one-sided pair is reported at the layer
            // that names it; a layer that meets itself passes, since its own list holds its name.
            if (std::find(other->meets.begin(), other->meets.end(), layer.name) == other->meets.end())
                report.Add(
                    file, where,
                    "\"" + layer.name + "\" meets \"" + other->name + "\" but not the other way round");
        }
    }
}

// A file that cannot be read leaves the current configuration in place. One that can be read is
// taken over even with reported problems.
void ContentLibrary::LoadConfig(ContentReport& report) {
    nlohmann::json json;
    if (!ContentReader::ReadFile(root / "config" / "game.json", "config/game.json", json, report)) return;
    GameConfig loaded;
    ContentReader::Read(json, loaded, report, "config/game.json", "");
    ValidateLayers(loaded.layers, report);
    // The remotes and platform limits are also copied into the objects the library already points
    // to, so whoever shares those objects sees the new values.
    config = loaded;
    *remotes = config.remotes;
    *platformLimits = config.platformLimits;
}

void ContentLibrary::LoadUpgrades(ContentReport& report) {
    nlohmann::json json;
    if (!ContentReader::ReadFile(root / "config" / "upgrades.json", "config/upgrades.json", json, report))
        return;
    const std::string file = "config/upgrades.json";
    if (!json.is_object() || !json.contains("upgrades") || !json["upgrades"].is_array()) {
        report.Add(file, "upgrades", "missing: a list of upgrade definitions is required");
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "upgrades") report.Add(file, it.key(), "unknown field");
    // Cleared only once the file has proved to hold a list, so an unreadable or misshapen file
    // keeps the upgrades of an earlier load.
    upgrades.clear();
    const auto& list = json["upgrades"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto upgrade = std::make_shared<UpgradeVariable>();
        const std::string path = "upgrades[" + std::to_string(i) + "]";
        ContentReader::Read(list[i], *upgrade, report, file, path);
        if (upgrade->UpgradeName.empty()) report.Add(file, path + ".UpgradeName", "missing: required");
        // An upgrade with problems is kept too, so that its name is still found and one mistake
        // does not lead to further reports about a missing upgrade.
        upgrades.push_back(std::move(upgrade));
    }
}

// Reads into a fresh table set, so nothing of an earlier load mixes in. The sizes are checked
// later by ValidateAges, which needs the upgrades and layouts as well.
void ContentLibrary::LoadAges(ContentReport& report) {
    const std::string file = "config/ages.json";
    nlohmann::json json;
    if (!ContentReader::ReadFile(root / "config" / "ages.json", file, json, report)) return;
    AgeConfig loaded;
    ContentReader::Read(json, loaded, report, file, "");
    ageConfig = loaded;
}

// The file is optional. The old worlds are dropped before looking for it, so a folder without one,
// or with an unreadable one, ends up with no worlds.
void ContentLibrary::LoadWorlds(ContentReport& report) {
    worldConfig = {};
    propPlans.clear();
    const std::string file = "config/worlds.json";
    if (!std::filesystem::exists(root / "config" / "worlds.json")) return;
    nlohmann::json json;
    if (!ContentReader::ReadFile(root / "config" / "worlds.json", file, json, report)) return;
    WorldConfig loaded;
    ContentReader::Read(json, loaded, report, file, "");
    loaded.Validate(report, file, ageConfig.GunLevels.size());
    for (std::size_t i = 0; i < loaded.worlds.size(); ++i)
        for (std::size_t j = 0; j < loaded.worlds[i].props.size(); ++j) {
            std::string problem;
            const std::string& model = loaded.worlds[i].props[j];
            // Loading checks the model and also leaves it in the cache for later use.
            if (!LoadModel(model, problem))
                report.Add(file, "worlds[" + std::to_string(i) + "].props[" + std::to_string(j) + "]",
                           model + " " + problem);
        }
    worldConfig = std::move(loaded);
}

// Builds one layout from its file. The handle is empty only when the file cannot be read, is not
// an object or has no list of objects; other problems are reported, the faulty part is skipped,
// and the rest of the layout is still returned.
ObjectHandle ContentLibrary::LoadLevel(const std::string& id, ContentReport& report) {
    const std::string file = "levels/" + id + ".json";
    nlohmann::json json;
    if (!ContentReader::ReadFile(root / "levels" / (id + ".json"), "levels/" + id + ".json", json, report))
        return {};
    if (!json.is_object()) {
        report.Add(file, "", "expected an object");
        return {};
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "name" && it.key() != "objects" && it.key() != "portalGates" && it.key() != "track" &&
            it.key() != "expected")
            report.Add(file, it.key(), "unknown field");
    if (!json.contains("name") || !json["name"].is_string())
        report.Add(file, "name", "missing: a text is required");
    if (!json.contains("objects") || !json["objects"].is_array()) {
        report.Add(file, "objects", "missing: a list of placed objects is required");
        return {};
    }
    World& world = engine.GetWorld();
    // A "name" that is not a text was reported above; the file's id names the layout then.
    const auto named = json.find("name");
    SceneObject* layout =
        world.CreateTemplate(named != json.end() && named->is_string() ? named->get<std::string>() : id);
    auto* holder = layout->AddComponent<LevelHolder>();
    // Filled while the objects are placed, so a parent must stand before its children in the file,
    // and no object can be its own ancestor.
    std::map<std::string, ObjectHandle> placed;
    const auto& objects = json["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string path = "objects[" + std::to_string(i) + "]";
        const auto& entry = objects[i];
        if (!entry.is_object()) {
            report.Add(file, path, "expected an object");
            continue;
        }
        PlacedObject object;
        ContentReader reader(entry, report, file, path);
        // The component values are read further down, once the copy exists. Without this the key
        // would be reported as unknown.
        reader.Allow("fields");
        object.VisitFields(reader);
        reader.ReportUnknownKeys();
        if (object.templateName.empty()) {
            report.Add(file, path + ".template", "missing: required");
            continue;
        }
        SceneObject* source = Template(object.templateName);
        if (!source) {
            report.Add(file, path + ".template", "unknown template \"" + object.templateName + "\"");
            continue;
        }
        // An object whose parent is not found is reported but still placed, directly under the
        // layout.
        SceneObject* under = layout;
        if (!object.parent.empty()) {
            auto found = placed.find(object.parent);
            if (found == placed.end() || !found->second.Get())
                report.Add(file, path + ".parent",
                           "no object placed before with id \"" + object.parent + "\"");
            else
                under = found->second.Get();
        }
        SceneObject* copy = world.Instantiate(*source, under);
        if (!object.id.empty()) copy->SetName(object.id);
        copy->GetTransform().SetLocal(object.position, Quat::Euler(object.rotation), object.scale);
        copy->SetActive(object.active);
        if (entry.contains("fields")) {
            const auto& fields = entry["fields"];
            if (!fields.is_object()) {
                report.Add(file, path + ".fields", "expected an object of component types");
            } else {
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    const std::string at = path + ".fields." + it.key();
                    auto readerFor = fieldReaders.find(it.key());
                    Component* target = nullptr;
                    // The search runs to the end, so if the template has several components of
                    // this type, the last one gets the values.
                    for (const auto& component : copy->Components())
                        if (component->TypeName() == it.key()) target = component.get();
                    if (!target) {
                        report.Add(file, at, "template \"" + object.templateName + "\" has no " + it.key());
                    } else if (readerFor == fieldReaders.end()) {
                        report.Add(file, at, it.key() + " has no fields that levels may set");
                    } else {
                        readerFor->second(*target, it.value(), report, file, at);
                    }
                }
            }
        }
        // Recorded even for a duplicate: later parents and the portal gates then refer to the
        // newest object with that id.
        if (!object.id.empty()) {
            if (placed.count(object.id)) report.Add(file, path + ".id", "duplicate id \"" + object.id + "\"");
            placed[object.id] = ObjectHandle(copy);
        }
    }
    if (json.contains("portalGates")) {
        const auto& gates = json["portalGates"];
        if (!gates.is_array()) {
            report.Add(file, "portalGates", "wrong type: expected a list of object ids");
        } else {
            // The gates are looked up after all objects are placed, so they may name any of them.
            // Their order in the list becomes the order in the holder.
            for (std::size_t i = 0; i < gates.size(); ++i) {
                const std::string at = "portalGates[" + std::to_string(i) + "]";
                if (!gates[i].is_string()) {
                    report.Add(file, at, "wrong type: expected an object id");
                    continue;
                }
                auto found = placed.find(gates[i].get<std::string>());
                if (found == placed.end())
                    report.Add(file, at, "no placed object with id \"" + gates[i].get<std::string>() + "\"");
                else
                    holder->PortalGates.push_back(found->second);
            }
        }
    }
    if (json.contains("track")) LoadTrack(json["track"], *layout, file, report);
    // Erased first, so an expectation that this file no longer has, or has wrongly, does not
    // survive from an earlier load.
    expectations.erase(id);
    if (json.contains("expected")) {
        ExpectedOutcome expected;
        const std::size_t before = report.Problems().size();
        ContentReader::Read(json["expected"], expected, report, file, "expected");
        // The test for a negative number has to come first: -1 converted to std::size_t is a huge
        // value and would be reported as more gates than the layout has.
        if (expected.minPortals < 0)
            report.Add(file, "expected.minPortals", "must be 0 or more");
        else if (static_cast<std::size_t>(expected.minPortals) > holder->PortalGates.size())
            report.Add(file, "expected.minPortals",
                       std::to_string(expected.minPortals) + " is more than the layout's " +
                           std::to_string(holder->PortalGates.size()) + " portal gate" +
                           (holder->PortalGates.size() == 1 ? "" : "s"));
        // Kept only if its own block added no problem; mistakes elsewhere in the level do not
        // count against it.
        if (report.Problems().size() == before) expectations[id] = expected;
    }
    return ObjectHandle(layout);
}

// Adds a TrackPath to the layout only when the points were read without problems and form a valid
// path. In every other case the layout stays without the component and the reason is in the
// report.
void ContentLibrary::LoadTrack(const nlohmann::json& json, SceneObject& layout, const std::string& file,
                               ContentReport& report) {
    if (!json.is_object()) {
        report.Add(file, "track", "wrong type: expected an object with \"points\"");
        return;
    }
    const std::size_t before = report.Problems().size();
    TrackDesc track;
    ContentReader::Read(json, track, report, file, "track");
    // Points that were read only in part could seem too few, so this stops before a second,
    // misleading report.
    if (report.Problems().size() != before) return;
    if (!json.contains("points")) {
        report.Add(file, "track.points", "missing: a list of [x, y, z] control points is required");
        return;
    }
    // The points are moved into the path, so track must not be used after this.
    auto path = std::make_shared<const Path>(std::move(track.points));
    if (!path->IsValid()) {
        report.Add(file, "track.points", "needs at least two distinct points");
        return;
    }
    layout.AddComponent<TrackPath>()->path = std::move(path);
}

}  // namespace epoch
