/*
 * Keeps a block's health and turns each loss into a shake or a break. Creation gathers the
 * colliders and the label; the start then records the block's rest scale and fills the health.
 * DecreaseHealth filters the hits and passes the rest to LoseHealth, whose result tells it whether
 * this very hit broke the obstacle and the shrinking may begin.
 */
#include "track/ObstacleController.h"

#include "feedback/HitFeedback.h"
#include "feedback/VeltoExtensions.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "track/GameObstacleController.h"
#include "track/TargetTrace.h"

namespace epoch {

void ObstacleController::OnCreate() {
    // A list set by content is kept as it is, even if it names only some of the colliders.
    if (colliders.empty()) FindColliders(Object());
    if (!healthText)
        healthText = ComponentHandle<TextLabel3D>(Object().GetComponentInChildren<TextLabel3D>());
}

void ObstacleController::FindColliders(SceneObject& object) {
    std::vector<Collider*> found;
    object.GetComponents(found);
    for (Collider* collider : found) colliders.emplace_back(collider);
    for (int i = 0; i < object.ChildCount(); ++i) FindColliders(*object.Child(i));
}

void ObstacleController::OnStart() {
    // Taken before the shakes, which get this fixed scale instead of the current one, possibly
    // still enlarged by the last shake.
    if (SceneObject* look = Object().FirstChild()) lookRestScale = look->GetTransform().LocalScale();
    if (SceneObject* effect = Object().FindChild("Crumble Effect"))
        crumbleEffect = ComponentHandle<ParticleEffect>(effect->GetComponent<ParticleEffect>());
    // Replaces currentHealth too, so a different value authored there does not survive the start.
    ChangeHealth(maxHealth);
}

void ObstacleController::Shake() {
    SceneObject* look = Object().FirstChild();
    if (look && !look->IsDestroyed()) VeltoExtensions::VX_Bounce(look, lookRestScale, 0.15f, 1.08f);
}

void ObstacleController::ChangeHealth(float newHealth) {
    maxHealth = newHealth;
    currentHealth = newHealth;
    if (showHealthText) UpdateHealthText();
}

void ObstacleController::UpdateHealthText() {
    TextLabel3D* label = healthText.Get();
    if (!label) {
        VeltoExtensions::VX_Print(GetEngine().GetLog(),
                                  "Health text of object " + Object().Name() + " is not assigned.", "");
        return;
    }
    label->text = VeltoExtensions::VX_ConvertNumberToString(currentHealth, false);
}

void ObstacleController::DisableColliders() {
    for (const ComponentHandle<Collider>& collider : colliders)
        if (Collider* c = collider.Get()) c->SetEnabled(false);
}

bool ObstacleController::LoseHealth(float amount) {
    const float before = currentHealth;
    currentHealth -= amount;
    // A hit of 5 on a health of 2 gives -3, raised to 0 here before the trace and the label read
    // it.
    if (currentHealth < 0) currentHealth = 0;
    TargetTrace::Hit(GetEngine(), Object(), before, currentHealth);
    if (currentHealth > 0) {
        Shake();
        return false;
    }
    broken = true;
    DisableColliders();
    if (ParticleEffect* effect = crumbleEffect.Get()) effect->Play();
    HitFeedback::Break(GetEngine(), Object());
    TargetTrace::Break(GetEngine(), Object());
    return true;
}

void ObstacleController::DecreaseHealth(float amount) {
    // A broken obstacle's volumes are off; a second hit reaching it anyway (two in one
    // step, or a direct call) must not break it again.
    if (isObstacleImmune || broken) return;
    // LoseHealth stands first because it must run on every accepted hit; the component only
    // decides whether a broken obstacle shrinks.
    if (LoseHealth(amount) && Object().GetComponent<GameObstacleController>()) {
        VeltoExtensions::VX_ScaleToZero(&Object(), 0.4f, false, false);
        SceneObject* parent = Object().Parent();
        if (parent && parent->CompareTag("Obstacle"))
            VeltoExtensions::VX_ScaleToZero(parent, 0.4f, false, false);
    }
    // Also reached after the breaking hit, so the label ends on 0.
    if (showHealthText) UpdateHealthText();
}

}  // namespace epoch
