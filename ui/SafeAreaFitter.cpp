/*
 * Turns the device's safe area from pixels into anchor fractions of the screen. Each fit records
 * the screen size and area it used, and the update compares them with the device's, so an
 * unchanged screen is not fitted again.
 */
#include "ui/SafeAreaFitter.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace epoch {

namespace {

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void SafeAreaFitter::OnCreate() {
    if (!Object().GetComponent<RectTransform>()) {
        GetEngine().GetLog().Error("SafeAreaFitter: \"" + Object().Name() + "\" has no interface rectangle");
        return;
    }
    Fit();
}

void SafeAreaFitter::OnUpdate() {
    const DeviceSettings& device = GetEngine().Device();
    if (device.ScreenWidth() == fittedWidth && device.ScreenHeight() == fittedHeight &&
        SameRect(device.SafeArea(), fittedArea))
        return;
    Fit();
}

void SafeAreaFitter::Fit() {
    const DeviceSettings& device = GetEngine().Device();
    // Recorded before the early return below, so a failed fit is not retried until the device's
    // values change.
    fittedWidth = device.ScreenWidth();
    fittedHeight = device.ScreenHeight();
    fittedArea = device.SafeArea();
    auto* rect = Object().GetComponent<RectTransform>();
    const float width = static_cast<float>(fittedWidth);
    const float height = static_cast<float>(fittedHeight);
    if (!rect || width <= 0 || height <= 0) return;
    const PixelRect& safe = fittedArea;
    // On a 1000 by 2000 screen, a full-width area starting at y 100 and 1800 high gives anchors
    // (0, 0.05) and (1, 0.95).
    rect->SetAnchors({safe.x / width, safe.y / height},
                     {(safe.x + safe.width) / width, (safe.y + safe.height) / height});
}

}  // namespace epoch
