/*
 * Builds a scene in which tests can fire, upgrade and reload a weapon. SetUp prepares what the
 * scene is made from, the animator controller and the projectile template, and stores BuildPlayer
 * as a hook for the base fixture, so the scene pointers stay null until that hook has run.
 * BuildPlayer reads withRack and the two capacities, which a test therefore sets beforehand.
 * Afterwards StartGame, StopGame and PassPortal drive the components through game events, and
 * Shown, Preview and SlotValues read the outcome back.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "player/BulletSwitch.h"
#include "player/GunAnimEvent.h"
#include "player/GunController.h"
#include "player/GunHolder.h"
#include "player/NodeMovement.h"
#include "player/Shooter.h"
#include "player/ShotController.h"
#include "player/SwitchBulletController.h"
#include "player/Throwable.h"
#include "player/ThrowablePoolManager.h"
#include "tests/player/AgeFixture.h"

namespace epoch::test {

// The shot of every weapon: 0.4 s long, released at its middle, played at the fire rate
// (never slower than a tenth).
inline constexpr const char* kShotControllerJson = R"({
    "parameters": [{"name": "firerate", "type": "float", "default": 1},
                   {"name": "Sling", "type": "trigger"}, {"name": "Gun", "type": "trigger"}],
    "clips": [{"name": "Shot", "length": 0.4, "events": [{"time": 0.5, "function": "ShotEnded"}]}],
    "layers": [{"name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle"}, {"name": "Shot", "clip": "Shot", "speedParameter": "firerate", "minSpeed": 0.1}],
        "transitions": [{"from": "Idle", "to": "Shot", "conditions": [{"trigger": "Sling"}]},
                        {"from": "Idle", "to": "Shot", "conditions": [{"trigger": "Gun"}]},
                        {"from": "Shot", "to": "Idle", "onClipEnd": true}]}]})";

// AgeFixture's Level Base with a player carrying the weapon (child 0 "Later Rig", 1
// "Evolve", 2 "First Rig"; weapon levels 0-1 slings with a stone, 2-6 guns with a muzzle),
// a shooter along +z with its pool of "Projectile" copies (one bullet model per level),
// and a rack of kSlots slots on a ring whose node 0 is the head.
class WeaponFixture : public AgeFixture {
protected:
    static constexpr int kSlots = 4;

    void SetUp() override {
        AgeFixture::SetUp();
        UseGates(1);
        // The cast gives null when the engine runs on another kind of backend.
        haptics = dynamic_cast<RecordingHapticsBackend*>(&engine.Services().Get<Haptics>()->Backend());
        GunAnimEvent::RegisterEvents(engine);
        // At firerate 1 the clip reaches ShotEnded after 0.4 * 0.5 = 0.2 s, at firerate 2 after
        // 0.1 s; minSpeed 0.1 bounds the wait at 2 s even for a firerate of 0.
        auto desc = AnimatorControllerDesc::FromJsonText(kShotControllerJson, engine.GetLog());
        controller = std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
        projectile = engine.GetWorld().CreateTemplate("Projectile");
        for (int level = 0; level < kWeaponLevels; ++level)
            engine.GetWorld().CreateObject(BulletHolder::BulletName(level), projectile);
        projectile->AddComponent<SphereCollider>(Vec3::Zero(), 0.3f, true);
        projectile->AddComponent<Throwable>();
        // The lambda holds the fixture's pointer and runs later, so it sees the field values of
        // that moment, not those of SetUp.
        extraAgeBuild = [this](Engine& e) { BuildPlayer(e); };
    }

    void BuildPlayer(Engine& e) {
        World& world = e.GetWorld();
        SceneObject* player = world.CreateObject("Player");
        weaponObject = world.CreateObject("Weapon", player);
        // The order of these three creations fixes the child indices 0, 1 and 2; a further child
        // has to come after First Rig to leave them unchanged.
        SceneObject* later = world.CreateObject("Later Rig", weaponObject);
        SceneObject* evolve = world.CreateObject("Evolve", weaponObject);
        evolve->AddComponent<ParticleEffect>();
        SceneObject* first = world.CreateObject("First Rig", weaponObject);
        laterAnimator = later->AddComponent<Animator>(controller);
        firstAnimator = first->AddComponent<Animator>(controller);
        later->AddComponent<GunAnimEvent>();
        first->AddComponent<GunAnimEvent>();
        gun = weaponObject->AddComponent<GunController>();
        for (int level = 0; level < kWeaponLevels; ++level) {
            SceneObject* model =
                world.CreateObject(GunController::LevelName(level), level < 2 ? first : later);
            auto* holder = model->AddComponent<GunHolder>();
            if (level < 2) {
                // The key spells a trigger of kShotControllerJson, so the two are renamed
                // together. Sling and Gun both lead from Idle to the same Shot state.
                holder->animationKey = "Sling";
                holder->_GunType = GunType::Sling;
                world.CreateObject(GunHolder::kBulletPreviewName, model)->SetActive(false);
            } else {
                holder->animationKey = "Gun";
                holder->_GunType = GunType::Gun;
                world.CreateObject("Muzzle", model)->AddComponent<ParticleEffect>();
            }
        }
        shots = weaponObject->AddComponent<ShotController>();

        SceneObject* shooterObject = world.CreateObject("Shooter", player);
        shooterObject->GetTransform().SetPosition({0, 1, 0});
        pool = shooterObject->AddComponent<ThrowablePoolManager>();
        pool->ThrowablePrefab = ObjectHandle(projectile);
        // The capacities are copied here; changing the fixture's fields after the build no longer
        // reaches the pool.
        pool->startCapacity = startCapacity;
        pool->maxCapacity = maxCapacity;
        shooter = shooterObject->AddComponent<Shooter>();

        if (withRack) {
            SceneObject* rackObject = world.CreateObject("Rack", player);
            rack = rackObject->AddComponent<SwitchBulletController>();
            std::vector<NodeMovement*> nodes;
            // The nodes are all made before any is linked, because node 0 links to the last one.
            for (int i = 0; i < kSlots; ++i) {
                SceneObject* node = world.CreateObject("Node " + std::to_string(i), rackObject);
                node->GetTransform().SetLocalPosition({0, static_cast<float>(i), 0});
                nodes.push_back(node->AddComponent<NodeMovement>());
                nodes.back()->IsFirst = i == 0;
            }
            for (int i = 0; i < kSlots; ++i) {
                // Each node points at the one before it and node 0 wraps round: (0 + 4 - 1) % 4 =
                // 3, (1 + 4 - 1) % 4 = 0. Adding kSlots first is needed, as -1 % 4 is -1 in C++
                // and would become a huge index.
                nodes[static_cast<std::size_t>(i)]->nextPoint =
                    ObjectHandle(&nodes[static_cast<std::size_t>((i + kSlots - 1) % kSlots)]->Object());
                SceneObject* slotObject =
                    world.CreateObject("Slot " + std::to_string(i), &nodes[i]->Object());
                SceneObject* models = world.CreateObject("Bullets", slotObject);
                for (int level = 0; level < kWeaponLevels; ++level)
                    world.CreateObject(BulletHolder::BulletName(level), models);
                auto* label = world.CreateObject("Value", slotObject)->AddComponent<TextLabel3D>();
                world.CreateObject("Evolve", slotObject)->AddComponent<ParticleEffect>();
                SceneObject* floating = world.CreateObject("Damage Text", slotObject);
                floating->GetTransform().SetLocal({0, 1, 0}, Quat::Identity(), Vec3::One() * 0.31f);
                floating->SetActive(false);
                // Added once the models, the label and the effect hang under the slot, so the
                // component never sits on a half-built object.
                auto* slot = slotObject->AddComponent<BulletSwitch>();
                slot->levelText = ComponentHandle<TextLabel3D>(label);
                slot->damageText = ObjectHandle(floating);
                slots.push_back(slot);
            }
        }
    }

    void StartGame() { InGameEventController::Events(engine).OnGameStart.Raise(); }
    void StopGame() { InGameEventController::Events(engine).OnGameStop.Raise(); }
    // The age and the gun level change before the event is raised, so its listeners find the new
    // values already in place.
    void PassPortal() {
        ages->CurrentAge += 1;
        Game().GunLevelCalculate(false);
        InGameEventController::Events(engine).OnPortalAcquired.Raise();
    }
    bool Shown(int level) const {
        return gun->gunMeshes[static_cast<std::size_t>(level)].Get()->ActiveSelf();
    }
    // BuildPlayer gives this child to the sling levels 0 and 1 alone; the gun levels have a muzzle
    // instead.
    SceneObject* Preview(int level) const {
        return gun->gunMeshes[static_cast<std::size_t>(level)].Get()->FindChild(
            GunHolder::kBulletPreviewName);
    }
    // Values come in the order the slots were built: index i stays with "Slot i" even if the rack
    // moves it to another node. Without a rack the result is empty.
    std::vector<float> SlotValues() const {
        std::vector<float> values;
        for (const BulletSwitch* slot : slots) values.push_back(slot->DamageLevel);
        return values;
    }

    std::shared_ptr<const AnimatorController> controller;
    SceneObject* projectile = nullptr;
    SceneObject* weaponObject = nullptr;
    Animator* laterAnimator = nullptr;
    Animator* firstAnimator = nullptr;
    GunController* gun = nullptr;
    ShotController* shots = nullptr;
    ThrowablePoolManager* pool = nullptr;
    Shooter* shooter = nullptr;
    // Stays null, and slots stays empty, when withRack is false.
    SwitchBulletController* rack = nullptr;
    std::vector<BulletSwitch*> slots;
    bool withRack = true;
    int startCapacity = 1;  // the projectiles the pool makes before the first frame
    int maxCapacity = 1000;
    RecordingHapticsBackend* haptics = nullptr;
};

}  // namespace epoch::test
