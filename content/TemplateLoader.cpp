/*
 * Turns the JSON files in the content root's templates folder into template objects in a world and
 * hands each one to the library. ReadAll first fills a table of source texts by template name;
 * Build then makes a template from its text, walking the node tree through ReadNode and
 * ReadChildren. A child that copies another template calls Build again from inside that walk, so
 * templates are made in order of need, and a set of names under construction stops a template from
 * containing itself. Problems go into the ContentReport passed along, and reading carries on with
 * whatever can still be used.
 */
#include "content/TemplateLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "content/ContentLibrary.h"
#include "content/Model.h"
#include "content/ModelBatch.h"
#include "platform/base/SafeJson.h"
#include "platform/math/Quat.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

// The texts that stand for the built-in shapes. MeshKind::Custom, the kind MergeStillMeshes looks
// for, has no entry here.
template <>
struct EnumNames<MeshKind> {
    static constexpr std::pair<const char*, MeshKind> values[] = {
        {"Box", MeshKind::Box},         {"Cylinder", MeshKind::Cylinder}, {"Sphere", MeshKind::Sphere},
        {"Capsule", MeshKind::Capsule}, {"Plane", MeshKind::Plane},       {"Quad", MeshKind::Quad},
    };
};

namespace {

// The keys of an object node that are plain fields.
struct NodeDesc {
    // The initial values stand for keys a node leaves out. ReadModelNode and ReadCopy overwrite
    // them first with the state of an existing object, so there a missing key means "as it was".
    std::string name;
    std::string tag;
    int layer = 0;
    Vec3 position;
    Vec3 rotation;
    Vec3 scale = Vec3::One();
    bool active = true;

    template <class V>
    void VisitFields(V& v) {
        v.Field("name", name);
        v.Field("tag", tag);
        v.Field("layer", layer);
        v.Field("position", position);
        v.Field("rotation", rotation);
        v.Field("scale", scale);
        v.Field("active", active);
    }
};

// "mesh": a built-in shape with a flat look, or the mesh of one node of a model file
// drawn by the object itself (with the model's material and resting weights).
struct MeshDesc {
    // The three look fields also fill in for each other: when a mesh names just one of them, the
    // others take these values, not those of the model's material.
    MeshKind primitive = MeshKind::Box;
    Color color = Color::White();
    Color emission = Color::Black();
    bool transparent = false;
    std::string model;
    std::string node;

    template <class V>
    void VisitFields(V& v) {
        v.Field("model", model);
        v.Field("node", node);
        v.Field("primitive", primitive);
        v.Field("color", color);
        v.Field("emission", emission);
        v.Field("transparent", transparent);
    }
};

std::string ColorKey(const Color& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f,%.4f", static_cast<double>(c.r),
                  static_cast<double>(c.g), static_cast<double>(c.b), static_cast<double>(c.a));
    return text;
}

// Reports a value that is not an object at the given path and returns false, so the caller can
// skip that entry and go on with the next.
bool IsObject(const nlohmann::json& j, const std::string& file, const std::string& path,
              ContentReport& report) {
    if (j.is_object()) return true;
    report.Add(file, path, "expected an object");
    return false;
}

}  // namespace

TemplateLoader::TemplateLoader(ContentLibrary& owner, World& targetWorld, std::filesystem::path contentRoot)
    : library(owner), world(targetWorld), root(std::move(contentRoot)) {}

// Builds each template that was read. One already built as part of another is returned at once by
// Build, and Build changes entries of the table but adds or removes none, so looping over it here
// stays valid.
void TemplateLoader::LoadAll(ContentReport& report) {
    ReadAll(report);
    for (const auto& [name, source] : sources) Build(name, report);
}

// Fills the table of sources without making any object. All names have to be known before the
// first Build, because a template may copy one whose file sorts after its own.
void TemplateLoader::ReadAll(ContentReport& report) {
    std::vector<std::filesystem::path> files;
    // With an error code, a folder that can't be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root / "templates", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // A directory is listed in no fixed order. Sorting makes the outcome the same on each run:
    // when a.json and b.json carry the same name, a.json keeps it and b.json is reported.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string file = "templates/" + path.filename().string();
        Source source{file, {}};
        if (!ContentReader::ReadText(path, file, source.text, report)) continue;
        // A well-formed file with one plain name is known by that name without building its
        // document; anything else is parsed now, so its problems are reported as they were.
        std::string templateName;
        // The quick look for the name failed or gave an empty text, so the whole document is
        // parsed. The parsed form is dropped afterwards; Build parses the text again when the
        // template is made.
        if (!SafeJson::TopLevelText(source.text, "name", templateName) || templateName.empty()) {
            nlohmann::json json;
            if (!ContentReader::ParseText(source.text, file, json, report)) continue;
            if (!IsObject(json, file, "", report)) continue;
            const auto name = json.find("name");
            if (name == json.end() || !name->is_string() || name->get<std::string>().empty()) {
                report.Add(file, "name", "missing: the template's name is required");
                continue;
            }
            templateName = name->get<std::string>();
        }
        // A name is taken if an earlier file in this pass has it or if the library already holds a
        // template built under it.
        if (sources.count(templateName) || library.BuiltTemplate(templateName)) {
            report.Add(file, "name", "duplicate template \"" + templateName + "\"");
            continue;
        }
        sources[templateName] = std::move(source);
    }
}

// Returns the library's template when there is one, otherwise makes it from its source text. The
// result is nullptr for a name with no source, for one still under construction and for a source
// already used up.
SceneObject* TemplateLoader::Build(const std::string& name, ContentReport& report) {
    if (SceneObject* built = library.BuiltTemplate(name)) return built;
    auto found = sources.find(name);
    if (found == sources.end() || found->second.built || building.count(name)) return nullptr;
    // Marked before ReadNode, which can come back here through ReadCopy while this template is
    // half made.
    building.insert(name);
    const Source& source = found->second;
    // The text was checked when it was read; a parse that fails now is reported all the same.
    nlohmann::json json;
    ContentReader::ParseText(source.text, source.file, json, report);
    SceneObject* object = world.CreateTemplate(name);
    ReadNode(json, *object, source.file, "", report);
    // From here the library takes over as the record of the template, so the name no longer needs
    // to count as under construction.
    building.erase(name);
    library.AddTemplate(name, *object);
    library.CheckTemplate(*object, source.file, report);
    // The template holds what was read; a game keeps its templates' files read until
    // each is built, and no longer.
    found->second.text = std::string();
    // Keeps the emptied text from being parsed if this name is asked for again and the library
    // doesn't answer for it.
    found->second.built = true;
    return object;
}

// Applies one JSON node to an object that already exists. The order matters: the model is placed
// before the children are read, since a child with "node" looks up an object the model brought in,
// and merging waits until the children are there.
void TemplateLoader::ReadNode(const nlohmann::json& node, SceneObject& object, const std::string& file,
                              const std::string& path, ContentReport& report) {
    NodeDesc desc;
    // Starting from the object's present name means that a node without "name" keeps it.
    desc.name = object.Name();
    ContentReader reader(node, report, file, path);
    // These keys are read further down, outside the field visitor; allowing them keeps
    // ReportUnknownKeys from listing them.
    reader.Allow("mesh");
    reader.Allow("model");
    reader.Allow("components");
    reader.Allow("children");
    bool merge = false;
    reader.Field("merge", merge);
    desc.VisitFields(reader);
    reader.ReportUnknownKeys();
    // The prefix for paths in reports: empty at the root, giving "mesh", and "children[0]." one
    // level down, giving "children[0].mesh".
    const std::string at = path.empty() ? "" : path + ".";
    if (!desc.name.empty()) object.SetName(desc.name);
    object.SetTag(desc.tag);
    object.SetLayer(desc.layer);
    object.GetTransform().SetLocal(desc.position, Quat::Euler(desc.rotation), desc.scale);
    if (const auto mesh = node.find("mesh"); mesh != node.end())
        ReadMesh(*mesh, object, file, at + "mesh", report);
    if (const auto model = node.find("model"); model != node.end())
        ReadModel(*model, object, file, at + "model", report);
    if (const auto list = node.find("components"); list != node.end())
        ReadComponents(*list, object, file, at + "components", report);
    ReadChildren(node, object, file, at, report);
    // Runs after ReadChildren because it walks the finished children, whose transforms, renderers
    // and active flags are set by then.
    if (merge) MergeStillMeshes(object);
    // The active flag last, so the children are complete before anything could run.
    object.SetActive(desc.active);
}

// Replaces the renderers of plain pieces below an object with one renderer on the object itself.
// The pieces stay in the tree with their other components; only their renderers are switched off.
// The object's own mesh is not gathered.
void TemplateLoader::MergeStillMeshes(SceneObject& top) {
    // A run nothing draws (headless) turns the pieces' renderers off and gives the top its
    // renderer as ever, but bakes no geometry that no one would see.
    const bool unseen = RenderWorld::Of(world.GetEngine()).Unseen();
    // Counts in headless runs too, where the batch stays empty, so both kinds of run agree on
    // whether the top gets a renderer.
    std::size_t mergedVertices = 0;
    ModelBatch batch;
    // A std::function rather than a plain lambda, because it has to call itself for the levels
    // below.
    const std::function<void(SceneObject&, const Mat4&)> gather = [&](SceneObject& at,
                                                                      const Mat4& placement) {
        for (int i = 0; i < at.ChildCount(); ++i) {
            // Skipping a child that is not active skips everything below it as well.
            SceneObject* child = at.Child(i);
            // Hidden parts (a readied bullet) are shown and hidden on their own.
            if (!child || !child->ActiveSelf()) continue;
            const Transform& t = child->GetTransform();
            // Placements add up from the top, whose own transform is left out. With no rotation
            // and scale one, a child at x = 3 holding a child at x = 2 puts the inner one at x =
            // 5. Without drawing nobody uses the result, so the product is saved.
            const Mat4 childPlacement =
                unseen ? placement
                       : placement * Mat4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
            if (MeshRenderer* renderer = child->GetComponent<MeshRenderer>()) {
                const Mesh* mesh = renderer->GetMesh().get();
                const Material* material = renderer->DrawnMaterial();
                // The batch is handed a mesh, a colour and a placement but no weights, so a piece
                // with a blend shape in use must keep its own renderer.
                bool weighted = false;
                for (float weight : renderer->BlendShapeWeights()) weighted = weighted || weight != 0;
                // The merged mesh is drawn with a single opaque white material without emission. A
                // piece qualifies only if its colour is all that its look needs; one that blends,
                // glows or has a texture is left as it is.
                if (renderer->Enabled() && mesh && mesh->Kind() == MeshKind::Custom && material &&
                    material->renderMode == RenderMode::Opaque && material->emission == Color::Black() &&
                    !material->renderTexture && !weighted) {
                    if (!unseen) batch.AddMesh(*mesh, material->color, childPlacement);
                    mergedVertices += mesh->Positions().size();
                    // Otherwise the piece would be drawn twice, once by itself and once in the
                    // merged mesh.
                    renderer->SetEnabled(false);
                }
            }
            // Goes on below a piece even if it was not merged itself, since its children may
            // qualify.
            gather(*child, childPlacement);
        }
    };
    gather(top, Mat4::Identity());
    // With nothing merged, the top gets no renderer at all.
    if (mergedVertices == 0) return;
    Material look;
    // White, because each piece's own colour went into the batch along with its mesh.
    look.color = Color::White();
    top.AddComponent<MeshRenderer>(unseen ? nullptr : batch.Build(), SharedMaterial(look));
}

// Reads each entry of "children" as a copy of a template, a change to a model's node or a new
// object. A bad entry is reported and skipped, and its neighbours are still read. The prefix
// passed in is either empty or ends in a dot.
void TemplateLoader::ReadChildren(const nlohmann::json& node, SceneObject& object, const std::string& file,
                                  const std::string& at, ContentReport& report) {
    if (const auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            report.Add(file, at + "children", "wrong type: expected a list of objects");
        } else {
            for (std::size_t i = 0; i < children->size(); ++i) {
                const std::string childPath = at + "children[" + std::to_string(i) + "]";
                const auto& child = (*children)[i];
                if (!IsObject(child, file, childPath, report)) continue;
                // Tested first, so an entry with both "template" and "node" is read as a copy, and
                // its "node" is then an unknown key there.
                if (child.contains("template")) {
                    ReadCopy(child, object, file, childPath, report);
                    continue;
                }
                if (child.contains("node")) {
                    ReadModelNode(child, object, file, childPath, report);
                    continue;
                }
                // A "name" that is not a text is reported by the node's own reader; the object starts
                // unnamed.
                const auto named = child.find("name");
                SceneObject* made = world.CreateObject(
                    named != child.end() && named->is_string() ? named->get<std::string>() : std::string(),
                    &object);
                ReadNode(child, *made, file, childPath, report);
                // Checked after ReadNode, which is what gives the object its name. The unnamed
                // object stays in the tree.
                if (made->Name().empty()) report.Add(file, childPath + ".name", "missing: required");
            }
        }
    }
}

// Places a model file's nodes on the object. If loading fails, the object is left without them,
// and children that refer to those nodes are then reported one by one.
void TemplateLoader::ReadModel(const nlohmann::json& model, SceneObject& object, const std::string& file,
                               const std::string& path, ContentReport& report) {
    if (!model.is_string()) {
        report.Add(file, path, "wrong type: expected the path of a model file");
        return;
    }
    std::string problem;
    const std::shared_ptr<const Model> loaded = library.LoadModel(model.get<std::string>(), problem);
    if (!loaded) {
        report.Add(file, path, model.get<std::string>() + " " + problem);
        return;
    }
    loaded->Instantiate(object);
}

// Changes an object that is already in the tree, usually one placed by the parent's "model",
// instead of making a new one. Keys the entry leaves out keep the values found on that object.
void TemplateLoader::ReadModelNode(const nlohmann::json& node, SceneObject& parent, const std::string& file,
                                   const std::string& path, ContentReport& report) {
    const auto& name = node["node"];
    if (!name.is_string()) {
        report.Add(file, path + ".node", "wrong type: expected the path of a model node");
        return;
    }
    // The node is found by its path of names below the object the model was loaded on.
    SceneObject* target = &parent;
    // A view into the text held by the JSON node, which outlives the walk, so no part of the path
    // is copied.
    std::string_view rest = name.get_ref<const std::string&>();
    // Each round takes one name and goes down one level. "Arm/Hand" finds "Arm" below the parent,
    // leaves "Hand", finds that below "Arm" and stops with nothing left. The walk also ends as
    // soon as a name is not found.
    while (target && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        target = target->FindChild(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    // An empty path never leaves the parent, and it must not be taken as a way to edit the parent
    // itself.
    if (!target || target == &parent) {
        report.Add(file, path + ".node", "the model has no node \"" + name.get<std::string>() + "\"");
        return;
    }
    // Filled from the object before reading, so fields the entry doesn't name are written back
    // unchanged.
    NodeDesc desc;
    desc.name = target->Name();
    desc.tag = target->Tag();
    desc.layer = target->Layer();
    desc.position = target->GetTransform().LocalPosition();
    desc.rotation = target->GetTransform().LocalEulerAngles();
    desc.scale = target->GetTransform().LocalScale();
    desc.active = target->ActiveSelf();
    ContentReader reader(node, report, file, path);
    reader.Allow("node");
    reader.Allow("mesh");
    reader.Allow("components");
    reader.Allow("children");
    desc.VisitFields(reader);
    reader.ReportUnknownKeys();
    target->SetName(desc.name);
    target->SetTag(desc.tag);
    target->SetLayer(desc.layer);
    Transform& transform = target->GetTransform();
    // A rotation that is not named keeps its stored quaternion rather than a round trip through
    // Euler angles, which could alter it slightly.
    transform.SetLocal(node.contains("position") ? desc.position : transform.LocalPosition(),
                       node.contains("rotation") ? Quat::Euler(desc.rotation) : transform.LocalRotation(),
                       node.contains("scale") ? desc.scale : transform.LocalScale());
    if (const auto mesh = node.find("mesh"); mesh != node.end())
        ReadMesh(*mesh, *target, file, path + ".mesh", report);
    if (const auto list = node.find("components"); list != node.end())
        ReadComponents(*list, *target, file, path + ".components", report);
    ReadChildren(node, *target, file, path + ".", report);
    // Set last, as in ReadNode, once the components and children are in place.
    target->SetActive(desc.active);
}

// Places a copy of another template below the parent and applies the entry's own keys to it. A
// copy takes plain fields and component overrides but no mesh, components or children of its own.
void TemplateLoader::ReadCopy(const nlohmann::json& node, SceneObject& parent, const std::string& file,
                              const std::string& path, ContentReport& report) {
    const auto& name = node["template"];
    if (!name.is_string()) {
        report.Add(file, path + ".template", "wrong type: expected a template name");
        return;
    }
    const std::string templateName = name.get<std::string>();
    // Asked before Build, which returns nullptr both here and for an unknown name, so the two
    // cases get different messages. If A holds B and B holds A, building A starts B, and the entry
    // for A in B's file is the one reported.
    if (building.count(templateName)) {
        report.Add(file, path + ".template", "template \"" + templateName + "\" contains itself");
        return;
    }
    // Makes the other template now if its turn has not come yet, so the order of the files doesn't
    // matter.
    SceneObject* source = Build(templateName, report);
    if (!source) {
        report.Add(file, path + ".template", "unknown template \"" + templateName + "\"");
        return;
    }
    SceneObject* copy = world.Instantiate(*source, &parent);
    // Filled from the fresh copy, so a key the entry leaves out keeps what the template set.
    NodeDesc desc;
    desc.name = copy->Name();
    desc.tag = copy->Tag();
    desc.layer = copy->Layer();
    desc.position = copy->GetTransform().LocalPosition();
    desc.rotation = copy->GetTransform().LocalEulerAngles();
    desc.scale = copy->GetTransform().LocalScale();
    desc.active = copy->ActiveSelf();
    ContentReader reader(node, report, file, path);
    reader.Allow("template");
    reader.Allow("fields");
    desc.VisitFields(reader);
    reader.ReportUnknownKeys();
    copy->SetName(desc.name);
    copy->SetTag(desc.tag);
    copy->SetLayer(desc.layer);
    // Only the placement keys the child names replace the template's own.
    Transform& transform = copy->GetTransform();
    transform.SetLocal(node.contains("position") ? desc.position : transform.LocalPosition(),
                       node.contains("rotation") ? Quat::Euler(desc.rotation) : transform.LocalRotation(),
                       node.contains("scale") ? desc.scale : transform.LocalScale());
    if (const auto fields = node.find("fields"); fields != node.end())
        ReadFieldOverrides(*fields, *copy, "template \"" + templateName + "\"", file, path + ".fields",
                           report);
    copy->SetActive(desc.active);
}

// Gives the object a MeshRenderer, either for one mesh of a model file or for a built-in shape.
// When a model is named, "primitive" has no effect.
void TemplateLoader::ReadMesh(const nlohmann::json& mesh, SceneObject& object, const std::string& file,
                              const std::string& path, ContentReport& report) {
    MeshDesc desc;
    // The count from before the read shows whether this read added a problem. A value that is not
    // an object ends here; an object with a faulty field still goes on to get its mesh.
    const std::size_t before = report.Problems().size();
    ContentReader::Read(mesh, desc, report, file, path);
    if (report.Problems().size() != before && !mesh.is_object()) return;
    if (!desc.model.empty()) {
        std::string problem;
        const std::shared_ptr<const Model> loaded = library.LoadModel(desc.model, problem);
        if (!loaded) {
            report.Add(file, path + ".model", desc.model + " " + problem);
            return;
        }
        // Without a node name the first node that has a mesh is taken: if the nodes' mesh numbers
        // are -1, 0 and 1, the index becomes 1. It stays -1 when no node has one.
        int index = desc.node.empty() ? -1 : loaded->FindNode(desc.node);
        if (desc.node.empty())
            for (std::size_t i = 0; i < loaded->nodes.size() && index < 0; ++i)
                if (loaded->nodes[i].mesh >= 0) index = static_cast<int>(i);
        const Model::Node* found = index >= 0 ? &loaded->nodes[static_cast<std::size_t>(index)] : nullptr;
        // Checks the mesh number against both ends of the list before it is used as an index
        // below.
        if (!found || found->mesh < 0 || found->mesh >= static_cast<int>(loaded->meshes.size())) {
            report.Add(file, path + ".node", "the model has no mesh at \"" + desc.node + "\"");
            return;
        }
        const Model::Part& part = loaded->meshes[static_cast<std::size_t>(found->mesh)];
        // A colour of the template's own replaces the model's material.
        std::shared_ptr<const Material> material = part.material;
        // Any one of the three keys replaces the whole material. A mesh that names just "color"
        // becomes opaque and without emission, even if the model's material blends or glows.
        if (mesh.contains("color") || mesh.contains("emission") || mesh.contains("transparent")) {
            Material look;
            look.color = desc.color;
            look.emission = desc.emission;
            look.renderMode = desc.transparent ? RenderMode::Transparent : RenderMode::Opaque;
            material = SharedMaterial(look);
        }
        auto* renderer = object.AddComponent<MeshRenderer>(part.mesh, material);
        // The smaller of the two counts, so neither list is overrun: with three blend shapes and
        // two weights, the first two are set and the third is left alone.
        const int weights = std::min(renderer->BlendShapeCount(), static_cast<int>(found->weights.size()));
        for (int i = 0; i < weights; ++i)
            renderer->SetBlendShapeWeight(i, found->weights[static_cast<std::size_t>(i)]);
        return;
    }
    Material look;
    look.color = desc.color;
    look.emission = desc.emission;
    look.renderMode = desc.transparent ? RenderMode::Transparent : RenderMode::Opaque;
    object.AddComponent<MeshRenderer>(Mesh::Primitive(desc.primitive), SharedMaterial(look));
}

// Adds the listed components in order. A faulty entry is skipped on its own, and a component whose
// fields can't be read stays on the object.
void TemplateLoader::ReadComponents(const nlohmann::json& list, SceneObject& object, const std::string& file,
                                    const std::string& path, ContentReport& report) {
    if (!list.is_array()) {
        report.Add(file, path, "wrong type: expected a list of components");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "]";
        const auto& entry = list[i];
        if (!IsObject(entry, file, at, report)) continue;
        // Extra keys are reported but don't stop the entry from being read.
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "type" && it.key() != "fields")
                report.Add(file, at + "." + it.key(), "unknown field");
        const auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            report.Add(file, at + ".type", "missing: a component type name is required");
            continue;
        }
        Component* component = library.AddComponent(object, type->get<std::string>());
        if (!component) {
            report.Add(file, at + ".type", "unknown component type \"" + type->get<std::string>() + "\"");
            continue;
        }
        const auto fields = entry.find("fields");
        // A component without "fields" keeps the values it was created with.
        if (fields == entry.end()) continue;
        if (!library.ReadFields(*component, *fields, report, file, at + ".fields"))
            report.Add(file, at + ".fields",
                       type->get<std::string>() + " has no fields that content may set");
    }
}

// Sets fields on components the copy already has, keyed by type name; it adds none. Only the
// copy's top object is searched, not its children.
void TemplateLoader::ReadFieldOverrides(const nlohmann::json& fields, SceneObject& object,
                                        const std::string& what, const std::string& file,
                                        const std::string& path, ContentReport& report) {
    if (!fields.is_object()) {
        report.Add(file, path, "expected an object of component types");
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string at = path + "." + it.key();
        Component* target = nullptr;
        // The search runs to the end, so with several components of one type the last one gets the
        // fields.
        for (const auto& component : object.Components())
            if (component->TypeName() == it.key()) target = component.get();
        if (!target)
            report.Add(file, at, what + " has no " + it.key());
        else if (!library.ReadFields(*target, it.value(), report, file, at))
            report.Add(file, at, it.key() + " has no fields that content may set");
    }
}

// Returns one material for equal looks, so many objects can share it. A first table is keyed by
// exact bits and avoids formatting text on repeated looks; a second, keyed by rounded text,
// decides which looks count as equal. Only colour, emission and render mode are in the keys, so a
// caller that sets another field of the look could be given a material without it.
std::shared_ptr<const Material> TemplateLoader::SharedMaterial(const Material& look) {
    LookBits bits;
    const float numbers[] = {look.color.r,    look.color.g,    look.color.b,    look.color.a,
                             look.emission.r, look.emission.g, look.emission.b, look.emission.a};
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    // Fills words 0 to 7 with the floats' bit patterns; the render mode follows in word 8.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        std::memcpy(&bits.words[i], &numbers[i], sizeof(float));
    bits.words[8] = static_cast<std::uint32_t>(look.renderMode);
    // On a miss this makes an empty entry and keeps a reference to it, which is filled in at the
    // end.
    std::shared_ptr<const Material>& known = materialsByBits[bits];
    if (known) return known;
    const std::string key = ColorKey(look.color) + "|" + ColorKey(look.emission) + "|" +
                            std::to_string(static_cast<int>(look.renderMode));
    // Looks with different bits can meet here: alphas 0.5 and 0.50001 both read "0.5000", so the
    // second is given the material made for the first.
    auto& slot = materials[key];
    if (!slot) {
        auto material = std::make_shared<Material>(look);
        material->name = "Template " + key;
        slot = std::move(material);
    }
    // Remembers the answer under these exact bits, so the next call with the same look returns
    // early.
    known = slot;
    return slot;
}

}  // namespace epoch
