#include "content/templates/Looks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/math/MathUtil.h"
#include "platform/path/Path.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "player/TrackPath.h"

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

// The track's centre line by depth, in the layout's space: where the layout's path
// runs, sampled once; straight down +Z for a layout without one. Before the path's
// start and past its end the line runs on straight along the end's direction.
class CentreLine {
public:
    struct Point {
        float x = 0;
        float z = 0;
        float yaw = 0;  // degrees about +Y; 0 looks down +Z
    };

    explicit CentreLine(const SceneObject& layoutRoot) {
        const auto* track = layoutRoot.GetComponent<TrackPath>();
        const Path* path = track && track->path && track->path->IsValid() ? track->path.get() : nullptr;
        if (!path) return;
        const double length = path->Length();
        const int steps = std::max(1, static_cast<int>(std::ceil(length)));
        for (int i = 0; i <= steps; ++i) {
            const Vec3 at = path->PositionAtPercent(static_cast<double>(i) / steps);
            // A line by depth: a path that turns back on itself keeps its forward parts.
            if (samples.empty() || at.z > samples.back().second + 1e-3f) samples.emplace_back(at.x, at.z);
        }
        if (samples.size() < 2) samples.clear();
    }

    Point At(float z) const {
        if (samples.empty()) return {0, z, 0};
        std::size_t hi = static_cast<std::size_t>(
            std::upper_bound(samples.begin(), samples.end(), z,
                             [](float value, const std::pair<float, float>& s) { return value < s.second; }) -
            samples.begin());
        hi = std::clamp<std::size_t>(hi, 1, samples.size() - 1);
        const auto& [x0, z0] = samples[hi - 1];
        const auto& [x1, z1] = samples[hi];
        const float slope = (x1 - x0) / (z1 - z0);
        return {x0 + slope * (z - z0), z, std::atan(slope) * math::RadToDeg};
    }

    // Pieces of the centre line from z0 to z1 that are straight to within a few
    // centimetres: one for a straight track, short ones along its curves.
    std::vector<std::pair<Point, Point>> Runs(float z0, float z1) const {
        constexpr float kStep = 3.0f;
        constexpr float kTolerance = 0.03f;
        std::vector<Point> points;
        for (float z = z0; z < z1; z += kStep) points.push_back(At(z));
        points.push_back(At(z1));
        std::vector<std::pair<Point, Point>> runs;
        std::size_t start = 0;
        while (start + 1 < points.size()) {
            std::size_t end = start + 1;
            while (end + 1 < points.size() && Straight(points, start, end + 1, kTolerance)) ++end;
            runs.emplace_back(points[start], points[end]);
            start = end;
        }
        return runs;
    }

private:
    static bool Straight(const std::vector<Point>& points, std::size_t from, std::size_t to,
                         float tolerance) {
        const Point& a = points[from];
        const Point& b = points[to];
        for (std::size_t i = from + 1; i < to; ++i) {
            const float t = (points[i].z - a.z) / (b.z - a.z);
            if (std::fabs(points[i].x - (a.x + (b.x - a.x) * t)) > tolerance) return false;
        }
        return true;
    }

    std::vector<std::pair<float, float>> samples;  // (x, z), z rising
};

// A place on the centre line moved sideways (along its right) and along it.
Vec3 Beside(const CentreLine::Point& at, float side, float along, float y) {
    const float yaw = at.yaw * math::DegToRad;
    const float right[2] = {std::cos(yaw), -std::sin(yaw)};
    const float forward[2] = {std::sin(yaw), std::cos(yaw)};
    return {at.x + right[0] * side + forward[0] * along, y, at.z + right[1] * side + forward[1] * along};
}

}  // namespace

void AddTrackLooks(SceneObject& layoutRoot, float length) {
    if (layoutRoot.FindChild(kLooksName)) return;
    length = std::max(length, 0.0f);
    World& world = layoutRoot.GetWorld();
    SceneObject* looks = world.CreateObject(kLooksName, &layoutRoot);
    const Materials m;

    const CentreLine centre(layoutRoot);

    const float stripLength = length + kLeadIn + kRunOut;
    const float stripCenter = (length + kRunOut - kLeadIn) * 0.5f;
    AddPiece(world, *looks, "Terrain", MeshKind::Plane, m.terrain, {0, -0.3f, stripCenter + 60},
             {180, 1, stripLength + 260});
    // The strip follows the track's path, one straight piece per straight run of it
    // (a little longer, so the pieces meet without a seam); its top is the track's
    // surface, y = 0.
    for (const auto& [from, to] : centre.Runs(-kLeadIn, length + kRunOut)) {
        const CentreLine::Point mid{(from.x + to.x) * 0.5f, (from.z + to.z) * 0.5f,
                                    std::atan2(to.x - from.x, to.z - from.z) * math::RadToDeg};
        const float run = std::hypot(to.x - from.x, to.z - from.z) + 0.1f;
        AddPiece(world, *looks, "Ground Strip", MeshKind::Box, m.track, Beside(mid, 0, 0, -0.15f),
                 {kTrackHalfWidth * 2, 0.3f, run}, {0, mid.yaw, 0});
        for (float side : {-1.0f, 1.0f})
            AddPiece(world, *looks, "Track Edge", MeshKind::Box, m.edge,
                     Beside(mid, side * (kTrackHalfWidth + 0.2f), 0, 0.05f), {0.4f, 0.4f, run},
                     {0, mid.yaw, 0});
    }
    for (float z = kDashSpacing * 0.5f; z < length; z += kDashSpacing) {
        const CentreLine::Point at = centre.At(z);
        AddPiece(world, *looks, "Lane Dash", MeshKind::Box, m.stripe, Beside(at, 0, 0, 0.005f),
                 {0.14f, 0.02f, 2.4f}, {0, at.yaw, 0});
    }
    // The start: a thin white line, read as a line painted on the road rather than a gap in it.
    const CentreLine::Point start = centre.At(0);
    AddPiece(world, *looks, "Start Line", MeshKind::Box, m.stripe, Beside(start, 0, 0, 0.01f),
             {kTrackHalfWidth * 2, 0.03f, 0.25f}, {0, start.yaw, 0});
    // The finish: two rows of checks across the strip.
    constexpr int kChecks = 8;
    const float check = kTrackHalfWidth * 2 / kChecks;
    const CentreLine::Point finish = centre.At(length);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < kChecks; ++i)
            AddPiece(world, *looks, "Finish Check", MeshKind::Box, (i + row) % 2 ? m.stripe : m.line,
                     Beside(finish, -kTrackHalfWidth + check * (static_cast<float>(i) + 0.5f),
                            check * (static_cast<float>(row) + 0.5f), 0.01f),
                     {check, 0.03f, check}, {0, finish.yaw, 0});

    // Trees and rocks beside the track, alternating sides.
    int index = 0;
    for (float z = -kLeadIn; z < length + kRunOut + 40; z += kSceneryStep, ++index) {
        const float side = index % 2 ? 1.0f : -1.0f;
        const float x = side * (kTrackHalfWidth + 4.5f + 3.5f * (Scatter(index, 1) + 1.0f));
        const float along = z + 3.0f * Scatter(index, 2);
        const float height = 1.0f + 0.35f * Scatter(index, 3);
        const CentreLine::Point at = centre.At(along);
        if (index % 5 == 3) {
            AddPiece(world, *looks, "Rock", MeshKind::Box, m.rock, Beside(at, x, 0, 0.2f * height),
                     {1.6f * height, 1.1f * height, 1.3f * height},
                     {12.0f * Scatter(index, 4), 45.0f * Scatter(index, 5), 8.0f});
            continue;
        }
        AddPiece(world, *looks, "Tree Trunk", MeshKind::Cylinder, m.trunk, Beside(at, x, 0, 0.9f * height),
                 {0.45f, 1.8f * height, 0.45f});
        AddPiece(world, *looks, "Tree Crown", MeshKind::Sphere, m.foliage, Beside(at, x, 0, 2.5f * height),
                 {2.2f * height, 2.6f * height, 2.2f * height});
    }
}

float LayoutLength(const SceneObject& layoutRoot) {
    float longest = 0;
    CollectLength(layoutRoot, layoutRoot, longest);
    return longest;
}

Camera* EnsureMainCamera(Engine& engine, bool followCamera) {
    CameraSystem& cameras = CameraSystem::Of(engine);
    if (Camera* main = cameras.MainCamera()) return main;
    World& world = engine.GetWorld();
    // Behind and above the start (or the runner), looking down the track.
    const Vec3 offset{0, 7.5f, -9.0f};
    const Vec3 ahead{0, 0, 14.0f};
    SceneObject* player =
        followCamera && cameras.VirtualCameras().Empty() ? world.FindWithTag("Player") : nullptr;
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
