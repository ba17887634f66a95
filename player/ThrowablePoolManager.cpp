/*
 * Ties a general object pool to projectiles through four callbacks: create, take, return and
 * discard. A shot goes through Take, which wakes the projectile; the end of its flight comes back
 * as an OnMovementCompleted event and leads to ReturnObjectToPool. The InPool flag carries the
 * state between the two: it is set while a projectile is free, and Throwable ignores contacts
 * during that time.
 */
#include "player/ThrowablePoolManager.h"

#include "feedback/VeltoExtensions.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "player/Throwable.h"

namespace epoch {

// The pool has to exist before OnStart fills it. Its callbacks capture this object, which also
// owns the pool.
void ThrowablePoolManager::OnCreate() {
    Pool::Actions actions;
    actions.create = [this] { return CreateThrowable(); };
    actions.onTake = [this](const ComponentHandle<Throwable>& t) { OnTakeThrowableFromPool(t); };
    actions.onReturn = [this](const ComponentHandle<Throwable>& t) { OnReturnThrowableToPool(t); };
    actions.onDiscard = [this](const ComponentHandle<Throwable>& t) { OnDestroyThrowable(t); };
    ThrowablePool =
        std::make_unique<Pool>(GetEngine().GetLog(), std::move(actions), startCapacity, maxCapacity);
}

void ThrowablePoolManager::OnStart() {
    // Made before the level's first frame, so a shot never copies the projectile's
    // model in play.
    if (ThrowablePool && startCapacity > 0) ThrowablePool->Fill(static_cast<std::size_t>(startCapacity));
}

void ThrowablePoolManager::OnEnable() {
    ChannelsOf<ThrowableChannels>(GetEngine())
        .OnMovementCompleted.Subscribe(this, &ThrowablePoolManager::ReturnObjectToPool);
}

// While this is disabled, end-of-flight events do not reach the pool, so projectiles finishing
// then are not handed back by them.
void ThrowablePoolManager::OnDisable() {
    ChannelsOf<ThrowableChannels>(GetEngine())
        .OnMovementCompleted.Unsubscribe(this, &ThrowablePoolManager::ReturnObjectToPool);
}

// The counts are a snapshot taken once per update, so a take or return later in the frame shows in
// the next one.
void ThrowablePoolManager::OnUpdate() {
    if (!ThrowablePool) return;
    InactiveCount = static_cast<std::int32_t>(ThrowablePool->CountFree());
    ActiveCount = static_cast<std::int32_t>(ThrowablePool->CountTaken());
}

Throwable* ThrowablePoolManager::Take() {
    if (!ThrowablePool) return nullptr;
    ComponentHandle<Throwable> taken = ThrowablePool->Take();
    return taken.Get();
}

ComponentHandle<Throwable> ThrowablePoolManager::CreateThrowable() {
    SceneObject* source = ThrowablePrefab.Get();
    Throwable* throwable = nullptr;
    if (source) {
        SceneObject* copy = GetWorld().Instantiate(*source);
        throwable = copy->GetComponent<Throwable>();
        // A template without a Throwable on its root still yields a copy, which must go or each
        // failed try would leave one in the world.
        if (!throwable) GetWorld().Destroy(copy);
    }
    if (!throwable) {
        // Each later take may fail the same way, so the error is logged only the first time.
        if (!reportedNoPrefab) {
            reportedNoPrefab = true;
            GetEngine().GetLog().Error("ThrowablePoolManager: no projectile template with a Throwable");
        }
        return {};
    }
    // Puts a new projectile in the same state as a returned one: owned by this pool, models
    // hidden, InPool set.
    throwable->SetPool(this);
    return ComponentHandle<Throwable>(throwable);
}

void ThrowablePoolManager::OnTakeThrowableFromPool(const ComponentHandle<Throwable>& t) {
    Throwable* throwable = t.Get();
    if (!throwable) return;
    throwable->Object().SetActive(true);
    throwable->InPool = false;
}

void ThrowablePoolManager::OnReturnThrowableToPool(const ComponentHandle<Throwable>& t) {
    Throwable* throwable = t.Get();
    if (!throwable) return;
    throwable->Object().SetActive(false);
    // A leftover tween would go on moving the projectile into its next flight, because Shooter
    // starts that flight without killing tweens.
    Tweens::Kill(throwable->Object());
    throwable->InPool = true;
}

void ThrowablePoolManager::OnDestroyThrowable(const ComponentHandle<Throwable>& t) {
    Throwable* throwable = t.Get();
    if (!throwable) return;
    VeltoExtensions::VX_Print(GetEngine().GetLog(), &throwable->Object(),
                              "destroyed because max number of objects reached.");
    GetWorld().Destroy(&throwable->Object());
}

void ThrowablePoolManager::ReturnObjectToPool(Throwable* t, ThrowablePoolManager* pool) {
    // Every pool hears every projectile; each keeps only its own. A projectile that is
    // already free (a second contact in one step, a return after an early end) stays
    // in the free list once.
    if (pool != this || !t || t->InPool || !ThrowablePool) return;
    // The return callback sets InPool, which is what turns away a second event for the same
    // flight.
    ThrowablePool->Return(ComponentHandle<Throwable>(t));
}

}  // namespace epoch
