/*
 * Runs one rack slot: it refreshes the bullet model on weapon events, shows the slot's value, and
 * steps to the next ring node when OnSwitchAllDamages is raised. Creation finds the labels, and
 * start records the resting scale and makes the first model refresh before setting IsRuntime, so
 * that refresh leaves the floating label alone. Later scale tweens aim at the recorded scale and
 * not at the current one.
 */
#include "player/BulletSwitch.h"

#include <cstdio>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/AgeController.h"
#include "player/NodeMovement.h"

namespace epoch {

namespace {

// Where the floating label rests between refreshes, and how it rises.
constexpr float kDamageTextScale = 0.31f;
constexpr Vec3 kDamageTextRest{0, 1, 0};
constexpr float kDamageTextRise = 5;
constexpr float kDamageTextSeconds = 2;

}  // namespace

std::string BulletSwitch::ValueText(float value) {
    char text[32];
    // Seven significant digits without trailing zeros. From ten million up the text turns to
    // exponent form: 1234567 stays "1234567", but 12345678 becomes "1.234568e+07".
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

void BulletSwitch::OnCreate() {
    // The base fills bulletMeshes, which BulletOfCurrentAge needs when OnStart calls it.
    BulletHolder::OnCreate();
    if (!levelText)
        if (SceneObject* value = Object().FindChild("Value"))
            if (TextLabel3D* label = value->GetComponent<TextLabel3D>())
                levelText = ComponentHandle<TextLabel3D>(label);
    if (!damageText)
        if (SceneObject* floating = Object().FindChild("Damage Text")) damageText = ObjectHandle(floating);
}

void BulletSwitch::OnStart() {
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    // Must be read before a tween changes the scale, since ScaleUp and GetNewParent return to it.
    // Only x is read, and it stands for all three axes.
    firstScale = GetTransform().LocalScale().x;
    BulletOfCurrentAge();
    // Found by position, not by name, so reordering the slot's children changes which effect
    // plays.
    if (SceneObject* effectChild = Object().Child(2))
        if (ParticleEffect* effect = effectChild->GetComponent<ParticleEffect>())
            evolvePortal = ComponentHandle<ParticleEffect>(effect);
    IsRuntime = true;
}

void BulletSwitch::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnSwitchAllDamages.Subscribe(this, &BulletSwitch::GetNewParent);
    events.OnInitialYearUpgraded.Subscribe(this, &BulletSwitch::BulletOfCurrentAge);
    // Checkpoints and portals both swap the model and play the effect; the initial year upgrade
    // above only swaps the model.
    events.OnCheckpointWeaponChange.Subscribe(this, &BulletSwitch::BulletOfCurrentAge);
    events.OnCheckpointWeaponChange.Subscribe(this, &BulletSwitch::EvolveEffect);
    events.OnPortalAcquired.Subscribe(this, &BulletSwitch::BulletOfCurrentAge);
    events.OnPortalAcquired.Subscribe(this, &BulletSwitch::EvolveEffect);
}

void BulletSwitch::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    // Each pair here must match one in OnEnable, or a disabled slot would go on receiving that
    // event.
    events.OnSwitchAllDamages.Unsubscribe(this, &BulletSwitch::GetNewParent);
    events.OnInitialYearUpgraded.Unsubscribe(this, &BulletSwitch::BulletOfCurrentAge);
    events.OnCheckpointWeaponChange.Unsubscribe(this, &BulletSwitch::BulletOfCurrentAge);
    events.OnCheckpointWeaponChange.Unsubscribe(this, &BulletSwitch::EvolveEffect);
    events.OnPortalAcquired.Unsubscribe(this, &BulletSwitch::BulletOfCurrentAge);
    events.OnPortalAcquired.Unsubscribe(this, &BulletSwitch::EvolveEffect);
}

void BulletSwitch::SetFirstValue(float newDamage) {
    DamageLevel = newDamage;
    if (TextLabel3D* label = levelText.Get()) label->text = ValueText(newDamage);
}

void BulletSwitch::LevelUpThis() {
    if (ParticleEffect* effect = evolvePortal.Get()) effect->Play();
    ScaleUp();
}

void BulletSwitch::ScaleUp() {
    // Both targets come from firstScale, so repeated calls do not add up: a slot resting at 1
    // grows to 1.3 and returns to 1, in 0.1 seconds each way.
    Tweens::Scale(Object(), firstScale + 0.3f, kTurnSeconds).OnComplete([this] {
        Tweens::Scale(Object(), firstScale, kTurnSeconds);
    });
}

void BulletSwitch::EvolveEffect() {
    if (ParticleEffect* effect = evolvePortal.Get()) effect->Play();
}

void BulletSwitch::GetNewParent() {
    SceneObject* node = Object().Parent();
    NodeMovement* old = node ? node->GetComponent<NodeMovement>() : nullptr;
    SceneObject* next = old ? old->nextPoint.Get() : nullptr;
    // Without a parent node, a NodeMovement on it or a next point, the slot stays where it is.
    if (!next) return;
    SceneObject& slot = Object();
    slot.SetParent(next);
    Transform& t = slot.GetTransform();
    // IsFirst is read from the node being left, not from the one just joined. Other slots slide to
    // the new node's origin instead of popping up.
    if (old->IsFirst) {
        // From the head to the back of the ring: it pops up there.
        t.SetLocalScale(0.0f);
        Tweens::Scale(slot, firstScale, kTurnSeconds);
        t.SetLocalPosition({0, 0, 0});
    } else {
        Tweens::LocalMove(slot, {0, 0, 0}, kTurnSeconds);
    }
}

void BulletSwitch::BulletOfCurrentAge() {
    DisableAllBulletMesh();
    const AgeController* ages = _ageController.Get();
    // The age is only stored here; the model is picked by the weapon level below.
    ageLevel = ages ? ages->CurrentAge : 0;
    const std::int32_t level = WeaponLevel();
    GetEngine().GetLog().Info("game" + std::to_string(level));
    OpenCurrentBulletMesh(level);
    if (!IsRuntime) return;
    SceneObject* label = damageText.Get();
    if (!label) return;
    label->SetActive(true);
    // The label shrinks while it rises: from its rest at y 1 it reaches y 6 in two seconds, then
    // the callback hides it and restores scale and position for the next use.
    Tweens::Scale(*label, 0.0f, kDamageTextSeconds);
    // The label is the slot's own child, so the slot outlives the rise.
    Tweens::LocalMoveY(*label, label->GetTransform().LocalPosition().y + kDamageTextRise, kDamageTextSeconds)
        .OnComplete([this] {
            // The handle is read again because the label may have gone during the two seconds.
            SceneObject* done = damageText.Get();
            if (!done) return;
            done->SetActive(false);
            done->GetTransform().SetLocalScale(kDamageTextScale);
            done->GetTransform().SetLocalPosition(kDamageTextRest);
        });
}

}  // namespace epoch
