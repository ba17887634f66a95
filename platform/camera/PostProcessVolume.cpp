/*
 * Lists the volume with its engine's RenderWorld while enabled; disabling tolerates a RenderWorld
 * that is already gone.
 */
#include "platform/camera/PostProcessVolume.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace epoch {

void PostProcessVolume::OnEnable() {
    RenderWorld::Of(GetEngine()).AddVolume(*this);
}

void PostProcessVolume::OnDisable() {
    if (RenderWorld* world = GetEngine().Services().Get<RenderWorld>()) world->RemoveVolume(*this);
}

}  // namespace epoch
