#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/ObjectPool.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Throwable;

// Owns the projectile pool of the shooter on the same object: `startCapacity`
// projectiles are made from ThrowablePrefab before the level's first frame (the
// most a level has in flight, so play does not copy the model), more only when
// none is free; they are taken for each shot and handed back when their flight ends.
class ThrowablePoolManager : public Component {
public:
    EPOCH_COMPONENT(ThrowablePoolManager)

    using Pool = ObjectPool<ComponentHandle<Throwable>>;

    ThrowablePoolManager() = default;
    // A copy builds its own pool at its creation.
    ThrowablePoolManager(const ThrowablePoolManager& other)
        : Component(other),
          ThrowablePrefab(other.ThrowablePrefab),
          startCapacity(other.startCapacity),
          maxCapacity(other.maxCapacity) {}

    std::unique_ptr<Pool> ThrowablePool;
    // The projectile template (a Throwable on its root).
    ObjectHandle ThrowablePrefab;
    std::int32_t startCapacity = 10;
    std::int32_t maxCapacity = 1000;
    std::int32_t InactiveCount = 0;
    std::int32_t ActiveCount = 0;

    // Takes a free projectile, or makes one. Null without a usable template.
    Throwable* Take();

    ComponentHandle<Throwable> CreateThrowable();
    void OnTakeThrowableFromPool(const ComponentHandle<Throwable>& t);
    void OnReturnThrowableToPool(const ComponentHandle<Throwable>& t);
    void OnDestroyThrowable(const ComponentHandle<Throwable>& t);
    void ReturnObjectToPool(Throwable* t, ThrowablePoolManager* pool);

    template <class V>
    void VisitFields(V& v) {
        v.Field("startCapacity", startCapacity);
        v.Field("maxCapacity", maxCapacity);
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    bool reportedNoPrefab = false;
};

}  // namespace epoch
