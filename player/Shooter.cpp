/*
 * Turns a shot request into a flying projectile: one is taken from the pool, given its look and
 * sent straight ahead. The age is cached at start and again on the portal and initial-year events,
 * so a shot reads only the cached number. Subscriptions last from enable to disable.
 */
#include "player/Shooter.h"

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/AgeController.h"
#include "player/Throwable.h"
#include "player/ThrowablePoolManager.h"

namespace epoch {

void Shooter::OnStart() {
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    throwablePool = ComponentHandle<ThrowablePoolManager>(Object().GetComponent<ThrowablePoolManager>());
    UpdateCurrentAge();
}

void Shooter::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Subscribe(this, &Shooter::UpdateCurrentAge);
    events.OnInitialYearUpgraded.Subscribe(this, &Shooter::UpdateCurrentAge);
}

void Shooter::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Unsubscribe(this, &Shooter::UpdateCurrentAge);
    events.OnInitialYearUpgraded.Unsubscribe(this, &Shooter::UpdateCurrentAge);
}

void Shooter::UpdateCurrentAge() {
    if (const AgeController* ages = _ageController.Get()) CurAge = ages->CurrentAge;
}

Throwable* Shooter::Shoot(float power, float range, float projectileSpeed) {
    ThrowablePoolManager* pool = throwablePool.Get();
    Throwable* t = pool ? pool->Take() : nullptr;
    if (!t) return nullptr;
    const Transform& transform = GetTransform();
    const Vec3 start = transform.Position();
    const Vec3 end = start + transform.Forward() * range;
    t->OpenMesh(CurAge);
    // Range and speed fix the flight time: 20 units at speed 10 take 2 seconds once moving. The
    // false leaves tweens alone, since the pool's return callback has already killed those of a
    // reused projectile.
    t->MoveTowards(start, end, projectileSpeed, power, Ease::Linear, false);
    return t;
}

}  // namespace epoch
