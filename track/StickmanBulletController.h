#pragma once

#include "platform/scene/Component.h"

namespace epoch {

// Marks a stickman's bullet or rock: the player's contact routing deactivates it,
// knocks the player back and gives a haptic pulse. No behaviour of its own.
class StickmanBulletController : public Component {
public:
    EPOCH_COMPONENT(StickmanBulletController)

    template <class V>
    void VisitFields(V&) {}
};

}  // namespace epoch
