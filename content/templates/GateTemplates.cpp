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

std::shared_ptr<const Mesh> RubberBandMesh() {
    constexpr int kColumns = 8;
    std::vector<Vec3> positions;
    std::vector<Vec3> flatten;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i <= kColumns; ++i) {
        const float x = static_cast<float>(i) / kColumns - 0.5f;
        const float bulge = 0.8f * std::cos(x * 3.14159265f);
        for (const float y : {-0.5f, 0.5f}) {
            positions.push_back({x, y, bulge});
            flatten.push_back({0, 0, -bulge});
        }
    }
    // Both faces, so the band shows from the front and the back.
    for (std::uint32_t i = 0; i < kColumns; ++i) {
        const std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        indices.insert(indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});
    }
    return Mesh::FromData(std::move(positions), {}, std::move(indices), {{"Stretch", std::move(flatten)}});
}

namespace {

SceneObject* Band(World& world, const char* name, Color color) {
    SceneObject* band = world.CreateTemplate(name);
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    material->renderMode = color.a < 1 ? RenderMode::Transparent : RenderMode::Opaque;
    auto* renderer = band->AddComponent<MeshRenderer>(RubberBandMesh(), std::move(material));
    renderer->SetBlendShapeWeight(0, 100);
    return band;
}

}  // namespace

namespace {

// A component entry's "type" when it is a text; anything else (reported by the loader) is no type.
std::string TypeOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::string();
    const auto type = entry.find("type");
    return type != entry.end() && type->is_string() ? type->get<std::string>() : std::string();
}

bool HasGateComponent(const nlohmann::json& node, const ContentLibrary& library) {
    if (const auto copy = node.find("template"); copy != node.end() && copy->is_string()) {
        const SceneObject* source = library.Template(copy->get<std::string>());
        return source && source->GetComponent<GateController>();
    }
    const auto components = node.find("components");
    if (components == node.end() || !components->is_array()) return false;
    for (const auto& entry : *components) {
        const std::string type = TypeOf(entry);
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
    const std::string at = path.empty() ? "" : path + ".";
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto& child = (*children)[i];
        if (!child.is_object()) continue;
        const std::string childPath = at + "children[" + std::to_string(i) + "]";
        if (group && !HasGateComponent(child, library))
            report.Add(file, childPath, "a child of a gate group must be a gate");
        CheckNode(child, childPath, file, library, report);
    }
}

}  // namespace

void CheckGateGroups(const ContentLibrary& library, const std::filesystem::path& contentRoot,
                     ContentReport& report) {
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
        ContentReader::Read(source, gate, report, file, path);
        if (!(gate.layerStepCount > 0))
            report.Add(file, path + ".layerStepCount", "must be above 0 on a layer gate");
    });
    library.RegisterComponent<DoubleGateManager>();
    library.RegisterComponent<LayerGateBulletController>();
    library.RegisterTemplate(
        "Rubber Band", [](World& world) { return Band(world, "Rubber Band", Color::FromHex(0xE86FB0FF)); });
    library.RegisterTemplate("Rubber Band Panel", [](World& world) {
        return Band(world, "Rubber Band Panel", Color::FromHex(0x46D36E80));
    });
}

}  // namespace epoch
