/*
 * Builds an engine whose only scene is empty, then lets a test fill its world through the mesh and
 * camera helpers. The constructor loads the scene before a helper can run, so objects are added to
 * a world that is ready for them. The helpers all work on the one public engine, which the test
 * then ticks or hands to a renderer, so the fixture must outlive that renderer.
 */
#pragma once

#include <memory>

#include "platform/camera/Camera.h"
#include "platform/math/Quat.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch::test {

// An engine with an empty scene loaded and a phone-sized screen, plus shorthands
// for the objects the front-end tests draw.
class SceneFixture {
public:
    explicit SceneFixture(int width = 270, int height = 480) {
        // The setup callback adds nothing, so the world holds only what the test puts there.
        engine.Scenes().RegisterScene("Test", [](Engine&) {});
        engine.Scenes().LoadScene("Test");
        engine.Device().SetScreenSize(width, height);
    }

    static std::shared_ptr<const Material> Flat(Color color, RenderMode mode = RenderMode::Opaque) {
        auto material = std::make_shared<Material>();
        material->color = color;
        material->renderMode = mode;
        return material;
    }

    MeshRenderer* AddMesh(MeshKind kind, Color color, Vec3 position, Vec3 scale = Vec3::One(),
                          RenderMode mode = RenderMode::Opaque, Vec3 euler = {}) {
        // Each call makes a new material, so meshes added this way share none.
        return AddMesh(Mesh::Primitive(kind), Flat(color, mode), position, scale, euler);
    }
    MeshRenderer* AddMesh(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material,
                          Vec3 position, Vec3 scale = Vec3::One(), Vec3 euler = {}) {
        SceneObject* object = engine.GetWorld().CreateObject("Mesh");
        object->GetTransform().SetLocal(position, Quat::Euler(euler), scale);
        return object->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    }

    // A camera at `position` looking at `target`.
    Camera* AddCamera(Vec3 position, Vec3 target, Color clear = Color::FromHex(0x9ED2EAFF)) {
        SceneObject* object = engine.GetWorld().CreateObject("Camera");
        object->SetTag(Camera::MainCameraTag);
        object->GetTransform().SetPosition(position);
        // The direction is the difference of the two points, so they must not coincide.
        object->GetTransform().SetRotation(Quat::LookRotation(target - position));
        auto* camera = object->AddComponent<Camera>();
        camera->clearColor = clear;
        return camera;
    }

    Engine engine;
};

}  // namespace epoch::test
