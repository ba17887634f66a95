/*
 * Registers the gate components with the content library and checks that gate groups in the
 * template files hold only gates. The check works on raw JSON: CheckGateGroups reads each file,
 * CheckNode walks its tree of children, and IsGroup and HasGateComponent classify a node by the
 * component types written in it. A child that copies a template is judged by the library's object
 * instead, so the templates have to be in the library before the check runs.
 */
#include "content/templates/GateTemplates.h"

#include <cmath>
#include <vector>

#include "content/ContentLibrary.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "track/DoubleGateManager.h"
#include "track/GateController.h"
#include "track/LayerGateBulletController.h"
#include "track/NormalGateController.h"

namespace epoch {

namespace {

// A component entry's "type" when it is a text; anything else (reported by the loader) is no type.
std::string TypeOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::string();
    const auto type = entry.find("type");
    return type != entry.end() && type->is_string() ? type->get<std::string>() : std::string();
}

// A text "template" settles the answer alone: the node's own components are then not looked at,
// and a copy whose template the library does not return counts as no gate.
bool HasGateComponent(const nlohmann::json& node, const ContentLibrary& library) {
    if (const auto copy = node.find("template"); copy != node.end() && copy->is_string()) {
        const SceneObject* source = library.Template(copy->get<std::string>());
        return source && source->GetComponent<GateController>();
    }
    const auto components = node.find("components");
    if (components == node.end() || !components->is_array()) return false;
    for (const auto& entry : *components) {
        const std::string type = TypeOf(entry);
        // Types are matched by name here, so a further gate component needs its name added as well
        // as its registration below, or groups holding it get reported.
        if (type == "NormalGateController" || type == "LayerGateController") return true;
    }
    return false;
}

bool IsGroup(const nlohmann::json& node) {
    const auto components = node.find("components");
    if (components == node.end() || !components->is_array()) return false;
    for (const auto& entry : *components)
        if (TypeOf(entry) == "DoubleGateManager") return true;
    return false;
}

void CheckNode(const nlohmann::json& node, const std::string& path, const std::string& file,
               const ContentLibrary& library, ContentReport& report) {
    const auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    const bool group = IsGroup(node);
    // The root's path is empty, so its second child becomes "children[1]" and that child's first
    // child "children[1].children[0]".
    const std::string at = path.empty() ? "" : path + ".";
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto& child = (*children)[i];
        if (!child.is_object()) continue;
        const std::string childPath = at + "children[" + std::to_string(i) + "]";
        if (group && !HasGateComponent(child, library))
            report.Add(file, childPath, "a child of a gate group must be a gate");
        // Recurses into gates and non-gates alike, since a group may sit at any depth; each level
        // works out anew whether its node is a group.
        CheckNode(child, childPath, file, library, report);
    }
}

}  // namespace

void CheckGateGroups(const ContentLibrary& library, const std::filesystem::path& contentRoot,
                     ContentReport& report) {
    // With the error code, a templates folder that can't be opened yields an empty loop instead of
    // an exception, and nothing is reported.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(contentRoot / "templates", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string file = "templates/" + entry.path().filename().string();
        nlohmann::json json;
        ContentReport unread;  // broken files are the loader's to report
        if (!ContentReader::ReadFile(entry.path(), file, json, unread) || !json.is_object()) continue;
        CheckNode(json, "", file, library, report);
    }
}

void RegisterGateTemplates(ContentLibrary& library) {
    library.RegisterComponent<NormalGateController>();
    // A layer gate needs steps to break: the slider and the pieces per hit divide by them.
    library.RegisterComponent<LayerGateController>([](Component& component, const nlohmann::json& source,
                                                      ContentReport& report, const std::string& file,
                                                      const std::string& path) {
        auto& gate = static_cast<LayerGateController&>(component);
        // The fields must be read before the test below, which looks at the component's value
        // rather than the JSON.
        ContentReader::Read(source, gate, report, file, path);
        if (!(gate.layerStepCount > 0))
            report.Add(file, path + ".layerStepCount", "must be above 0 on a layer gate");
    });
    library.RegisterComponent<DoubleGateManager>();
    library.RegisterComponent<LayerGateBulletController>();
}

}  // namespace epoch
