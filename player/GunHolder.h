#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "player/GunType.h"

namespace epoch {

class Animator;
class ParticleEffect;

// The settings of one weapon model: which trigger plays its shot, what kind it is,
// the bullet seen in it while a shot is readied, its muzzle effect and the hand's
// animator for it. References left empty are taken at creation from the model's
// children: the child named "Bullet Preview", the first particle effect below the
// model (the muzzle) and the animator of the child named "Hand", when present.
class GunHolder : public Component {
public:
    EPOCH_COMPONENT(GunHolder)

    static constexpr const char* kBulletPreviewName = "Bullet Preview";
    static constexpr const char* kHandName = "Hand";

    std::string animationKey;
    GunType _GunType = GunType::Sling;
    ObjectHandle bulletPreview;
    ComponentHandle<ParticleEffect> Effect;
    ComponentHandle<Animator> handHolder;

    template <class V>
    void VisitFields(V& v) {
        v.Field("animationKey", animationKey);
        v.Field("_GunType", _GunType);
    }

protected:
    void OnCreate() override;
};

}  // namespace epoch
