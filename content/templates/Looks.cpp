#include "content/templates/Looks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

namespace {

constexpr const char* kLooksName = "Track Looks";
// How far the strip runs on before the start and after the end.
constexpr float kLeadIn = 12.0f;
constexpr float kRunOut = 30.0f;
constexpr float kDashSpacing = 6.0f;
constexpr float kSceneryStep = 11.0f;

std::shared_ptr<const Material> Flat(const char* name, Color color) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    return material;
}

struct Materials {
    std::shared_ptr<const Material> terrain = Flat("Terrain", LooksPalette::Terrain);
    std::shared_ptr<const Material> track = Flat("Track", LooksPalette::Track);
    std::shared_ptr<const Material> edge = Flat("Track Edge", LooksPalette::Edge);
    std::shared_ptr<const Material> stripe = Flat("Lane Dash", LooksPalette::Stripe);
    std::shared_ptr<const Material> line = Flat("Line", LooksPalette::Line);
    std::shared_ptr<const Material> trunk = Flat("Trunk", LooksPalette::Trunk);
    std::shared_ptr<const Material> foliage = Flat("Foliage", LooksPalette::Foliage);
    std::shared_ptr<const Material> rock = Flat("Rock", LooksPalette::Rock);
};

void AddPiece(World& world, SceneObject& parent, const char* name, MeshKind kind,
              const std::shared_ptr<const Material>& material, Vec3 position, Vec3 scale, Vec3 euler = {}) {
    SceneObject* piece = world.CreateObject(name, &parent);
    piece->GetTransform().SetLocal(position, Quat::Euler(euler), scale);
    piece->AddComponent<MeshRenderer>(Mesh::Primitive(kind), material);
}

// A repeatable scatter in -1..1 from an index, so every copy of a level looks the same.
float Scatter(int index, int salt) {
    const float value =
        std::sin(static_cast<float>(index) * 12.9898f + static_cast<float>(salt) * 78.233f) * 43758.547f;
    return (value - std::floor(value)) * 2.0f - 1.0f;
}

void CollectLength(const SceneObject& root, const SceneObject& object, float& longest) {
    for (int i = 0; i < object.ChildCount(); ++i) {
        const SceneObject* child = object.Child(i);
        if (!child || child->Name() == kLooksName) continue;
        longest =
            std::max(longest, root.GetTransform().InverseTransformPoint(child->GetTransform().Position()).z);
        CollectLength(root, *child, longest);
    }
}

}  // namespace

void AddTrackLooks(SceneObject& layoutRoot, float length) {
    if (layoutRoot.FindChild(kLooksName)) return;
    length = std::max(length, 0.0f);
    World& world = layoutRoot.GetWorld();
    SceneObject* looks = world.CreateObject(kLooksName, &layoutRoot);
    const Materials m;

    const float stripLength = length + kLeadIn + kRunOut;
    const float stripCenter = (length + kRunOut - kLeadIn) * 0.5f;
    AddPiece(world, *looks, "Terrain", MeshKind::Plane, m.terrain, {0, -0.3f, stripCenter + 60},
             {180, 1, stripLength + 260});
    // The strip's top is the track's surface, y = 0.
    AddPiece(world, *looks, "Ground Strip", MeshKind::Box, m.track, {0, -0.15f, stripCenter},
             {kTrackHalfWidth * 2, 0.3f, stripLength});
    for (float side : {-1.0f, 1.0f})
        AddPiece(world, *looks, "Track Edge", MeshKind::Box, m.edge,
                 {side * (kTrackHalfWidth + 0.2f), 0.05f, stripCenter}, {0.4f, 0.4f, stripLength});
    for (float z = kDashSpacing * 0.5f; z < length; z += kDashSpacing)
        AddPiece(world, *looks, "Lane Dash", MeshKind::Box, m.stripe, {0, 0.005f, z}, {0.14f, 0.02f, 2.4f});
    // The start: a thin white line, read as a line painted on the road rather than a gap in it.
    AddPiece(world, *looks, "Start Line", MeshKind::Box, m.stripe, {0, 0.01f, 0},
             {kTrackHalfWidth * 2, 0.03f, 0.25f});
    // The finish: two rows of checks across the strip.
    constexpr int kChecks = 8;
    const float check = kTrackHalfWidth * 2 / kChecks;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < kChecks; ++i)
            AddPiece(world, *looks, "Finish Check", MeshKind::Box, (i + row) % 2 ? m.stripe : m.line,
                     {-kTrackHalfWidth + check * (static_cast<float>(i) + 0.5f), 0.01f,
                      length + check * (static_cast<float>(row) + 0.5f)},
                     {check, 0.03f, check});

    // Trees and rocks beside the track, alternating sides.
    int index = 0;
    for (float z = -kLeadIn; z < length + kRunOut + 40; z += kSceneryStep, ++index) {
        const float side = index % 2 ? 1.0f : -1.0f;
        const float x = side * (kTrackHalfWidth + 4.5f + 3.5f * (Scatter(index, 1) + 1.0f));
        const float along = z + 3.0f * Scatter(index, 2);
        const float height = 1.0f + 0.35f * Scatter(index, 3);
        if (index % 5 == 3) {
            AddPiece(world, *looks, "Rock", MeshKind::Box, m.rock, {x, 0.2f * height, along},
                     {1.6f * height, 1.1f * height, 1.3f * height},
                     {12.0f * Scatter(index, 4), 45.0f * Scatter(index, 5), 8.0f});
            continue;
        }
        AddPiece(world, *looks, "Tree Trunk", MeshKind::Cylinder, m.trunk, {x, 0.9f * height, along},
                 {0.45f, 1.8f * height, 0.45f});
        AddPiece(world, *looks, "Tree Crown", MeshKind::Sphere, m.foliage, {x, 2.5f * height, along},
                 {2.2f * height, 2.6f * height, 2.2f * height});
    }
}

float LayoutLength(const SceneObject& layoutRoot) {
    float longest = 0;
    CollectLength(layoutRoot, layoutRoot, longest);
    return longest;
}

Camera* EnsureMainCamera(Engine& engine) {
    CameraSystem& cameras = CameraSystem::Of(engine);
    if (Camera* main = cameras.MainCamera()) return main;
    World& world = engine.GetWorld();
    // Behind and above the start (or the runner), looking down the track.
    const Vec3 offset{0, 7.5f, -9.0f};
    const Vec3 ahead{0, 0, 14.0f};
    SceneObject* player = cameras.VirtualCameras().Empty() ? world.FindWithTag("Player") : nullptr;
    const Vec3 base = player ? player->GetTransform().Position() : Vec3::Zero();

    SceneObject* object = world.CreateObject("Main Camera");
    object->SetTag(Camera::MainCameraTag);
    object->GetTransform().SetPosition(base + offset);
    object->GetTransform().SetRotation(Quat::LookRotation(ahead - offset));
    auto* camera = object->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->nearClip = 0.3f;
    camera->farClip = 400;
    camera->clear = CameraClear::SolidColor;
    camera->clearColor = LooksPalette::Sky;
    // With a runner in the scene and no view of the content's own, ride behind it.
    if (player) {
        SceneObject* rig = world.CreateObject("Follow Camera");
        auto* view = rig->AddComponent<VirtualCamera>(0);
        view->follow = player->Handle();
        view->followOffset = offset;
        view->followSpace = FollowSpace::World;
        view->lookAt = player->Handle();
        view->lookAtOffset = ahead;
    }
    return camera;
}

}  // namespace epoch
