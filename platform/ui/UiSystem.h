#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/DeviceSettings.h"
#include "platform/math/Vec2.h"
#include "platform/render/ComponentList.h"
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
// Cost: the layout pass looks only at what changed. A rectangle whose inputs
// change (its anchors, pivot or size, its parent, its canvas's size) is marked
// dirty with every rectangle below it; the pass syncs the marked ones and nothing
// else. A resized screen or a moved safe area marks all; a changed parent anywhere
// in the world has the pass compare each rectangle's parent once. The hit test
// runs only for a press or a release; the hovered object is found when it is
// asked for (the renderer's button tints), once a frame.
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
    // topmost interactive object under the pointer's place of the last input phase
    // (found at the first call in a frame, or at the frame's press or release).
    SceneObject* PressedObject() const { return pressed.Get(); }
    SceneObject* HoveredObject();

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
    // Bumped by a change that can move or resize every rectangle (the screen, the
    // safe area): each rectangle synced at an older generation is synced again.
    std::uint64_t LayoutGeneration() const { return layoutGeneration; }
    void InvalidateLayout() { ++layoutGeneration; }
    // Marks the rectangles at and below an object (or only below it) for the next
    // layout pass: their parent rectangle, and so their own, may have changed.
    void MarkSubtreeDirty(SceneObject& root, bool includeRoot);
    void MarkDirty(RectTransform& rect);
    // Lists a rectangle for the next pass whether or not it is marked already.
    void QueueSync(RectTransform& rect);

    // Registration, by the components themselves when enabled and disabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddRect(RectTransform& rect);
    void RemoveRect(RectTransform& rect);
    void AddElement(UiElement& element);
    void RemoveElement(UiElement& element);

private:
    enum class Delivery { PointerDown, Click };

    // Hit tests against the current layout (RefreshLayout must have run).
    SceneObject* TopInteractiveAt(Vec2 screenPoint);
    // The element's screen canvas if it is hit at the point, else nullptr.
    Canvas* HitCanvas(UiElement& element, Vec2 screenPoint);
    int CanvasRank(const Canvas* canvas) const;
    void Deliver(SceneObject& object, Delivery delivery);

    // Sets the hovered object for the rest of this frame.
    void SetHovered(SceneObject* object);

    Engine& engine;
    std::vector<ComponentHandle<Canvas>> canvases;
    // The enabled rectangles (a rectangle's place in it is its uiSlot: leaving is O(1)).
    ComponentList<RectTransform> rects;
    // Marked rectangles waiting for the next pass (a rectangle synced by a query in
    // between is skipped: its mark is gone).
    std::vector<ComponentHandle<RectTransform>> dirtyRects;
    // The enabled elements (an element's place in it is its uiSlot: leaving is O(1)).
    ComponentList<UiElement> elements;
    ObjectHandle pressed;
    ObjectHandle hovered;
    // The pointer's place as of the last input phase, and whether `hovered` has
    // been found for it since.
    Vec2 pointerPlace;
    bool pointerSeen = false;
    bool hoveredCurrent = false;
    std::uint64_t layoutGeneration = 1;
    std::uint64_t laidOutGeneration = 0;
    // What the canvases were last placed for.
    int placedWidth = -1;
    int placedHeight = -1;
    PixelRect placedSafeArea;
    std::uint64_t seenHierarchy = 0;
    bool placementsDue = true;
};

}  // namespace epoch
