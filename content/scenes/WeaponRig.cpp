#include "content/scenes/WeaponRig.h"

#include <memory>
#include <string>

#include "content/ContentLibrary.h"
#include "content/templates/WeaponLooks.h"
#include "core/GameController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "player/BulletSwitch.h"
#include "player/CollectableBullet.h"
#include "player/GunAnimEvent.h"
#include "player/GunController.h"
#include "player/GunHolder.h"
#include "player/NodeMovement.h"
#include "player/Shooter.h"
#include "player/ShotController.h"
#include "player/SwitchBulletController.h"
#include "player/Throwable.h"
#include "player/ThrowablePoolManager.h"

namespace epoch {

namespace {

// Where the hand holds the weapon, seen from the camera behind and above the player.
constexpr Vec3 kWeaponPlace{0.55f, 1.7f, 1.0f};
constexpr float kWeaponScale = 1.6f;
constexpr Vec3 kShooterPlace{0.55f, 1.9f, 2.0f};
// The rack rides on the player's left, a ring of five slots standing across the track.
constexpr Vec3 kRackPlace{-1.3f, 1.4f, 1.2f};
constexpr int kRackSlots = 5;
constexpr float kRackRadius = 0.55f;
constexpr float kSlotScale = 0.8f;

ParticleBurst EvolveBurst() {
    ParticleBurst burst;
    burst.count = 40;
    burst.color = Color::FromHex(0xFFE066FF);
    burst.speed = 3.5f;
    burst.lifetime = 0.6f;
    burst.spreadAngle = 360;
    burst.size = 0.14f;
    burst.gravity = 1;
    return burst;
}

std::shared_ptr<const AnimatorController> WeaponAnimations(Engine& engine) {
    ContentLibrary& content = ContentLibrary::Of(engine);
    ContentReport report;
    nlohmann::json json;
    if (!ContentReader::ReadFile(content.Root() / "animations" / "weapon.json", "animations/weapon.json",
                                 json, report)) {
        for (const std::string& problem : report.Problems()) engine.GetLog().Error(problem);
        return nullptr;
    }
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJson(json, engine.GetLog());
    if (!desc) return nullptr;
    return std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
}

SceneObject* BuildProjectile(World& world) {
    SceneObject* root = world.CreateTemplate("Projectile");
    for (int level = 0; level < kWeaponLevelCount; ++level) WeaponLooks::AddBulletModel(*root, level);
    root->AddComponent<SphereCollider>(Vec3::Zero(), 0.3f, true);
    root->AddComponent<Throwable>();
    return root;
}

SceneObject* BuildBulletPickup(World& world) {
    SceneObject* root = world.CreateTemplate("Bullet Pickup");
    // Child 0: the bullet that flies into the rack.
    SceneObject* bullet = world.CreateObject("Bullet", root);
    bullet->GetTransform().SetLocal({0, 1.3f, 0}, Quat::Identity(), Vec3::One() * 2.4f);
    for (int level = 0; level < kWeaponLevelCount; ++level) {
        SceneObject* model = WeaponLooks::AddBulletModel(*bullet, level);
        model->GetTransform().SetLocalEulerAngles({-60, 0, 0});
    }
    SceneObject* stand = world.CreateObject("Stand", root);
    WeaponLooks::AddPiece(*stand, "Column", MeshKind::Cylinder, Color::FromHex(0x6C8EBFFF), {0, 0.4f, 0},
                          {0.5f, 0.4f, 0.5f});
    WeaponLooks::AddPiece(*stand, "Top", MeshKind::Cylinder, Color::FromHex(0xF4F1E6FF), {0, 0.82f, 0},
                          {0.7f, 0.03f, 0.7f});
    SceneObject* count = world.CreateObject("Count", root);
    count->GetTransform().SetLocalPosition({0, 2.6f, 0});
    auto* label = count->AddComponent<TextLabel3D>("1");
    label->size = 1.2f;
    label->color = Color::White();
    root->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{1.2f, 2, 1.2f}, true);
    root->AddComponent<CollectableBullet>();
    return root;
}

void BuildWeapon(Engine& engine, GameController& game, SceneObject& weapon) {
    World& world = engine.GetWorld();
    weapon.GetTransform().SetLocal(kWeaponPlace, Quat::Identity(), Vec3::One() * kWeaponScale);
    const std::shared_ptr<const AnimatorController> animations = WeaponAnimations(engine);

    // Child 0 plays the shots from age 1 on; child 2 those of age 0. Each holds the
    // models of the weapon levels played in its ages.
    SceneObject* laterRig = world.CreateObject("Gun Rig", &weapon);
    SceneObject* effect = world.CreateObject("Evolve Effect", &weapon);
    effect->AddComponent<ParticleEffect>(EvolveBurst());
    SceneObject* firstRig = world.CreateObject("Sling Rig", &weapon);
    for (SceneObject* rig : {laterRig, firstRig}) {
        rig->AddComponent<Animator>(animations);
        rig->AddComponent<GunAnimEvent>();
    }
    const std::int32_t lastFirstAgeLevel =
        game.GunLevels.empty() ? 1 : game.GunLevels[0] + (game.CheckPoints.empty() ? 0 : game.CheckPoints[0]);
    auto* gun = weapon.AddComponent<GunController>();
    for (int level = 0; level < kWeaponLevelCount; ++level) {
        SceneObject* model =
            WeaponLooks::AddWeaponModel(level <= lastFirstAgeLevel ? *firstRig : *laterRig, level, true);
        auto* holder = model->AddComponent<GunHolder>();
        const WeaponLooks::Kind kind = WeaponLooks::KindOf(level);
        holder->animationKey = WeaponLooks::AnimationKey(kind);
        holder->_GunType = kind == WeaponLooks::Kind::Sling ? GunType::Sling
                           : kind == WeaponLooks::Kind::Bow ? GunType::Arrow
                                                            : GunType::Gun;
        model->SetActive(false);
        gun->gunMeshes.push_back(ObjectHandle(model));
    }
    weapon.AddComponent<ShotController>();
}

void BuildShooter(Engine& engine, SceneObject& player) {
    World& world = engine.GetWorld();
    SceneObject* shooterObject = world.CreateObject("Shooter", &player);
    shooterObject->GetTransform().SetLocalPosition(kShooterPlace);
    auto* pool = shooterObject->AddComponent<ThrowablePoolManager>();
    if (SceneObject* projectile = ContentLibrary::Of(engine).Template("Projectile"))
        pool->ThrowablePrefab = ObjectHandle(projectile);
    else
        engine.GetLog().Error("Weapon: no \"Projectile\" template; the weapon fires nothing");
    shooterObject->AddComponent<Shooter>();
}

BulletSwitch* BuildSlot(World& world, SceneObject& node, int index) {
    SceneObject* slot = world.CreateObject("Slot " + std::to_string(index), &node);
    slot->GetTransform().SetLocalScale(kSlotScale);
    // Child 0: the bullet models; 1: the value label; 2: the evolve effect; 3: the floating label.
    SceneObject* models = world.CreateObject("Bullets", slot);
    models->GetTransform().SetLocalEulerAngles({-90, 0, 0});
    for (int level = 0; level < kWeaponLevelCount; ++level) WeaponLooks::AddBulletModel(*models, level);
    SceneObject* label = world.CreateObject("Value", slot);
    label->GetTransform().SetLocalPosition({0, 0, -0.45f});
    auto* text = label->AddComponent<TextLabel3D>("1");
    text->size = 0.55f;
    SceneObject* effect = world.CreateObject("Evolve", slot);
    effect->AddComponent<ParticleEffect>(EvolveBurst());
    SceneObject* floating = world.CreateObject("Damage Text", slot);
    floating->GetTransform().SetLocal({0, 1, 0}, Quat::Identity(), Vec3::One() * 0.31f);
    auto* floatingText = floating->AddComponent<TextLabel3D>("+");
    floatingText->color = Color::FromHex(0xFFE066FF);
    floatingText->size = 2;
    floating->SetActive(false);
    auto* bullet = slot->AddComponent<BulletSwitch>();
    bullet->levelText = ComponentHandle<TextLabel3D>(text);
    bullet->damageText = ObjectHandle(floating);
    return bullet;
}

void BuildRack(Engine& engine, SceneObject& player) {
    World& world = engine.GetWorld();
    SceneObject* rack = world.CreateObject("Bullet Rack", &player);
    rack->GetTransform().SetLocalPosition(kRackPlace);
    // Nodes around a ring standing across the track; node 0 (on top) is the head.
    std::vector<NodeMovement*> nodes;
    for (int i = 0; i < kRackSlots; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kRackSlots;
        SceneObject* node = world.CreateObject("Node " + std::to_string(i), rack);
        node->GetTransform().SetLocalPosition(
            {std::sin(angle) * kRackRadius, std::cos(angle) * kRackRadius, 0});
        auto* movement = node->AddComponent<NodeMovement>();
        movement->IsFirst = i == 0;
        nodes.push_back(movement);
    }
    auto* controller = rack->AddComponent<SwitchBulletController>();
    for (int i = 0; i < kRackSlots; ++i) {
        // Each shot moves every slot on to the next node: the one after the head comes up.
        nodes[static_cast<std::size_t>(i)]->nextPoint =
            ObjectHandle(&nodes[static_cast<std::size_t>((i + kRackSlots - 1) % kRackSlots)]->Object());
        BulletSwitch* slot = BuildSlot(world, nodes[static_cast<std::size_t>(i)]->Object(), i);
        controller->switchHolders.emplace_back(slot);
        controller->AllDamages.push_back(1);
    }
    rack->AddComponent<BoxCollider>(Vec3{1.3f, -0.4f, 0.5f}, Vec3{3.4f, 3, 1.5f}, true);
}

}  // namespace

void RegisterWeaponTemplates(ContentLibrary& library) {
    library.RegisterTemplate("Projectile", BuildProjectile);
    library.RegisterTemplate("Bullet Pickup", BuildBulletPickup);
    library.RegisterFields<CollectableBullet>();
}

void BuildWeaponRig(Engine& engine, GameController& game, SceneObject& player) {
    // A scene built without loaded content (a test of the rig alone) carries no weapon.
    if (ContentLibrary::Of(engine).Root().empty()) return;
    SceneObject* weapon = player.FindChild("Weapon");
    if (!weapon) weapon = engine.GetWorld().CreateObject("Weapon", &player);
    BuildWeapon(engine, game, *weapon);
    BuildShooter(engine, player);
    BuildRack(engine, player);
}

}  // namespace epoch
