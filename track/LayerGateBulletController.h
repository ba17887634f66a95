#pragma once

#include "platform/scene/Component.h"

namespace epoch {

// One bullet slot of a layer gate's drum: inactive until a hit lodges a bullet in it.
class LayerGateBulletController : public Component {
public:
    EPOCH_COMPONENT(LayerGateBulletController)

    // Set when a hit claims the slot (the slot shows a little later).
    bool isActivated = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("isActivated", isActivated);
    }
};

}  // namespace epoch
