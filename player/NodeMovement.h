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
    // Left empty, the next point is the previous node among the parent's children (the
    // first node's is the last), so each shot moves every slot one node towards the head.
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace epoch
