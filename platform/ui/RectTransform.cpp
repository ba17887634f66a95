#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

RectTransform* RectTransform::ParentRectTransform() const {
    return parentRectLookup.On(Object().Parent());
}

Canvas* RectTransform::OwnCanvas() const {
    return canvasLookup.On(&Object());
}

UiRect RectTransform::ParentRect() const {
    const RectTransform* parent = ParentRectTransform();
    // An element without a parent rectangle has just its size delta, placed at its
    // Transform (a picture made at a screen point before it joins a canvas).
    return parent ? parent->LocalRect() : UiRect{};
}

UiRect RectTransform::LocalRect() const {
    if (const Canvas* canvas = OwnCanvas()) {
        // A canvas's rectangle is the canvas: the screen (centred on the canvas
        // position) or the world canvas's own size around its pivot.
        const Vec2 size = canvas->Size();
        const Vec2 origin = canvas->IsScreenSpace() ? Vec2{0.5f, 0.5f} : pivot;
        return {-origin.x * size.x, -origin.y * size.y, size.x, size.y};
    }
    const UiRect parent = ParentRect();
    const Vec2 size{(anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x,
                    (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const UiRect& parent) const {
    const Vec2 low{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vec2 high{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    return {low.x + (high.x - low.x) * pivot.x, low.y + (high.y - low.y) * pivot.y};
}

void RectTransform::Sync() {
    Sync(UiSystem::Of(GetEngine()));
}

bool RectTransform::NeedsSync(const UiSystem& ui) const {
    return !synced || dirty || syncedGeneration != ui.LayoutGeneration() ||
           !(appliedParent == Object().Parent());
}

void RectTransform::Sync(UiSystem& ui) {
    SceneObject* parent = Object().Parent();
    const bool sameParent = appliedParent == parent;
    if (synced && !dirty && sameParent && syncedGeneration == ui.LayoutGeneration()) return;

    // A canvas object is placed by its canvas (screen) or like a scene object (world).
    const Vec2 reference = OwnCanvas() ? Vec2{} : AnchorReference(ParentRect());
    if (synced && sameParent && !(reference == appliedReference)) {
        // The parent rectangle changed under the element: keep its anchored position.
        Transform& transform = GetTransform();
        const Vec3 local = transform.LocalPosition();
        transform.SetLocalPosition({local.x + reference.x - appliedReference.x,
                                    local.y + reference.y - appliedReference.y, local.z});
    }
    // A new parent changes the canvas and parent rectangles of the whole subtree.
    if (synced && !sameParent) ui.MarkSubtreeDirty(Object(), false);
    // First look, or a new parent: the Transform's placement stands as it is.
    appliedReference = reference;
    appliedParent = ObjectHandle(parent);
    synced = true;
    dirty = false;
    syncedGeneration = ui.LayoutGeneration();
    laidOutRect = LocalRect();
    laidOutCanvas = GetCanvas();
}

void RectTransform::SyncChain() {
    if (RectTransform* parent = ParentRectTransform()) parent->SyncChain();
    if (Canvas* canvas = OwnCanvas()) canvas->ApplyPlacement();
    Sync();
}

template <class Change>
void RectTransform::ChangeKeepingAnchoredPosition(Change&& change) {
    const Vec2 anchored = AnchoredPosition();
    change();
    UiSystem& ui = UiSystem::Of(GetEngine());
    // The children's parent rectangle may have changed, and with it theirs.
    ui.MarkSubtreeDirty(Object(), false);
    synced = false;
    Sync(ui);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    ChangeKeepingAnchoredPosition([&] {
        anchorMin = min;
        anchorMax = max;
    });
}

void RectTransform::SetPivot(Vec2 value) {
    ChangeKeepingAnchoredPosition([&] { pivot = value; });
}

void RectTransform::SetSizeDelta(Vec2 value) {
    ChangeKeepingAnchoredPosition([&] { sizeDelta = value; });
}

void RectTransform::SetSize(Vec2 size) {
    const UiRect parent = ParentRect();
    SetSizeDelta({size.x - (anchorMax.x - anchorMin.x) * parent.width,
                  size.y - (anchorMax.y - anchorMin.y) * parent.height});
}

Vec2 RectTransform::AnchoredPosition() {
    Sync();
    const Vec3 local = GetTransform().LocalPosition();
    return {local.x - appliedReference.x, local.y - appliedReference.y};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    Sync();
    Transform& transform = GetTransform();
    transform.SetLocalPosition(
        {appliedReference.x + position.x, appliedReference.y + position.y, transform.LocalPosition().z});
}

std::array<Vec3, 4> RectTransform::WorldCorners() {
    SyncChain();
    const UiRect rect = LocalRect();
    const Transform& transform = GetTransform();
    const Vec2 low = rect.Min();
    const Vec2 high = rect.Max();
    return {transform.TransformPoint({low.x, low.y, 0}), transform.TransformPoint({low.x, high.y, 0}),
            transform.TransformPoint({high.x, high.y, 0}), transform.TransformPoint({high.x, low.y, 0})};
}

PixelRect RectTransform::ScreenRect() {
    const std::array<Vec3, 4> corners = WorldCorners();
    float minX = corners[0].x;
    float minY = corners[0].y;
    float maxX = corners[0].x;
    float maxY = corners[0].y;
    for (const Vec3& corner : corners) {
        minX = std::min(minX, corner.x);
        minY = std::min(minY, corner.y);
        maxX = std::max(maxX, corner.x);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::ScreenPosition() {
    SyncChain();
    const Vec3 position = GetTransform().Position();
    return {position.x, position.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) {
    SyncChain();
    return ContainsAsLaidOut(screenPoint);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screenPoint) {
    SyncChain();
    return ScreenToLocalAsLaidOut(screenPoint);
}

Vec2 RectTransform::ScreenToLocalAsLaidOut(Vec2 screenPoint) const {
    const Transform& transform = GetTransform();
    // The screen point at the element's own depth, so a z offset does not skew it.
    const Vec3 local =
        transform.InverseTransformPoint({screenPoint.x, screenPoint.y, transform.Position().z});
    return {local.x, local.y};
}

bool RectTransform::ContainsAsLaidOut(Vec2 screenPoint) const {
    return laidOutRect.Contains(ScreenToLocalAsLaidOut(screenPoint));
}

void RectTransform::SetParent(SceneObject* newParent, bool keepScreenPlace) {
    // Both ends current first, so that "where it is on screen" is where it is drawn.
    SyncChain();
    if (RectTransform* target = newParent ? newParent->GetComponent<RectTransform>() : nullptr)
        target->SyncChain();
    const Vec2 anchored = AnchoredPosition();
    Object().SetParent(newParent, keepScreenPlace);
    // The sync sees the new parent and marks the subtree for the next pass.
    Sync();
    if (!keepScreenPlace) SetAnchoredPosition(anchored);
}

Canvas* RectTransform::GetCanvas() const {
    // GetComponentInAncestors, a level at a time through the kept searches where the levels
    // are rectangles; an object without one above is searched the plain way.
    if (Canvas* own = OwnCanvas()) return own;
    const SceneObject* parent = Object().Parent();
    if (!parent) return nullptr;
    if (const RectTransform* above = ParentRectTransform()) return above->GetCanvas();
    return parent->GetComponentInAncestors<Canvas>();
}

void RectTransform::OnCreate() {
    UiSystem& ui = UiSystem::Of(GetEngine());
    // Settles a mark made since it was set up (a parent fitted first) and a copy's
    // mark taken from its source, which is in no list of marked rectangles.
    Sync(ui);
    // Rectangles already below this object now lay out in it.
    ui.MarkSubtreeDirty(Object(), false);
}

void RectTransform::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetEngine());
    ui.AddRect(*this);
    // Changes while it was hidden left it marked (or with another parent); the
    // layout pass looks only at enabled rectangles, so it is listed again.
    if (NeedsSync(ui)) ui.QueueSync(*this);
}

void RectTransform::OnDisable() {
    UiSystem::Of(GetEngine()).RemoveRect(*this);
}

void RectTransform::OnDestroy() {
    // The rectangles below lose their parent rectangle (unless they go with it).
    if (!Object().IsDestroyed()) UiSystem::Of(GetEngine()).MarkSubtreeDirty(Object(), false);
}

}  // namespace epoch
