/*
 * Keeps the weapon's model, animator and fire rate in step with the game's age and weapon level,
 * and drives the shot animation. GetCurrentGunValues picks the animator, model and holder anew,
 * and ShotOrder triggers the shot on what was picked. The two share _GunAnimator, currentGunHolder
 * and currentAnimationKey, so after a change of weapon the refresh has to come before the shot
 * order. CanShot gates the orders and follows the game-start and game-stop channels.
 */
#include "player/GunController.h"

#include "feedback/HitFeedback.h"

#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/AgeController.h"
#include "player/GunHolder.h"

namespace epoch {

namespace {

// Depth first: a child is tested before its own descendants, and those before the next sibling.
// The root itself is not tested, and the first match wins when a name occurs twice.
SceneObject* FindDescendant(SceneObject& root, const std::string& name) {
    for (int i = 0; i < root.ChildCount(); ++i) {
        SceneObject* child = root.Child(i);
        if (!child) continue;
        if (child->Name() == name) return child;
        if (SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void GunController::OnCreate() {
    if (gunMeshes.empty())
        for (int level = 0;; ++level) {
            // The list index is the weapon level, so the search ends at the first missing number:
            // with "Level 0", "Level 1" and "Level 3" present, two models are listed.
            SceneObject* model = FindDescendant(Object(), LevelName(level));
            if (!model) break;
            gunMeshes.push_back(ObjectHandle(model));
        }
}

void GunController::OnStart() {
    // Taken before the refresh below, which reads the age through it; without an age controller
    // the age counts as 0.
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    GetCurrentGunValues();
    SceneObject* effectChild = Object().Child(1);
    ParticleEffect* effect = effectChild ? effectChild->GetComponent<ParticleEffect>() : nullptr;
    if (effect)
        evolveEffect = ComponentHandle<ParticleEffect>(effect);
    else
        GetEngine().GetLog().Error("GunController: no evolve effect on the weapon's second child");
}

void GunController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    // ShotOrder does nothing until CanShot is set, hence CanShotStart is subscribed ahead of it.
    // In the same way the refreshes stand ahead of ShotOrder, whose trigger is meant for the new
    // weapon's animator.
    events.OnGameStart.Subscribe(this, &GunController::CanShotStart);
    events.OnGameStart.Subscribe(this, &GunController::ShotOrder);
    events.OnGameStop.Subscribe(this, &GunController::CanShotStop);
    events.OnPortalAcquired.Subscribe(this, &GunController::GetCurrentGunValues);
    events.OnPortalAcquired.Subscribe(this, &GunController::ShotOrder);
    events.OnCheckpointWeaponChange.Subscribe(this, &GunController::GetCurrentGunValues);
    events.OnCheckpointWeaponChange.Subscribe(this, &GunController::ShotOrder);
    events.OnInitialYearUpgraded.Subscribe(this, &GunController::GetCurrentGunValues);
}

void GunController::OnDisable() {
    // Mirrors OnEnable pair for pair; a subscription added there needs its counterpart here.
    auto& events = InGameEventController::Events(GetEngine());
    events.OnGameStart.Unsubscribe(this, &GunController::CanShotStart);
    events.OnGameStart.Unsubscribe(this, &GunController::ShotOrder);
    events.OnGameStop.Unsubscribe(this, &GunController::CanShotStop);
    events.OnPortalAcquired.Unsubscribe(this, &GunController::GetCurrentGunValues);
    events.OnPortalAcquired.Unsubscribe(this, &GunController::ShotOrder);
    events.OnCheckpointWeaponChange.Unsubscribe(this, &GunController::GetCurrentGunValues);
    events.OnCheckpointWeaponChange.Unsubscribe(this, &GunController::ShotOrder);
    events.OnInitialYearUpgraded.Unsubscribe(this, &GunController::GetCurrentGunValues);
}

float GunController::GameFireRate() const {
    const GameController* game = GameController::Instance(GetEngine());
    return game ? game->GetFireRate() : 1.0f;
}

std::int32_t GunController::CurrentAge() const {
    const AgeController* ages = _ageController.Get();
    return ages ? ages->CurrentAge : 0;
}

Animator* GunController::AnimatorOfChild(int index) const {
    SceneObject* child = Object().Child(index);
    return child ? child->GetComponent<Animator>() : nullptr;
}

void GunController::GetCurrentGunValues() {
    // 1. A change of weapon (not the first refresh) hides the readied bullet and shows the evolve effect.
    const bool evolving = static_cast<bool>(currentGunHolder);
    // PreviewClose works on currentGunHolder, so it must run while that still names the old
    // weapon.
    if (evolving) {
        PreviewClose();
        if (ParticleEffect* effect = evolveEffect.Get()) effect->Play();
    }
    // 2.-3. The age's animator, started again from its default state.
    AgeLevel = CurrentAge();
    Animator* animator = AnimatorOfChild(AgeLevel < 1 ? 2 : 0);
    _GunAnimator = ComponentHandle<Animator>(animator);
    if (animator) {
        animator->Rebind();
        animator->Update(0);
    } else {
        GetEngine().GetLog().Error(std::string("GunController: no animator on the weapon's child ") +
                                   (AgeLevel < 1 ? "2" : "0"));
    }
    // 4.-5. The model of the weapon level.
    const GameController* game = GameController::Instance(GetEngine());
    const std::int32_t level = game ? game->GunLevel : 0;
    // A level outside the list, such as 3 with three models, gives no model: the holder is
    // emptied, the previous animation key stays and the listed models all end up hidden.
    SceneObject* model = level >= 0 && level < static_cast<std::int32_t>(gunMeshes.size())
                             ? gunMeshes[static_cast<std::size_t>(level)].Get()
                             : nullptr;
    GunHolder* holder = model ? model->GetComponent<GunHolder>() : nullptr;
    currentGunHolder = ComponentHandle<GunHolder>(holder);
    if (holder) {
        currentAnimationKey = holder->animationKey;
    } else {
        GetEngine().GetLog().Error("GunController: no weapon model with a GunHolder for weapon level " +
                                   std::to_string(level));
    }
    // Hiding the whole list first leaves at most one of its models showing, whichever was active
    // before.
    DisableAllMeshes();
    if (model) model->SetActive(true);
    // The burst of light on the model just shown.
    if (evolving) HitFeedback::Evolve(GetEngine(), model ? *model : Object());
    // 6.
    GetFireRate(GameFireRate());
}

void GunController::GetFireRate(float _firerate) {
    // Weapon and hand get the same rate, so their shot animations keep pace with each other.
    if (Animator* animator = _GunAnimator.Get()) animator->SetFloat(kFireRateParameter, _firerate);
    if (GunHolder* holder = currentGunHolder.Get())
        if (Animator* hand = holder->handHolder.Get()) hand->SetFloat(kFireRateParameter, _firerate);
}

void GunController::ShotOrder() {
    if (!CanShot) return;
    GunHolder* holder = currentGunHolder.Get();
    if (holder)
        if (SceneObject* preview = holder->bulletPreview.Get()) preview->SetActive(true);
    // Read again for each order, so a rate changed since the last refresh counts for this shot,
    // and set before the triggers start the animation.
    GetFireRate(GameFireRate());
    if (Animator* animator = _GunAnimator.Get()) animator->SetTrigger(currentAnimationKey);
    if (holder)
        if (Animator* hand = holder->handHolder.Get()) hand->SetTrigger(currentAnimationKey);
}

void GunController::PreviewClose() {
    GunHolder* holder = currentGunHolder.Get();
    if (!holder) return;
    if (SceneObject* preview = holder->bulletPreview.Get()) preview->SetActive(false);
    // Every kind hides its bullet; the muzzle effect and the recoil are for guns alone.
    if (holder->_GunType != GunType::Gun) return;
    SceneObject& weapon = Object();
    if (ParticleEffect* muzzle = holder->Effect.Get()) muzzle->Play();
    Tweens::LocalRotate(weapon, {kRecoilTilt, 0, 0}, kRecoilSeconds);
    // The way back starts when the pull ends, so the recoil takes 0.1 + 0.1 = 0.2 seconds. It
    // returns to zero rotation and z 0, not to a remembered pose, so the weapon object must rest
    // there.
    Tweens::LocalMoveZ(weapon, kRecoilPull, kRecoilSeconds).OnComplete([this] {
        SceneObject& back = Object();
        Tweens::LocalRotate(back, {0, 0, 0}, kRecoilSeconds);
        Tweens::LocalMoveZ(back, 0, kRecoilSeconds);
    });
}

void GunController::DisableAllMeshes() {
    for (const ObjectHandle& entry : gunMeshes)
        if (SceneObject* model = entry.Get()) model->SetActive(false);
}

}  // namespace epoch
