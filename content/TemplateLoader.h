#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/ContentReader.h"

namespace epoch {

class ContentLibrary;
struct Material;
class SceneObject;
class World;

// Builds the templates authored as files, templates/*.json, one template a file:
//
//   { "name": "Gate", "tag": "Gate", "layer": 0, "position": [0,0,0], "rotation": [0,0,0],
//     "scale": [1,1,1], "active": true,
//     "mesh": { "primitive": "Box", "color": "#E7765AFF" },
//     "components": [ { "type": "BoxCollider", "fields": { "size": [3,2,0.3], "isTrigger": true } } ],
//     "children": [ { "name": "Label", "position": [0,1,0], "components": [ { "type": "TextLabel3D" } ] },
//                   { "template": "Coin", "position": [1,0,0], "fields": { "TrackMarker": {...} } } ] }
//
// "model": "models/coin.glb" loads a model file (see ModelLoader): its node tree
// becomes the object's first children, with the model's names and meshes, before the
// authored "children". A child with "node": "Coin/Rim" adds components, children or a
// new placement to that node of the model (its path of names below the object)
// instead of making an object; a node the model lacks is reported.
// "mesh": {"model": "models/x.glb", "node": "Band"} draws that node's mesh (the first
// mesh of the model without "node") on the object itself, with its blend shapes at
// the model's weights, and with the model's material unless a "color" is given.
// "merge": true on an object bakes the still model meshes below it (active, opaque,
// unweighted) into one mesh on the object, so a hand with its weapon draws in one
// call; the objects stay, so names and child indexes hold, with their renderers off.
// Children keep their order, so child-index conventions hold. A child naming
// "template" is a copy of that template (built first, whatever file it is in) with
// the child's own placement, name, active flag and "fields" overrides. Components
// are created in the order listed, by the types registered with the library.
// Every problem is reported with the file and JSON path; a template with problems
// still loads with what could be read, so play goes on. A game reads every file at
// the start (for the names) and builds a template when it is first asked for.
class TemplateLoader {
public:
    TemplateLoader(ContentLibrary& library, World& world, std::filesystem::path contentRoot);

    // Reads and builds every templates/*.json under the content root.
    void LoadAll(ContentReport& report);
    // Reads every templates/*.json (a broken file or a duplicate name is reported now)
    // and builds none.
    void ReadAll(ContentReport& report);
    // True when a file read by ReadAll declares the name.
    bool Declares(const std::string& name) const { return sources.count(name) != 0; }
    // Builds the named template when a file declares it; nullptr for an unknown name
    // or a template that (through its children) copies itself.
    SceneObject* Build(const std::string& name, ContentReport& report);

private:
    struct Source {
        std::string file;
        // The file's bytes as read at the start, parsed when the template is built and
        // let go then (a game learns the names from a check that builds no document).
        std::string text;
        bool built = false;
    };

    void ReadNode(const nlohmann::json& node, SceneObject& object, const std::string& file,
                  const std::string& path, ContentReport& report);
    void ReadChildren(const nlohmann::json& node, SceneObject& object, const std::string& file,
                      const std::string& at, ContentReport& report);
    // "model": "models/x.glb": the model's node tree becomes the object's first children.
    void ReadModel(const nlohmann::json& model, SceneObject& object, const std::string& file,
                   const std::string& path, ContentReport& report);
    // A child {"node": "Gate/Panel", ...} adds to a node of the object's model instead of
    // making a new object; a node the model lacks is reported.
    void ReadModelNode(const nlohmann::json& node, SceneObject& parent, const std::string& file,
                       const std::string& path, ContentReport& report);
    void ReadCopy(const nlohmann::json& node, SceneObject& parent, const std::string& file,
                  const std::string& path, ContentReport& report);
    void ReadMesh(const nlohmann::json& mesh, SceneObject& object, const std::string& file,
                  const std::string& path, ContentReport& report);
    void ReadComponents(const nlohmann::json& list, SceneObject& object, const std::string& file,
                        const std::string& path, ContentReport& report);
    // "fields": {"Type": {...}} on the components an object already has (template copies).
    void ReadFieldOverrides(const nlohmann::json& fields, SceneObject& object, const std::string& what,
                            const std::string& file, const std::string& path, ContentReport& report);
    // "merge": the still model meshes below `top` become one mesh on it.
    void MergeStillMeshes(SceneObject& top);
    // One shared material per distinct look, so copies draw in instanced batches.
    std::shared_ptr<const Material> SharedMaterial(const Material& look);

    ContentLibrary& library;
    World& world;
    std::filesystem::path root;
    std::map<std::string, Source> sources;
    std::set<std::string> building;
    std::map<std::string, std::shared_ptr<const Material>> materials;
    // The same looks by their exact numbers, so a look met again is found without
    // spelling its key (equal numbers spell equal keys).
    struct LookBits {
        std::array<std::uint32_t, 9> words{};
        bool operator<(const LookBits& other) const { return words < other.words; }
    };
    std::map<LookBits, std::shared_ptr<const Material>> materialsByBits;
};

}  // namespace epoch
