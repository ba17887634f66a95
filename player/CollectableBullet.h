#pragma once

#include <cstdint>

#include "platform/scene/Handle.h"
#include "player/BulletHolder.h"

namespace epoch {

class AgeController;
class BulletSwitch;
class TextLabel3D;

// A bullet pickup on the track: its count grows when it is shot, and when the rack
// runs through it the bullet (child 0) jumps into the weakest slot, whose value
// becomes the count. A pickup that no slot is weaker than shrinks away.
class CollectableBullet : public BulletHolder {
public:
    EPOCH_COMPONENT(CollectableBullet)

    ComponentHandle<TextLabel3D> _countText;
    ObjectHandle standObject;
    std::int32_t health = 1;

    void GetDamage(float damage);
    void CollectBullet(BulletSwitch* posToGo);
    void DisActive();
    void GetCurrentAgeMesh();
    void CountTextUpdate();
    void ScaleUp();

    template <class V>
    void VisitFields(V& v) {
        v.Field("health", health);
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Handled once: a second contact finds no volume to touch.
    void SwitchOffVolumes();

    ComponentHandle<AgeController> _ageController;
};

}  // namespace epoch
