#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/DeviceSettings.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Canvas;
class RectTransform;
class SceneObject;
class UiElement;

// The engine's interface service: knows the canvases, rectangles and elements
// that are enabled, keeps their layout current and routes the primary pointer to
// them.
//
// Frame order: in the input phase it first has the Input service work out the
// frame's pointer state (Input::Update, which runs once per frame whoever calls
// it first), then brings the layout up to date, then delivers the interface
// events: a press goes to the topmost interactive object under the pointer (its
// pointer-down triggers fire and the object is remembered as pressed), and a
// release over that same object clicks its buttons. All of this happens before physics and before
// any component's per-frame step, so a click seen by game code in OnUpdate has
// already run its actions.
//
// Routing: the interactive elements are interactable buttons and pointer-down
// triggers on screen-space canvases; each is hit inside its own rectangle.
// Plain pictures and labels neither take nor block events. The topmost is the one
// on the canvas with the higher sort order (equal orders: the canvas enabled
// later), then the one drawn later within the canvas: later siblings draw over
// earlier ones and children over their parent. World-space canvases (health
// bars, gate sliders) are shown, not pointed at.
//
// Components find the service with UiSystem::Of(engine), which creates it (and
// the Input service) on first use, so content needs no setup.
class UiSystem final : public FrameSystem {
public:
    // Normalised anchors, for a rectangle that should cover the safe area.
    struct AnchorRange {
        Vec2 min;
        Vec2 max;
    };

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& Of(Engine& engine);

    void Step(Phase phase) override;

    // Whether the pointer is over an element of the interface: any enabled
    // raycast-target picture, label or button on an active screen-space canvas.
    bool IsPointerOverUi();
    bool IsOverUi(Vec2 screenPoint);
    // The topmost object with an interactive element at a screen point, or nullptr.
    SceneObject* InteractiveObjectAt(Vec2 screenPoint);
    // The object the current press began on (while the pointer is held), and the
    // topmost interactive object under the pointer as of the last input phase.
    SceneObject* PressedObject() const { return pressed.Get(); }
    SceneObject* HoveredObject() const { return hovered.Get(); }

    // The device's safe area in pixels (origin bottom left) and as anchors.
    const PixelRect& SafeArea() const { return engine.Device().SafeArea(); }
    AnchorRange SafeAreaAnchors() const;

    // Between screen pixels and a canvas's own units (origin at the canvas centre).
    Vec2 ScreenToCanvas(Canvas& canvas, Vec2 screenPoint);
    Vec2 CanvasToScreen(Canvas& canvas, Vec2 canvasPoint);

    // The enabled canvases, in the order they were enabled (for the renderer,
    // which draws them by sort order).
    const std::vector<ComponentHandle<Canvas>>& Canvases() const { return canvases; }

    // Places screen canvases over the screen and moves every element whose parent
    // rectangle changed so that it keeps its anchored position. Runs every frame;
    // queries run it too, so results are current between frames.
    void RefreshLayout();
    // Bumped by every change that can move or resize a rectangle's children.
    std::uint64_t LayoutGeneration() const { return layoutGeneration; }
    void InvalidateLayout() { ++layoutGeneration; }

    // Registration, by the components themselves when enabled and disabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddRect(RectTransform& rect);
    void RemoveRect(RectTransform& rect);
    void AddElement(UiElement& element);
    void RemoveElement(UiElement& element);

private:
    enum class Delivery { PointerDown, Click };

    // An enabled element and, cached per layout generation, the rectangle on its
    // object, so that the per-frame hit test looks nothing up.
    struct ElementEntry {
        ComponentHandle<UiElement> element;
        ComponentHandle<RectTransform> rect;
        std::uint64_t rectGeneration = 0;
    };

    // Hit tests against the current layout (RefreshLayout must have run).
    SceneObject* TopInteractiveAt(Vec2 screenPoint);
    // The element's screen canvas if it is hit at the point, else nullptr.
    Canvas* HitCanvas(ElementEntry& entry, Vec2 screenPoint);
    int CanvasRank(const Canvas* canvas) const;
    void Deliver(SceneObject& object, Delivery delivery);

    Engine& engine;
    std::vector<ComponentHandle<Canvas>> canvases;
    std::vector<ComponentHandle<RectTransform>> rects;
    std::vector<ElementEntry> elements;
    ObjectHandle pressed;
    ObjectHandle hovered;
    std::uint64_t layoutGeneration = 1;
};

}  // namespace epoch
