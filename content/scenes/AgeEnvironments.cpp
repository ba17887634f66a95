#include "content/scenes/AgeEnvironments.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/ContentLibrary.h"
#include "content/Model.h"
#include "content/SceneryBatch.h"
#include "core/LevelManager.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "progress/AgeSky.h"
#include "progress/EffectEnvironmets.h"
#include "progress/EnvManager.h"

namespace epoch {

namespace {

// A repeatable scatter in 0..1 from an index, so every world looks the same each time.
float Scatter(int index, int salt) {
    const float value =
        std::sin(static_cast<float>(index) * 12.9898f + static_cast<float>(salt) * 78.233f) * 43758.547f;
    return value - std::floor(value);
}

// The props of an era in two rows a side along the road, in the world's own space.
// They draw as one merged mesh (a whole world in one call), made when the world is
// first shown and shared by the age's track world and its portal-view world.
std::shared_ptr<SceneryBatch::Plan> PlanProps(ContentLibrary& content, const AgeWorld& era,
                                              const WorldLayout& layout) {
    auto plan = std::make_shared<SceneryBatch::Plan>();
    plan->center = {0, 0, (layout.start + layout.reach) * 0.5f};
    int index = 0;
    for (float z = layout.start; z < layout.reach; z += layout.step)
        for (const float side : {-1.0f, 1.0f})
            for (int row = 0; row < 2; ++row, ++index) {
                const std::string& file = era.props[static_cast<std::size_t>(index) % era.props.size()];
                std::string problem;  // reported when the content loaded
                const std::shared_ptr<const Model> model = content.LoadModel(file, problem);
                if (!model) continue;
                // The far row stands between the near row's props; both keep clear of
                // the road by their distance from its centre line.
                const float across = row ? layout.farSide : layout.nearSide;
                const float x = side * (across + 3.0f * Scatter(index, 1));
                const float along = z + (row ? layout.step * 0.5f : 0) + (side > 0 ? layout.step * 0.25f : 0);
                const float size = 0.85f + 0.3f * Scatter(index, 2);
                // Props show their fronts to the runner, turned a little toward the road.
                const float turn = side * 35.0f + 20.0f * (Scatter(index, 3) - 0.5f);
                plan->pieces.emplace_back(
                    model, Mat4::TRS({x, 0, along}, Quat::Euler(0, turn, 0), Vec3::One() * size));
            }
    return plan;
}

// The ground of the era on both sides of the road and its props.
SceneObject* BuildWorld(SceneObject& parent, const AgeWorld& era, const WorldLayout& layout,
                        const std::shared_ptr<SceneryBatch::Plan>& props, Vec3 origin, const char* set) {
    World& world = parent.GetWorld();
    SceneObject* root = world.CreateObject(std::string(set) + " " + era.name, &parent);
    root->GetTransform().SetPosition(origin);

    auto ground = std::make_shared<Material>();
    ground->name = era.name + " Ground";
    ground->color = era.ground;
    const float length = layout.reach - layout.start + 60;
    for (const float side : {-1.0f, 1.0f}) {
        SceneObject* strip = world.CreateObject("Ground", root);
        strip->GetTransform().SetLocal({side * (layout.groundFrom + layout.groundWidth * 0.5f), -0.05f,
                                        layout.start + length * 0.5f - 30},
                                       Quat::Identity(), {layout.groundWidth, 0.1f, length});
        strip->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Box), ground);
    }
    auto white = std::make_shared<Material>();
    white->name = era.name + " Props";
    SceneObject* scenery = world.CreateObject("Props", root);
    scenery->GetTransform().SetLocalPosition(props->center);
    scenery->AddComponent<MeshRenderer>(nullptr, white);
    scenery->AddComponent<SceneryBatch>(props);
    // The track's world sets the sky; the portal view's camera keeps its own.
    if (std::string(set) == "Track") root->AddComponent<AgeSky>(era.sky);
    root->SetActive(false);
    return root;
}

}  // namespace

void BuildAgeEnvironments(Engine& engine, EnvManager& manager, EffectEnvironmets& effects) {
    ContentLibrary& content = ContentLibrary::Of(engine);
    World& world = engine.GetWorld();
    SceneObject& root = manager.Object();
    const WorldConfig& worlds = content.Worlds();
    const int ages = static_cast<int>(worlds.worlds.size());
    // The props' layout depends on the content alone: laid out once, for every level's build.
    std::vector<std::shared_ptr<SceneryBatch::Plan>>& plans = content.PropPlans();
    if (plans.size() != worlds.worlds.size()) {
        plans.clear();
        for (const AgeWorld& era : worlds.worlds) plans.push_back(PlanProps(content, era, worlds.layout));
    }
    for (int age = 0; age < ages; ++age) {
        const AgeWorld& era = worlds.worlds[static_cast<std::size_t>(age)];
        const std::shared_ptr<SceneryBatch::Plan>& props = plans[static_cast<std::size_t>(age)];
        // What the portal camera sees: around the level manager's offset copy of the layout.
        manager.allEnvironmentsForRenderer.push_back(ObjectHandle(
            BuildWorld(root, era, worlds.layout, props, LevelManager::kOffsetCopyPosition, "Portal")));
        if (age == 0) continue;  // the first age is the level's own look
        manager.allEnvironmentsForMainCam.push_back(
            ObjectHandle(BuildWorld(root, era, worlds.layout, props, Vec3::Zero(), "Track")));
        // A burst of the era's colour where the new world begins.
        SceneObject* effect = world.CreateObject(era.name + " Effect", &root);
        effect->GetTransform().SetPosition({0, 3, 6});
        ParticleBurst burst;
        burst.count = 60;
        burst.color = era.effect;
        burst.speed = 6;
        burst.lifetime = 1.2f;
        burst.spreadAngle = 360;
        burst.size = 0.3f;
        effect->AddComponent<ParticleEffect>(burst, true);
        effect->SetActive(false);
        effects.effectsForEnvironments.push_back(ObjectHandle(effect));
    }
    // The gun previews wait behind the portal gate, one per weapon level.
    if (SceneObject* source = content.Template("Gun Previews")) {
        SceneObject* previews = world.Instantiate(*source, &root);
        previews->SetName("Gun Previews");
        for (int i = 0; i < previews->ChildCount(); ++i)
            if (SceneObject* preview = previews->Child(i)) {
                preview->SetActive(false);
                manager.TempGunPreview.push_back(ObjectHandle(preview));
            }
    }
}

}  // namespace epoch
