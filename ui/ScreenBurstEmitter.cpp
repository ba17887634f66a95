/*
 * Starts a burst from a copy of the authored settings when the element is enabled, and keeps its
 * id so that disabling stops that same burst.
 */
#include "ui/ScreenBurstEmitter.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace epoch {

void ScreenBurstEmitter::OnEnable() {
    ScreenBurst started = burst;
    if (RectTransform* rect = Object().GetComponent<RectTransform>()) {
        started.start = rect->ScreenPosition();
    } else {
        // Without an interface rectangle, the transform's x and y serve as the start.
        const Vec3 position = GetTransform().Position();
        started.start = {position.x, position.y};
    }
    started.target = attractor;
    started.targetSpace = BurstTargetSpace::Screen;
    burstId = RenderWorld::Of(GetEngine()).StartScreenBurst(started);
}

void ScreenBurstEmitter::OnDisable() {
    if (burstId != 0) RenderWorld::Of(GetEngine()).StopScreenBurst(burstId);
    burstId = 0;
}

}  // namespace epoch
