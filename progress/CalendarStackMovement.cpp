/*
 * Eases a stacked page's world x toward the page it is connected to, frame by frame, while Follow
 * is on.
 */
#include "progress/CalendarStackMovement.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void CalendarStackMovement::OnUpdate() {
    if (!Follow) return;
    SceneObject* below = connectedNode.Get();
    if (!below) return;
    Transform& own = GetTransform();
    const Vec3 position = own.Position();
    // A 0.016 s frame closes 0.4 of the gap. From 0.04 s on, the clamp lands on the target instead
    // of overshooting it.
    const float t = std::clamp(kRate * GetEngine().GetTime().DeltaTime(), 0.0f, 1.0f);
    own.SetPosition(
        {position.x + (below->GetTransform().Position().x - position.x) * t, position.y, position.z});
}

}  // namespace epoch
