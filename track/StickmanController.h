#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectId.h"

namespace epoch {

class Animator;
class AgeController;
class Collider;
class GateController;
class Image;
class ParticleEffect;

// An animated figure on the track. Idle, shooting and throwing stickmen face the runner
// with a health bar (shooters and throwers attack with bullets or rocks: rocks up to age
// index 4, a gun from age index 5); pushers, kickers and punchers work on their buff
// gate once the player is within 30 units. Projectiles take health away; a dead
// stickman falls, pays the income (banked) once and shrinks away after a second. It
// shows the model of the current age and changes it when the age changes.
//
// Shots, throws and gate hits come from its animation clips, through the events
// "OnThrowingObjectCreated", "OnStickmanShooting" and "OnStickmanHitGate".
//
// References content does not set are found once, at creation, by child name:
// "Models" (one child per age, in age order), "Upgrade Effect", "Gun", "Launch Point",
// "Hand" (the thrower's rock holder, found anywhere below), "Health Bar" (the fill is
// the image named "Fill" below it, or its first image); the bullet, rock and gate-hit effect templates are
// the inactive children "Bullet", "Rock" and "Gate Hit Effect"; the gate is the parent when the parent is
// tagged "Gate". The animator is the stickman's own (or the first below it).
class StickmanController : public Component {
public:
    EPOCH_COMPONENT(StickmanController)

    enum class StickmanType {
        IdleStickman = 0,
        ShooterStickman = 1,
        ThrowerStickman = 2,
        PusherStickman = 3,
        KickerStickman = 4,
        PuncherStickman = 5,
    };

    // The player within this many units behind the stickman (along Z) starts the attack.
    static constexpr float kAttackDistance = 30;
    // Throwers up to this age index, shooters after it.
    static constexpr std::int32_t kLastRockAge = 4;
    // How far bullets and rocks fly.
    static constexpr float kFlightDistance = 15;

    std::vector<ObjectHandle> stickmans;
    std::int32_t stickmanIndex = 0;
    ComponentHandle<ParticleEffect> stickmanUpgradeParticle;
    ComponentHandle<AgeController> _ageController;
    ObjectHandle gun;
    ObjectHandle bulletParent;
    ObjectHandle bulletPrefab;
    ObjectHandle bullet;
    ObjectHandle rockParent;
    ObjectHandle rockPrefab;
    float throwSpeed = 20;
    ObjectHandle rock;
    ObjectHandle gate;
    float gatePushingSpeed = 2;
    ObjectHandle gateHitParticle;
    float gateDamageValue = 1;
    ObjectHandle particle;
    bool carryingGate = false;
    ObjectHandle healthSlider;
    ComponentHandle<Image> healthFillImage;
    float maxHealth = 3;
    float currentHealth = 0;
    ComponentHandle<Animator> anim;
    bool stickmanAnimationStart = false;
    ObjectHandle playerParent;
    StickmanType stickmanType = StickmanType::IdleStickman;
    float hitByPlayerCount = 0;

    StickmanType GetStickmanType() const { return stickmanType; }
    // A projectile's damage.
    void StickmanHit(float amount);
    // The player ran into the stickman: the first contact takes all its health.
    void StickmanHitByPlayer();
    // Tweens the health bar's fill; an emptied bar hides when asked.
    void SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull);
    // Animation events.
    void OnStickmanShooting();
    void OnThrowingObjectCreated();
    void OnStickmanHitGate();
    // Shows the model of the age (the previous one when the list has none for it) and
    // picks rocks or bullets for shooters and throwers.
    void AgeChanged(std::int32_t ageIndex);

    bool IsDead() const { return dead; }

    template <class V>
    void VisitFields(V& v) {
        v.Field("stickmanType", stickmanType);
        v.Field("maxHealth", maxHealth);
        v.Field("throwSpeed", throwSpeed);
        v.Field("gatePushingSpeed", gatePushingSpeed);
        v.Field("gateDamageValue", gateDamageValue);
        v.Field("stickmanIndex", stickmanIndex);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void ResolveReferences();
    // The gate while it can still be worked on: present and not taken.
    GateController* WorkableGate();
    void SetAnimBool(const char* name);
    void SetAnimTrigger(const char* name);
    void Die();

    bool dead = false;
    // The gate's controller, looked up again only when `gate` names another object.
    ComponentHandle<GateController> gateController;
    ObjectId gateControllerOf;
};

}  // namespace epoch
