#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// A node of the bullet rack's ring: it holds one slot as its child, knows the next
// node of the ring and, when Follow is on, sways sideways after the node it is
// connected to (only x follows; height and depth stay).
class NodeMovement : public Component {
public:
    EPOCH_COMPONENT(NodeMovement)

    static constexpr float kFollowRate = 16;

    ObjectHandle connectedNode;
    bool Follow = false;
    ObjectHandle nextPoint;
    bool IsFirst = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("Follow", Follow);
        v.Field("IsFirst", IsFirst);
    }

protected:
    void OnUpdate() override;
};

}  // namespace epoch
