#include "content/scenes/AgeEnvironments.h"

#include <cmath>
#include <string>

#include "content/scenes/WeaponRig.h"
#include "content/templates/WeaponLooks.h"
#include "core/LevelManager.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "progress/AgeSky.h"
#include "progress/EffectEnvironmets.h"
#include "progress/EnvManager.h"

namespace epoch {

namespace {

constexpr int kAges = 8;
// How far along the track the scenery reaches, and its spacing.
constexpr float kReach = 420;
constexpr float kStep = 24;

struct Era {
    const char* name;
    Color ground;
    Color main;
    Color accent;
    Color sky;
};

constexpr Era kEras[kAges] = {
    {"Stone", Color::FromHex(0x8DBF7AFF), Color::FromHex(0x8D6448FF), Color::FromHex(0x4F9A6BFF),
     Color::FromHex(0x9ED2EAFF)},
    {"Bronze", Color::FromHex(0xE3C58AFF), Color::FromHex(0xD8B46AFF), Color::FromHex(0xB98C3EFF),
     Color::FromHex(0xF6D9A0FF)},
    {"Iron", Color::FromHex(0xB9A27AFF), Color::FromHex(0x9C7B52FF), Color::FromHex(0xC9A35BFF),
     Color::FromHex(0xE9C9A8FF)},
    {"Classical", Color::FromHex(0xD9D2B5FF), Color::FromHex(0xF4F1E6FF), Color::FromHex(0xC2573FFF),
     Color::FromHex(0xA9D8F5FF)},
    {"Medieval", Color::FromHex(0x7FA36AFF), Color::FromHex(0x8F8F94FF), Color::FromHex(0x5C6E8CFF),
     Color::FromHex(0xB8C6D9FF)},
    {"Renaissance", Color::FromHex(0xA8B77AFF), Color::FromHex(0xC8815AFF), Color::FromHex(0xE8D9B0FF),
     Color::FromHex(0xF2C9A0FF)},
    {"Industrial", Color::FromHex(0x8A8A80FF), Color::FromHex(0x8B4A3AFF), Color::FromHex(0x4A4A4FFF),
     Color::FromHex(0xB5B0A8FF)},
    {"Modern", Color::FromHex(0x9AA3A8FF), Color::FromHex(0x6FA8DCFF), Color::FromHex(0xDDE3E8FF),
     Color::FromHex(0x8FC3F0FF)},
};

using Piece = WeaponLooks;

// One building of the era at a place beside the track; `side` is -1 or 1.
void AddProp(SceneObject& parent, int age, Vec3 at, int index) {
    const Era& era = kEras[age];
    SceneObject* prop = parent.GetWorld().CreateObject(std::string(era.name) + " Prop", &parent);
    prop->GetTransform().SetLocalPosition(at);
    const float vary = 0.8f + 0.4f * static_cast<float>((index * 7) % 5) / 4.0f;
    switch (age) {
        case 0:  // trees and rocks
            Piece::AddPiece(*prop, "Trunk", MeshKind::Cylinder, era.main, {0, 1.2f, 0}, {0.4f, 2.4f, 0.4f});
            Piece::AddPiece(*prop, "Crown", MeshKind::Sphere, era.accent, {0, 3, 0},
                            Vec3::One() * 2.4f * vary);
            break;
        case 1:  // pyramids
            for (int step = 0; step < 4; ++step) {
                const float w = (5 - static_cast<float>(step) * 1.2f) * vary;
                Piece::AddPiece(*prop, "Step", MeshKind::Box, step % 2 ? era.accent : era.main,
                                {0, 0.6f + 1.2f * static_cast<float>(step) * vary, 0}, {w, 1.2f * vary, w});
            }
            break;
        case 2:  // huts
            Piece::AddPiece(*prop, "Wall", MeshKind::Cylinder, era.main, {0, 1, 0}, {3 * vary, 2, 3 * vary});
            Piece::AddPiece(*prop, "Roof", MeshKind::Box, era.accent, {0, 2.6f, 0},
                            {2.6f * vary, 1.4f, 2.6f * vary}, {0, 45, 0});
            break;
        case 3:  // temples
            Piece::AddPiece(*prop, "Base", MeshKind::Box, era.main, {0, 0.3f, 0}, {5, 0.6f, 3});
            for (int c = 0; c < 4; ++c)
                Piece::AddPiece(*prop, "Column", MeshKind::Cylinder, era.main,
                                {-1.8f + 1.2f * static_cast<float>(c), 2, 0}, {0.5f, 2.8f * vary, 0.5f});
            Piece::AddPiece(*prop, "Roof", MeshKind::Box, era.accent, {0, 3.5f * vary + 0.2f, 0},
                            {5.4f, 0.6f, 3.4f});
            break;
        case 4:  // castle towers
            Piece::AddPiece(*prop, "Tower", MeshKind::Cylinder, era.main, {0, 3 * vary, 0},
                            {2.4f, 6 * vary, 2.4f});
            for (int c = 0; c < 4; ++c) {
                const float a = 1.5708f * static_cast<float>(c);
                Piece::AddPiece(*prop, "Crenel", MeshKind::Box, era.main,
                                {std::cos(a) * 1.0f, 6 * vary + 0.4f, std::sin(a) * 1.0f},
                                {0.6f, 0.8f, 0.6f});
            }
            Piece::AddPiece(*prop, "Flag", MeshKind::Box, era.accent, {0, 6 * vary + 1.4f, 0},
                            {0.1f, 1.6f, 0.1f});
            break;
        case 5:  // domes
            Piece::AddPiece(*prop, "Drum", MeshKind::Cylinder, era.main, {0, 1.5f * vary, 0},
                            {3.5f, 3 * vary, 3.5f});
            Piece::AddPiece(*prop, "Dome", MeshKind::Sphere, era.accent, {0, 3 * vary, 0},
                            {3.4f, 2.8f, 3.4f});
            break;
        case 6:  // factories
            Piece::AddPiece(*prop, "Hall", MeshKind::Box, era.main, {0, 1.5f, 0}, {5, 3, 3.5f});
            Piece::AddPiece(*prop, "Chimney", MeshKind::Cylinder, era.accent, {1.6f, 4 * vary, 0.8f},
                            {0.7f, 6 * vary, 0.7f});
            break;
        default:  // towers of glass
            Piece::AddPiece(*prop, "Tower", MeshKind::Box, era.main, {0, 6 * vary, 0}, {3, 12 * vary, 3});
            Piece::AddPiece(*prop, "Top", MeshKind::Box, era.accent, {0, 12 * vary + 0.3f, 0},
                            {3.2f, 0.6f, 3.2f});
            break;
    }
}

// The ground of the era on both sides of the track and its buildings along it.
SceneObject* BuildWorld(World& world, SceneObject& parent, int age, Vec3 origin, const char* set) {
    const Era& era = kEras[age];
    SceneObject* root = world.CreateObject(std::string(set) + " " + era.name, &parent);
    root->GetTransform().SetPosition(origin);
    for (const float side : {-1.0f, 1.0f})
        Piece::AddPiece(*root, "Ground", MeshKind::Box, era.ground, {side * 26, -0.05f, kReach * 0.5f - 20},
                        {40, 0.1f, kReach + 60});
    int index = 0;
    for (float z = 0; z < kReach; z += kStep, ++index)
        for (const float side : {-1.0f, 1.0f})
            AddProp(*root, age,
                    {side * (12 + 3 * static_cast<float>(index % 3)), 0, z + (side > 0 ? kStep * 0.5f : 0)},
                    index);
    // The track's world sets the sky; the portal view's camera keeps its own.
    if (std::string(set) == "Track") root->AddComponent<AgeSky>(era.sky);
    root->SetActive(false);
    return root;
}

}  // namespace

void BuildAgeEnvironments(Engine& engine, EnvManager& manager, EffectEnvironmets& effects) {
    World& world = engine.GetWorld();
    SceneObject& root = manager.Object();
    for (int age = 0; age < kAges; ++age) {
        // What the portal camera sees: around the level manager's offset copy of the layout.
        SceneObject* portalWorld = BuildWorld(world, root, age, LevelManager::kOffsetCopyPosition, "Portal");
        manager.allEnvironmentsForRenderer.push_back(ObjectHandle(portalWorld));
        if (age == 0) continue;  // the first age is the level's own look
        manager.allEnvironmentsForMainCam.push_back(
            ObjectHandle(BuildWorld(world, root, age, Vec3::Zero(), "Track")));
        // A burst of the era's colours where the new world begins.
        SceneObject* effect = world.CreateObject(std::string(kEras[age].name) + " Effect", &root);
        effect->GetTransform().SetPosition({0, 3, 6});
        ParticleBurst burst;
        burst.count = 60;
        burst.color = kEras[age].accent;
        burst.speed = 6;
        burst.lifetime = 1.2f;
        burst.spreadAngle = 360;
        burst.size = 0.3f;
        effect->AddComponent<ParticleEffect>(burst, true);
        effect->SetActive(false);
        effects.effectsForEnvironments.push_back(ObjectHandle(effect));
    }
    // The gun previews wait behind the portal gate, one per weapon level.
    SceneObject* previews = world.CreateObject("Gun Previews", &root);
    previews->GetTransform().SetLocal({0, 2.2f, 0}, Quat::Euler({0, 180, 0}), Vec3::One() * 2.5f);
    for (int level = 0; level < kWeaponLevelCount; ++level) {
        SceneObject* preview = WeaponLooks::AddWeaponModel(*previews, level, false);
        if (SceneObject* bullet = preview->FindChild("Bullet Preview")) bullet->SetActive(true);
        preview->SetActive(false);
        manager.TempGunPreview.push_back(ObjectHandle(preview));
    }
}

}  // namespace epoch
