/*
 * Turns the screen size and the scaling settings into a canvas's scale, its size in interface
 * units and its object's transform. The layout setters store their value and go through
 * LayoutChanged, which marks the rectangles below and then places the canvas again. ApplyPlacement
 * takes its numbers from ScaleFactor and Size, and remembers the last placed size so that it marks
 * the subtree only when that changes. World canvases skip placement and take their size from their
 * RectTransform.
 */
#include "platform/ui/Canvas.h"

#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

void Canvas::SetRenderMode(CanvasRenderMode mode) {
    renderMode = mode;
    LayoutChanged();
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    scaleMode = mode;
    LayoutChanged();
}

void Canvas::SetReferenceResolution(Vec2 resolution) {
    // Written as a negated test so that not-a-number is refused too; ScaleFactor later divides by
    // one of these sides.
    if (!(resolution.x > 0 && resolution.y > 0)) {
        GetEngine().GetLog().Error("Canvas '" + Object().Name() +
                                   "': the reference resolution must be positive (got " +
                                   std::to_string(resolution.x) + " x " + std::to_string(resolution.y) + ")");
        return;
    }
    referenceResolution = resolution;
    LayoutChanged();
}

void Canvas::SetMatch(CanvasScaleMatch side) {
    match = side;
    LayoutChanged();
}

void Canvas::SetConstantScaleFactor(float factor) {
    // Size divides by this factor, so zero, negative and not-a-number values must not be stored.
    if (!(factor > 0)) {
        GetEngine().GetLog().Error("Canvas '" + Object().Name() +
                                   "': the scale factor must be positive (got " + std::to_string(factor) +
                                   ")");
        return;
    }
    constantScaleFactor = factor;
    LayoutChanged();
}

float Canvas::ScaleFactor() const {
    if (!IsScreenSpace()) return 1;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor;
    const DeviceSettings& device = GetEngine().Device();
    // Matching the width, a 540 x 1200 screen against 1080 x 1920 gives 540 / 1080 = 0.5, and Size
    // then returns 1080 x 2400 units.
    const float screen =
        static_cast<float>(match == CanvasScaleMatch::Width ? device.ScreenWidth() : device.ScreenHeight());
    const float reference = match == CanvasScaleMatch::Width ? referenceResolution.x : referenceResolution.y;
    // A screen of no size (a window being created) keeps the layout at reference scale.
    return screen > 0 ? screen / reference : 1;
}

Vec2 Canvas::Size() const {
    if (!IsScreenSpace()) {
        const RectTransform* rect = Object().GetComponent<RectTransform>();
        return rect ? rect->SizeDelta() : Vec2{};
    }
    const DeviceSettings& device = GetEngine().Device();
    const float scale = ScaleFactor();
    return {static_cast<float>(device.ScreenWidth()) / scale,
            static_cast<float>(device.ScreenHeight()) / scale};
}

void Canvas::ApplyPlacement() {
    if (!IsScreenSpace()) return;
    // Placement runs repeatedly, so the flag limits this error to one per canvas.
    if (Object().Parent() && !reportedNotRoot) {
        reportedNotRoot = true;
        GetEngine().GetLog().Error(
            "Canvas '" + Object().Name() +
            "': a screen-space canvas should be a root object; it is placed as if it were one");
    }
    const DeviceSettings& device = GetEngine().Device();
    const float scale = ScaleFactor();
    const Vec3 position{static_cast<float>(device.ScreenWidth()) * 0.5f,
                        static_cast<float>(device.ScreenHeight()) * 0.5f, 0};
    const Vec3 scale3{scale, scale, scale};
    Transform& transform = GetTransform();
    // Written only when different, so a still screen leaves the cached world matrices alone.
    if (!(transform.LocalPosition() == position) || !(transform.LocalScale() == scale3) ||
        !(transform.LocalRotation() == Quat::Identity()))
        transform.SetLocal(position, Quat::Identity(), scale3);
    const Vec2 size = Size();
    // The placed size starts at -1 x -1, which no real screen gives, so the first placement marks
    // the subtree.
    if (!(size == placedSize)) {
        placedSize = size;
        UiSystem::Of(GetEngine()).MarkSubtreeDirty(Object(), true);
    }
}

void Canvas::OnCreate() {
    if (!Object().GetComponent<RectTransform>()) Object().AddComponent<RectTransform>();
    LayoutChanged();
}

void Canvas::OnEnable() {
    UiSystem::Of(GetEngine()).AddCanvas(*this);
}

void Canvas::OnDisable() {
    UiSystem::Of(GetEngine()).RemoveCanvas(*this);
}

void Canvas::OnDestroy() {
    // The object's rectangle stops being the canvas's, and everything below follows.
    if (!Object().IsDestroyed()) UiSystem::Of(GetEngine()).MarkSubtreeDirty(Object(), true);
}

// The explicit mark is needed because ApplyPlacement does nothing for a world canvas and marks
// nothing when the size comes out unchanged.
void Canvas::LayoutChanged() {
    UiSystem::Of(GetEngine()).MarkSubtreeDirty(Object(), true);
    ApplyPlacement();
}

}  // namespace epoch
