/*
 * Lists a label with the render world while it is enabled; disabling looks the world up without
 * creating one.
 */
#include "platform/render/TextLabel3D.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace epoch {

void TextLabel3D::OnEnable() {
    RenderWorld::Of(GetEngine()).textLabels.Add(*this);
}

void TextLabel3D::OnDisable() {
    if (RenderWorld* world = GetEngine().Services().Get<RenderWorld>()) world->textLabels.Remove(*this);
}

}  // namespace epoch
