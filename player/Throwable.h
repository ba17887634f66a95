#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/math/Vec3.h"
#include "platform/render/Trail.h"
#include "platform/tween/Easing.h"
#include "player/BulletHolder.h"

namespace epoch {

class ThrowablePoolManager;

// One projectile: taken from its pool at launch, it flies in a straight line at a
// fixed speed and goes back to the pool when the flight ends or when something it
// hits ends it early. It never dies per shot.
class Throwable : public BulletHolder {
public:
    EPOCH_COMPONENT(Throwable)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    static ThrowableChannels& Events(Engine& engine) { return ChannelsOf<ThrowableChannels>(engine); }

    float damage = 0;
    bool InPool = false;
    ComponentHandle<ThrowablePoolManager> throwablePool;

    // Shows the bullet model of the current weapon level and clears the trails, so
    // a reused projectile draws no streak from where it last was.
    void OpenMesh(std::int32_t currentAge);
    // Starts the flight: speed is in world units per second.
    void MoveTowards(const Vec3& startPos, const Vec3& endPos, float speed, float damage, Ease easeType,
                     bool shouldKillTweens);
    // Ends the flight early (a hit) and hands the projectile back to its pool. A
    // projectile already back in its pool is left alone, so a second contact in the
    // same step cannot hand it back twice.
    void DestroyThrowable();
    void SetPool(ThrowablePoolManager* pool);

protected:
    void OnCreate() override;
    // What a projectile does to what it touches (gates, obstacles, stickmen,
    // pickups...) is handled here once those targets exist; until then it flies
    // through everything.
    void OnContactBegin(const Contact& contact) override;

private:
    void RaiseMovementCompleted();

    // The trails of the bullet models, found once.
    std::vector<ComponentHandle<Trail>> trails;
};

}  // namespace epoch
