/*
 * Links a node to its ring neighbour once at creation, then each frame eases its x towards the
 * connected node while Follow is on.
 */
#include "player/NodeMovement.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void NodeMovement::OnCreate() {
    if (nextPoint) return;
    const SceneObject* ring = Object().Parent();
    if (!ring) return;
    const int count = ring->ChildCount();
    const int own = Object().SiblingIndex();
    for (int step = 1; step < count; ++step) {
        // Adding count keeps the index from going negative: node 0 of 4 tries 3, then 2, then 1.
        // Siblings without a NodeMovement are passed over.
        SceneObject* candidate = ring->Child((own - step + count) % count);
        if (candidate && candidate->GetComponent<NodeMovement>()) {
            nextPoint = ObjectHandle(candidate);
            return;
        }
    }
}

void NodeMovement::OnUpdate() {
    if (!Follow) return;
    SceneObject* target = connectedNode.Get();
    if (!target) return;
    Transform& t = GetTransform();
    const Vec3 at = t.Position();
    const float tx = target->GetTransform().Position().x;
    // The share of the gap closed this frame: 16 * 0.02 = 0.32 at 50 frames a second. The cap at 1
    // stops a long frame from overshooting.
    const float step = std::clamp(kFollowRate * GetEngine().GetTime().DeltaTime(), 0.0f, 1.0f);
    t.SetPosition({at.x + (tx - at.x) * step, at.y, at.z});
}

}  // namespace epoch
