#pragma once

#include <array>
#include <cstdint>

#include "platform/base/DeviceSettings.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KeptComponentLookup.h"
#include "platform/ui/UiRect.h"

namespace epoch {

class SceneObject;
class UiSystem;

// The rectangle of an interface element, laid out in its parent's rectangle.
//
// Anchors (normalised, 0..1 of the parent rectangle) pick the anchor area; the
// size is the anchor area's size plus the size delta; the pivot (normalised, of
// the element's own rectangle) is the point that sits at the anchored position,
// which is measured in interface units from the pivot-weighted point of the
// anchor area. Equal anchors pin a fixed-size element to a point of the parent;
// anchors (0,0)-(1,1) stretch it with the parent.
//
// The Transform stays the truth for where the element is: its local x and y are
// the pivot's place relative to the parent's pivot. The anchored position is read
// from it, so tweening the Transform (local or world position) moves the element
// and the anchored position follows. When the parent rectangle changes (the
// screen turns, the parent is resized), the element is moved so that its anchored
// position stays; this happens at the next layout refresh (every frame, and
// before any query of this class). The refresh re-syncs only rectangles whose
// inputs changed: a change to a rectangle marks it and every rectangle below it
// dirty (the interface system keeps the marked ones in a list), so a still
// interface costs nothing to lay out. When the element moves to another parent it
// keeps its Transform placement: after a re-parent that kept the world placement
// it stays where it was on screen (SetParent below does that and brings both
// layouts up to date first).
//
// Sizes are interface units; ScreenRect and ScreenPosition are pixels for
// elements of screen-space canvases; WorldCorners are world units for both kinds.
class RectTransform : public Component {
public:
    EPOCH_COMPONENT(RectTransform)

    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 SizeDelta() const { return sizeDelta; }
    // These keep the anchored position, so the element moves with its new anchors.
    void SetAnchorMin(Vec2 value) { SetAnchors(value, anchorMax); }
    void SetAnchorMax(Vec2 value) { SetAnchors(anchorMin, value); }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 value);
    void SetSizeDelta(Vec2 value);
    // Sets the size delta so that the rectangle is this size under the current parent.
    void SetSize(Vec2 size);

    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 position);

    // The rectangle in the element's own units, relative to its pivot.
    UiRect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }

    // World-space corners: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> WorldCorners();
    // The on-screen bounds in pixels (origin bottom left), for screen canvases.
    PixelRect ScreenRect();
    // The pivot's place on screen in pixels (the Transform's world x and y).
    Vec2 ScreenPosition();
    bool ContainsScreenPoint(Vec2 screenPoint);
    // A screen point in this element's local units (relative to its pivot).
    Vec2 ScreenToLocal(Vec2 screenPoint);

    // Moves the element under another parent. keepScreenPlace: it stays where it
    // is on screen (a stretched element takes its size from the new parent);
    // otherwise it keeps its anchored position in the new parent.
    void SetParent(SceneObject* newParent, bool keepScreenPlace = true);

    // The nearest canvas at or above this element, or nullptr.
    Canvas* GetCanvas() const;

    // Brings this element's Transform in line with its parent's current rectangle.
    void Sync();
    // The same with the engine's interface system at hand (the layout pass runs it
    // for the rectangles marked dirty; a clean one returns at once).
    void Sync(UiSystem& ui);
    // Whether the next layout pass must look at this rectangle again.
    bool NeedsSync(const UiSystem& ui) const;
    // The same for every rectangle from the canvas down to this one, so that the
    // world matrices are current too.
    void SyncChain();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;

    UiRect ParentRect() const;
    // The parent object's rectangle and this object's canvas, as GetComponent finds them.
    RectTransform* ParentRectTransform() const;
    Canvas* OwnCanvas() const;
    Vec2 AnchorReference(const UiRect& parentRect) const;
    // As of the last sync, for the interface system's hit tests after a layout
    // refresh: no sync, no component lookups.
    bool ContainsAsLaidOut(Vec2 screenPoint) const;
    Canvas* LaidOutCanvas() const { return laidOutCanvas.Get(); }
    Vec2 ScreenToLocalAsLaidOut(Vec2 screenPoint) const;
    // Sets a changed anchor, pivot or size, keeping the anchored position.
    template <class Change>
    void ChangeKeepingAnchoredPosition(Change&& change);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    // The anchor reference point (in the parent's units) that the Transform's
    // local position was last laid out against, and the parent it belonged to.
    Vec2 appliedReference;
    ObjectHandle appliedParent;
    bool synced = false;
    // Marked by a change of its own inputs or of a rectangle above it; cleared by Sync.
    bool dirty = false;
    std::uint64_t syncedGeneration = 0;
    UiRect laidOutRect;
    ComponentHandle<Canvas> laidOutCanvas;
    // Its place in the interface system's list of enabled rectangles.
    ListSlot uiSlot;
    // The searches behind the chain of rectangles, kept while they cannot have changed.
    KeptComponentLookup<RectTransform> parentRectLookup;
    KeptComponentLookup<Canvas> canvasLookup;
};

}  // namespace epoch
