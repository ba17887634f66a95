#include "ui/SafeAreaFitter.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace epoch {

void SafeAreaFitter::OnCreate() {
    Engine& engine = GetEngine();
    auto* rect = Object().GetComponent<RectTransform>();
    if (!rect) {
        engine.GetLog().Error("SafeAreaFitter: \"" + Object().Name() + "\" has no interface rectangle");
        return;
    }
    const DeviceSettings& device = engine.Device();
    const float width = static_cast<float>(device.ScreenWidth());
    const float height = static_cast<float>(device.ScreenHeight());
    if (width <= 0 || height <= 0) return;
    const PixelRect& safe = device.SafeArea();
    rect->SetAnchors({safe.x / width, safe.y / height},
                     {(safe.x + safe.width) / width, (safe.y + safe.height) / height});
}

}  // namespace epoch
