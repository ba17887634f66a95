/*
 * Runs a stickman from its look by age through its attack to its death. OnCreate registers the
 * animation event handlers and finds the references; OnStart scales the health, applies the age,
 * which also decides between throwing and shooting, and sets the pose by kind. OnUpdate waits for
 * the player to come near before a punch, kick or push starts, while the animation events drive
 * the rocks, the bullets and the blows at the gate. Damage meets in StickmanHit, which lets Die
 * run at most once.
 */
#include "track/StickmanController.h"

#include "core/GameChannels.h"
#include "core/GameController.h"
#include "feedback/HitFeedback.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "player/AgeController.h"
#include "track/GateController.h"
#include "track/TargetTrace.h"

namespace epoch {

namespace {

// Searches depth first: a child's whole subtree comes before its next sibling, so of two objects
// with the same name the one in the earlier branch wins, even if the other lies higher up. The
// starting object itself is not compared.
SceneObject* FindBelow(SceneObject& object, std::string_view name) {
    for (int i = 0; i < object.ChildCount(); ++i) {
        SceneObject* child = object.Child(i);
        if (child->Name() == name) return child;
        if (SceneObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

// The template an inactive child stands for, unless content set one.
void ResolveTemplate(ObjectHandle& field, SceneObject& object, const char* childName) {
    if (field) return;
    if (SceneObject* child = object.FindChild(childName)) {
        // The child serves only as a source for copies, so it is switched off; the code that uses
        // a copy switches that copy on.
        child->SetActive(false);
        field = ObjectHandle(child);
    }
}

}  // namespace

void StickmanController::OnCreate() {
    AnimationEvents& events = AnimationEvents::Of(GetEngine());
    // The handlers are bound by these strings, so an animation event has to carry exactly the same
    // text.
    events.Register<StickmanController>("OnThrowingObjectCreated",
                                        &StickmanController::OnThrowingObjectCreated);
    events.Register<StickmanController>("OnStickmanShooting", &StickmanController::OnStickmanShooting);
    events.Register<StickmanController>("OnStickmanHitGate", &StickmanController::OnStickmanHitGate);
    ResolveReferences();
}

void StickmanController::ResolveReferences() {
    SceneObject& self = Object();
    // The order of the children matters: AgeChanged uses the age as an index into this list, so
    // the first child is the model of age 0.
    if (stickmans.empty())
        if (SceneObject* models = self.FindChild("Models"))
            for (int i = 0; i < models->ChildCount(); ++i) stickmans.emplace_back(models->Child(i));
    if (!stickmanUpgradeParticle)
        if (SceneObject* effect = self.FindChild("Upgrade Effect"))
            stickmanUpgradeParticle = ComponentHandle<ParticleEffect>(effect->GetComponent<ParticleEffect>());
    if (!gun) gun = ObjectHandle(FindBelow(self, "Gun"));
    if (!bulletParent) bulletParent = ObjectHandle(FindBelow(self, "Launch Point"));
    if (!rockParent) rockParent = ObjectHandle(FindBelow(self, "Hand"));
    if (!healthSlider) healthSlider = ObjectHandle(self.FindChild("Health Bar"));
    if (!healthFillImage)
        if (SceneObject* bar = healthSlider.Get()) {
            SceneObject* fill = FindBelow(*bar, "Fill");
            healthFillImage = ComponentHandle<Image>(fill ? fill->GetComponent<Image>()
                                                          : bar->GetComponentInChildren<Image>());
        }
    ResolveTemplate(bulletPrefab, self, "Bullet");
    ResolveTemplate(rockPrefab, self, "Rock");
    ResolveTemplate(gateHitParticle, self, "Gate Hit Effect");
    // Only the direct parent is considered. Without a gate from content or from here, WorkableGate
    // returns null and the stickman neither pushes nor strikes.
    if (!gate)
        if (SceneObject* parent = self.Parent(); parent && parent->CompareTag("Gate"))
            gate = ObjectHandle(parent);
}

void StickmanController::OnEnable() {
    Engine& engine = GetEngine();
    // Two channels announce an age and both lead to AgeChanged. OnDisable must undo both
    // subscriptions, or a disabled stickman would still be called.
    ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Subscribe(
        this, &StickmanController::AgeChanged);
    ChannelsOf<AgeControllerChannels>(engine).OnAgeUpgraded.Subscribe(this, &StickmanController::AgeChanged);
}

void StickmanController::OnDisable() {
    Engine& engine = GetEngine();
    ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Unsubscribe(
        this, &StickmanController::AgeChanged);
    ChannelsOf<AgeControllerChannels>(engine).OnAgeUpgraded.Unsubscribe(this,
                                                                        &StickmanController::AgeChanged);
}

void StickmanController::OnStart() {
    Engine& engine = GetEngine();
    // 1. The age controller and the player.
    GameController* game = GameController::Instance(engine);
    if (game) _ageController = game->AgeController;
    playerParent = ObjectHandle(GetWorld().FindByName("Player Parent"));
    // 2. Every fifth level adds a fifth of the level number, up to 10.
    if (game) {
        // Level 15 adds 15 / 5 = 3, so a health of 2 becomes 5; level 12 adds nothing. The cap
        // belongs to this branch: an authored health above 10 is cut to 10 on every fifth level
        // and kept on the others.
        const std::int32_t level = game->playerData.level;
        if (level % 5 == 0) {
            maxHealth += static_cast<float>(level / 5);
            if (maxHealth > 10) maxHealth = 10;
        }
    }
    // 3.-4.
    currentHealth = maxHealth;
    // Needed before AgeChanged below, which may already set the throw or shoot animation.
    if (!anim) {
        Animator* own = Object().GetComponent<Animator>();
        anim = ComponentHandle<Animator>(own ? own : Object().GetComponentInChildren<Animator>());
    }
    // 5. The age of the level, before the set-up by kind.
    const AgeController* ages = _ageController.Get();
    if (!ages)
        engine.GetLog().Error("StickmanController: no age controller; " + Object().Name() +
                              " stays in age 0");
    // Called directly, because the channels report only later changes. It can turn a shooter into
    // a thrower or the reverse, and both the gun and the pose below depend on the result.
    AgeChanged(ages ? ages->CurrentAge : 0);
    // 6. Set-up by kind.
    if (stickmanType != StickmanType::ShooterStickman)
        if (SceneObject* hidden = gun.Get()) hidden->SetActive(false);
    // The puncher, kicker and pusher fall to the default: their pose waits in OnUpdate until the
    // player is near.
    switch (stickmanType) {
        case StickmanType::IdleStickman:
        case StickmanType::ShooterStickman:
        case StickmanType::ThrowerStickman:
            if (SceneObject* bar = healthSlider.Get()) bar->SetActive(true);
            GetTransform().SetLocalEulerAngles({0, 180, 0});
            if (stickmanType == StickmanType::ThrowerStickman) SetAnimBool("Throw");
            if (stickmanType == StickmanType::ShooterStickman) SetAnimBool("Shoot");
            break;
        default:
            break;
    }
}

void StickmanController::OnUpdate() {
    if (!stickmanAnimationStart) {
        const SceneObject* player = playerParent.Get();
        // Compares z alone, so the sideways distance does not matter and a player already past the
        // stickman meets the condition too.
        if (player && player->GetTransform().Position().z >= GetTransform().Position().z - kAttackDistance) {
            // Latched for every kind, so the animation and the turn are set once and not on each
            // frame.
            stickmanAnimationStart = true;
            switch (stickmanType) {
                case StickmanType::PuncherStickman:
                    SetAnimBool("Punch");
                    GetTransform().SetLocalEulerAngles({0, 0, 0});
                    break;
                case StickmanType::KickerStickman:
                    SetAnimBool("Kick");
                    GetTransform().SetLocalEulerAngles({0, 0, 0});
                    break;
                case StickmanType::PusherStickman:
                    carryingGate = true;
                    SetAnimBool("Push");
                    GetTransform().SetLocalEulerAngles({0, 0, 0});
                    break;
                default:
                    break;
            }
        }
    }
    if (carryingGate) {
        // A taken gate flattens and goes: pushing it on would move a dying object.
        if (!WorkableGate()) {
            carryingGate = false;
            return;
        }
        // WorkableGate has just checked the handle, so it can be dereferenced. The step is scaled
        // by the frame time: a speed of 2 and a frame of 0.02 s move the gate 0.04 along its own
        // forward direction. A stickman below the gate is carried along.
        Transform& moved = gate.Get()->GetTransform();
        moved.SetPosition(moved.Position() +
                          moved.Forward() * (GetEngine().GetTime().DeltaTime() * gatePushingSpeed));
    }
}

// Returns null for a gate that is unset, destroyed, deactivated or without a controller. Pushing
// and striking both ask here, so they stop under the same conditions.
GateController* StickmanController::WorkableGate() {
    SceneObject* target = gate.Get();
    if (!target || target->IsDestroyed()) return nullptr;
    // The lookup is remembered by the gate's id and repeated only when `gate` names another
    // object. A failed lookup is remembered as well, so a controller added to the same gate later
    // is not noticed.
    if (!(gateControllerOf == target->Id())) {
        gateController = ComponentHandle<GateController>(target->GetComponent<GateController>());
        gateControllerOf = target->Id();
    }
    GateController* controller = gateController.Get();
    if (!controller || controller->IsDeactivated()) return nullptr;
    return controller;
}

// An age outside the model list keeps the current index: with 3 models, age 5 shows the same model
// again. The choice between rocks and bullets still follows the age as it was passed in.
void StickmanController::AgeChanged(std::int32_t ageIndex) {
    const std::int32_t previous = stickmanIndex;
    const auto count = static_cast<std::int32_t>(stickmans.size());
    // A negative age has no model either.
    if (ageIndex >= 0 && ageIndex <= count - 1) stickmanIndex = ageIndex;
    // All models go off before one comes on, so a single one is left whichever were active in the
    // content.
    for (const ObjectHandle& model : stickmans)
        if (SceneObject* m = model.Get()) m->SetActive(false);
    // Compares the index, not the age, so an age without a model of its own plays no effect.
    if (stickmanIndex != previous)
        if (ParticleEffect* effect = stickmanUpgradeParticle.Get()) {
            effect->Object().SetActive(true);
            effect->Play();
        }
    if (stickmanIndex >= 0 && stickmanIndex < count)
        if (SceneObject* shown = stickmans[static_cast<std::size_t>(stickmanIndex)].Get())
            shown->SetActive(true);
    if (stickmanType == StickmanType::ShooterStickman || stickmanType == StickmanType::ThrowerStickman) {
        if (ageIndex <= kLastRockAge) {
            stickmanType = StickmanType::ThrowerStickman;
            SetAnimBool("Throw");
        } else {
            stickmanType = StickmanType::ShooterStickman;
            SetAnimBool("Shoot");
        }
    }
}

void StickmanController::OnThrowingObjectCreated() {
    SceneObject* hand = rockParent.Get();
    if (!hand) {
        GetEngine().GetLog().Error("StickmanController: " + Object().Name() + " has no hand to hold a rock");
        return;
    }
    // One rock serves all throws: it is created at the first event and brought back to the hand at
    // the later ones.
    if (!rock) {
        const SceneObject* source = rockPrefab.Get();
        if (!source) {
            GetEngine().GetLog().Error("StickmanController: " + Object().Name() + " has no rock template");
            return;
        }
        rock = ObjectHandle(GetWorld().Instantiate(*source, GetTransform().Position(), Quat::Identity()));
    }
    SceneObject* held = rock.Get();
    // The rock may still be flying from the last throw; that tween would pull it out of the hand
    // and switch it off on arrival.
    Tweens::Kill(*held);
    held->SetParent(hand, false);
    held->GetTransform().SetLocalPosition({0, 0, 0});
    held->GetTransform().SetLocalRotation(Quat::Identity());
    held->SetActive(true);
}

void StickmanController::OnStickmanShooting() {
    SceneObject* launch = bulletParent.Get();
    if (!launch) {
        GetEngine().GetLog().Error("StickmanController: " + Object().Name() + " has no launch point");
        return;
    }
    SceneObject* projectile = nullptr;
    if (stickmanType != StickmanType::ThrowerStickman) {
        // The bullet is created once and reused, so a new shot takes back one that is still on its
        // way.
        if (!bullet) {
            const SceneObject* source = bulletPrefab.Get();
            if (!source) {
                GetEngine().GetLog().Error("StickmanController: " + Object().Name() +
                                           " has no bullet template");
                return;
            }
            bullet =
                ObjectHandle(GetWorld().Instantiate(*source, GetTransform().Position(), Quat::Identity()));
        }
        projectile = bullet.Get();
    } else {
        // The hand's own first child is not a rock: with one child or none there is
        // nothing to throw.
        SceneObject* hand = rockParent.Get();
        if (!hand || hand->ChildCount() <= 1) return;
        // Relies on the held rock being the last of the hand's children.
        projectile = hand->LastChild();
    }
    // A reused bullet still in flight starts a new flight.
    Tweens::Kill(*projectile);
    // The launch point is the parent only for a moment, to give the projectile its place and
    // direction. Once detached, it no longer follows the stickman's movements.
    projectile->SetParent(launch, false);
    projectile->GetTransform().SetLocalPosition({0, 0, 0});
    projectile->GetTransform().SetLocalRotation(Quat::Identity());
    projectile->SetActive(true);
    projectile->Detach(true);
    const Transform& placed = projectile->GetTransform();
    // The flight runs against the projectile's forward direction: with a forward of (0, 0, 1) the
    // end lies kFlightDistance lower on z.
    const Vec3 end = placed.Position() - placed.Forward() * kFlightDistance;
    // Arrival switches the projectile off without destroying it, which keeps it available for the
    // next attack.
    Tweens::Move(*projectile, end, 1).SetSpeed(throwSpeed).SetEase(Ease::Linear).OnComplete([projectile] {
        projectile->SetActive(false);
    });
}

void StickmanController::OnStickmanHitGate() {
    // A gate that is gone or taken (flattening before it goes) is left alone: a bounce
    // now would stop its flatten and bring it back.
    GateController* target = WorkableGate();
    if (!target) return;
    // Created at the first blow and kept as a child; later blows only place it and play it again.
    // Without a template the blow still lands, just without an effect.
    if (!particle) {
        if (const SceneObject* source = gateHitParticle.Get()) {
            SceneObject* effect =
                GetWorld().Instantiate(*source, GetTransform().Position(), Quat::Identity());
            effect->SetParent(&Object(), true);
            particle = ObjectHandle(effect);
        }
    }
    if (SceneObject* effect = particle.Get()) {
        // Offsets in the stickman's own space: the kick bursts at height 1.4, the punch at 2.3,
        // and other kinds use the origin.
        Vec3 at{0, 0, 0};
        if (stickmanType == StickmanType::KickerStickman) at = {-0.3f, 1.4f, 1};
        if (stickmanType == StickmanType::PuncherStickman) at = {-0.5f, 2.3f, 1.5f};
        effect->GetTransform().SetLocalPosition(at);
        effect->SetActive(true);
        if (ParticleEffect* burst = effect->GetComponent<ParticleEffect>()) burst->Play();
    }
    // The sign turns the blow into a loss: a gateDamageValue of 2 reaches a plain gate as -2 and
    // is added to its amount. A layer that still stands breaks one step whatever the number. Null
    // says that no projectile is involved.
    target->TakeDamage(-gateDamageValue, nullptr);
}

void StickmanController::StickmanHit(float amount) {
    // A dead stickman's volume is off; a second hit reaching it anyway (two in one
    // step, or the player and a shot together) must not kill and pay again.
    if (dead) return;
    const float before = currentHealth;
    currentHealth -= amount;
    TargetTrace::Hit(GetEngine(), Object(), before, currentHealth);
    // A health of 3 out of 4 sends the bar to 0.75. A maximum of 0 gives 0 in place of a division
    // by zero.
    SetSlider(maxHealth != 0 ? currentHealth / maxHealth : 0, 0.25f, true);
    // Set on the killing hit too; Die then adds its own trigger in the same call.
    SetAnimTrigger("Hit");
    if (currentHealth <= 0) Die();
}

void StickmanController::Die() {
    // Set before anything else, so a hit arriving during the steps below is ignored.
    dead = true;
    // Ends a push under way; otherwise OnUpdate would keep moving the gate for a dead pusher.
    carryingGate = false;
    std::vector<Collider*> volumes;
    Object().GetComponents(volumes);
    // Only trigger volumes on the stickman's own object go off; its solid colliders, and those of
    // its children, are left as they are.
    for (Collider* volume : volumes)
        if (volume->IsTrigger()) volume->SetEnabled(false);
    SetAnimTrigger("Die");
    HitFeedback::Break(GetEngine(), Object());
    // Traced where it stood in the layout, before it falls free.
    TargetTrace::Death(GetEngine(), Object());
    GameController* game = GameController::Instance(GetEngine());
    if (game) TargetTrace::Payment(GetEngine(), Object(), game->GetIncome(), true);
    // The parent may be a gate; once detached, the dying stickman no longer moves or disappears
    // with it.
    Object().Detach(true);
    if (game) {
        game->Collect(&Object(), 1, true, false);
    } else {
        GetEngine().GetLog().Error("StickmanController: no game controller; " + Object().Name() +
                                   " pays nothing");
    }
    // The delay leaves one second at full size for the death animation before the half-second
    // shrink.
    Tweens::Scale(Object(), Vec3{0, 0, 0}, 0.5f).SetDelay(1);
}

void StickmanController::StickmanHitByPlayer() {
    hitByPlayerCount += 1;
    // The count was raised just above, so from 0 the first contact already makes it 1 and takes
    // all the health left: 6 loses 6, reaches 0 and Die follows.
    StickmanHit(hitByPlayerCount >= 1 ? currentHealth : currentHealth * 0.5f);
}

void StickmanController::SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull) {
    Image* fill = healthFillImage.Get();
    if (!fill) return;
    // A second hit within the quarter second would otherwise leave two tweens writing the same
    // bar.
    Tweens::Kill(fill->Object());
    const FloatAccessor amount{
        [](void* image) { return static_cast<Image*>(image)->FillAmount(); },
        [](void* image, float value) { static_cast<Image*>(image)->SetFillAmount(value); }, fill};
    // The tween ends silently with the image or with the stickman, so both may be held.
    Tweens::Property(*fill, amount, fillAmount, duration)
        .SetOwner(Object().Id())
        .OnComplete([this, fill, shouldDeactiveWhenFull] {
            // Whatever the parameter's name suggests, this bar goes when it is empty: the test is
            // for 0, where the stackable's slider tests for 1.
            if (shouldDeactiveWhenFull && fill->FillAmount() == 0.0f)
                if (SceneObject* bar = healthSlider.Get()) bar->SetActive(false);
        });
}

// Without an animator this does nothing, as does SetAnimTrigger, so hits, death and payment still
// run their course.
void StickmanController::SetAnimBool(const char* name) {
    if (Animator* animator = anim.Get()) animator->SetBool(name, true);
}

void StickmanController::SetAnimTrigger(const char* name) {
    if (Animator* animator = anim.Get()) animator->SetTrigger(name);
}

}  // namespace epoch
