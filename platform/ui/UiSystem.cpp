#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElement.h"

namespace epoch {

namespace {

int Depth(const SceneObject* object) {
    int depth = 0;
    for (const SceneObject* p = object->Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// Whether a draws after (over) b within one hierarchy: children after their
// parent, later siblings after earlier ones and everything under them.
bool DrawsAfter(const SceneObject* a, const SceneObject* b) {
    if (a == b) return false;
    int depthA = Depth(a);
    int depthB = Depth(b);
    const SceneObject* x = a;
    const SceneObject* y = b;
    while (depthA > depthB) {
        x = x->Parent();
        --depthA;
    }
    if (x == b) return true;  // a is below b
    while (depthB > depthA) {
        y = y->Parent();
        --depthB;
    }
    if (y == a) return false;  // b is below a
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    return x->SiblingIndex() > y->SiblingIndex();
}

template <class T>
void AddUnique(std::vector<ComponentHandle<T>>& list, T& item) {
    for (const ComponentHandle<T>& handle : list)
        if (handle == &item) return;
    list.emplace_back(&item);
}

template <class T>
void RemoveStable(std::vector<ComponentHandle<T>>& list, T& item) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&item](const ComponentHandle<T>& handle) { return handle.Get() == &item; }),
               list.end());
}

}  // namespace

UiSystem::UiSystem(Engine& owner)
    : engine(owner), rects(&RectTransform::uiSlot), elements(&UiElement::uiSlot) {
    // The pointer state must exist before the interface reads it; Update() in Step
    // makes the order within the input phase explicit either way.
    Input::Of(engine);
    canvases.reserve(8);
    rects.Reserve(64);
    dirtyRects.reserve(64);
    elements.Reserve(64);
    engine.AddSystem(this);
}

UiSystem::~UiSystem() {
    engine.RemoveSystem(this);
}

UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* ui = engine.Services().Get<UiSystem>()) return *ui;
    return engine.Services().Add(std::make_unique<UiSystem>(engine));
}

void UiSystem::Step(Phase phase) {
    if (phase != Phase::Input) return;
    Input& input = Input::Of(engine);
    input.Update();
    RefreshLayout();

    pointerPlace = input.PointerPosition();
    pointerSeen = true;
    hoveredCurrent = false;
    // Input makes at most one edge per frame, so a frame is a press or a release.
    if (input.GetPointerDown()) {
        SceneObject* top = TopInteractiveAt(pointerPlace);
        SetHovered(top);
        pressed = ObjectHandle(top);
        if (top) Deliver(*top, Delivery::PointerDown);
    } else if (input.GetPointerUp()) {
        SceneObject* top = TopInteractiveAt(pointerPlace);
        SetHovered(top);
        SceneObject* pressedObject = pressed.Get();
        pressed = nullptr;
        if (pressedObject && pressedObject == top) Deliver(*pressedObject, Delivery::Click);
    }
}

void UiSystem::SetHovered(SceneObject* object) {
    hovered = ObjectHandle(object);
    hoveredCurrent = true;
}

SceneObject* UiSystem::HoveredObject() {
    if (!pointerSeen) return nullptr;
    if (!hoveredCurrent) {
        RefreshLayout();
        SetHovered(TopInteractiveAt(pointerPlace));
    }
    return hovered.Get();
}

void UiSystem::RefreshLayout() {
    const DeviceSettings& device = engine.Device();
    const PixelRect& safe = device.SafeArea();
    // A resized screen or a moved safe area: every rectangle again.
    if (device.ScreenWidth() != placedWidth || device.ScreenHeight() != placedHeight ||
        safe.x != placedSafeArea.x || safe.y != placedSafeArea.y || safe.width != placedSafeArea.width ||
        safe.height != placedSafeArea.height) {
        placedWidth = device.ScreenWidth();
        placedHeight = device.ScreenHeight();
        placedSafeArea = safe;
        InvalidateLayout();
        placementsDue = true;
    }
    // Some object changed parent: the rectangles that did are marked (a re-parent
    // through RectTransform::SetParent is synced at once; a plain scene re-parent
    // is found here), and a screen canvas put under another object is reported.
    const std::uint64_t hierarchy = engine.GetWorld().HierarchyVersion();
    if (hierarchy != seenHierarchy) {
        seenHierarchy = hierarchy;
        placementsDue = true;
        for (RectTransform* r : rects)
            if (r && !(r->appliedParent == r->Object().Parent())) MarkDirty(*r);
    }
    if (placementsDue) {
        placementsDue = false;
        for (const ComponentHandle<Canvas>& canvas : canvases)
            if (Canvas* c = canvas.Get()) c->ApplyPlacement();
    }
    if (laidOutGeneration != layoutGeneration) {
        laidOutGeneration = layoutGeneration;
        for (RectTransform* r : rects)
            if (r) r->Sync(*this);
    }
    // Each rectangle depends on its parent's rectangle, never its place. The marked
    // ones are listed parents first (a subtree is marked from its top), and a
    // rectangle synced before its parent reads the parent's rectangle fresh, so
    // the order is a matter of speed only. A sync that finds a new parent marks
    // its subtree, which is appended and settled in the same pass. Rectangles that
    // are not enabled keep their mark until they are (OnEnable lists them again).
    for (std::size_t i = 0; i < dirtyRects.size(); ++i) {
        RectTransform* r = dirtyRects[i].Get();
        if (r && r->dirty && r->IsActiveAndEnabled()) r->Sync(*this);
    }
    dirtyRects.clear();
}

void UiSystem::MarkDirty(RectTransform& rect) {
    if (rect.dirty) return;
    rect.dirty = true;
    dirtyRects.emplace_back(&rect);
}

void UiSystem::QueueSync(RectTransform& rect) {
    rect.dirty = true;
    dirtyRects.emplace_back(&rect);
}

void UiSystem::MarkSubtreeDirty(SceneObject& root, bool includeRoot) {
    if (includeRoot)
        if (RectTransform* rect = root.GetComponent<RectTransform>()) MarkDirty(*rect);
    for (int i = 0; i < root.ChildCount(); ++i) MarkSubtreeDirty(*root.Child(i), true);
}

bool UiSystem::IsPointerOverUi() {
    return IsOverUi(Input::Of(engine).PointerPosition());
}

bool UiSystem::IsOverUi(Vec2 screenPoint) {
    RefreshLayout();
    for (UiElement* element : elements) {
        if (element && element->RaycastTarget() && element->IsActiveAndEnabled() &&
            HitCanvas(*element, screenPoint))
            return true;
    }
    return false;
}

SceneObject* UiSystem::InteractiveObjectAt(Vec2 screenPoint) {
    RefreshLayout();
    return TopInteractiveAt(screenPoint);
}

Canvas* UiSystem::HitCanvas(UiElement& element, Vec2 screenPoint) {
    const RectTransform* rect = element.hitRect.Get();
    if (!rect) {
        // None yet, or it was removed: a rectangle added later is found here.
        element.hitRect = element.Rect();
        rect = element.hitRect.Get();
    }
    if (!rect) return nullptr;
    Canvas* canvas = rect->LaidOutCanvas();
    if (!canvas || !canvas->IsScreenSpace() || !canvas->IsActiveAndEnabled()) return nullptr;
    return rect->ContainsAsLaidOut(screenPoint) ? canvas : nullptr;
}

int UiSystem::CanvasRank(const Canvas* canvas) const {
    for (std::size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i].Get() == canvas) return static_cast<int>(i);
    return -1;
}

SceneObject* UiSystem::TopInteractiveAt(Vec2 screenPoint) {
    SceneObject* best = nullptr;
    const Canvas* bestCanvas = nullptr;
    for (UiElement* element : elements) {
        if (!element || !element->ReceivesPointer() || !element->IsActiveAndEnabled()) continue;
        const Canvas* canvas = HitCanvas(*element, screenPoint);
        if (!canvas) continue;
        SceneObject* object = &element->Object();
        bool above = best == nullptr;
        if (!above && object != best) {
            if (canvas != bestCanvas) {
                above = canvas->SortOrder() != bestCanvas->SortOrder()
                            ? canvas->SortOrder() > bestCanvas->SortOrder()
                            : CanvasRank(canvas) > CanvasRank(bestCanvas);
            } else {
                above = DrawsAfter(object, best);
            }
        }
        if (above) {
            best = object;
            bestCanvas = canvas;
        }
    }
    return best;
}

void UiSystem::Deliver(SceneObject& object, Delivery delivery) {
    // By index: an action may add components to this very object.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        auto* element = dynamic_cast<UiElement*>(object.Components()[i].get());
        if (!element || element->IsDestroyed() || !element->IsActiveAndEnabled() ||
            !element->ReceivesPointer())
            continue;
        // A failing action is logged with the element's type and object, like a
        // failing component step, and the frame goes on.
        if (delivery == Delivery::PointerDown)
            engine.GetWorld().Guard(*element, "OnPointerDown", [element] { element->HandlePointerDown(); });
        else
            engine.GetWorld().Guard(*element, "OnClick", [element] { element->HandleClick(); });
    }
}

UiSystem::AnchorRange UiSystem::SafeAreaAnchors() const {
    const DeviceSettings& device = engine.Device();
    const float width = static_cast<float>(device.ScreenWidth());
    const float height = static_cast<float>(device.ScreenHeight());
    if (width <= 0 || height <= 0) return {{0, 0}, {1, 1}};
    const PixelRect& safe = device.SafeArea();
    return {{safe.x / width, safe.y / height},
            {(safe.x + safe.width) / width, (safe.y + safe.height) / height}};
}

Vec2 UiSystem::ScreenToCanvas(Canvas& canvas, Vec2 screenPoint) {
    canvas.ApplyPlacement();
    const Vec3 local = canvas.GetTransform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    return {local.x, local.y};
}

Vec2 UiSystem::CanvasToScreen(Canvas& canvas, Vec2 canvasPoint) {
    canvas.ApplyPlacement();
    const Vec3 screen = canvas.GetTransform().TransformPoint({canvasPoint.x, canvasPoint.y, 0});
    return {screen.x, screen.y};
}

void UiSystem::AddCanvas(Canvas& canvas) {
    AddUnique(canvases, canvas);
    // Placed again at the next pass: the screen may have changed while it was off.
    placementsDue = true;
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    RemoveStable(canvases, canvas);
}

void UiSystem::AddRect(RectTransform& rect) {
    rects.Add(rect);
}

void UiSystem::RemoveRect(RectTransform& rect) {
    rects.Remove(rect);
}

void UiSystem::AddElement(UiElement& element) {
    if (elements.Contains(element)) return;
    // A new entry: its rectangle is looked up at its first hit test.
    element.hitRect = {};
    elements.Add(element);
}

void UiSystem::RemoveElement(UiElement& element) {
    elements.Remove(element);
}

}  // namespace epoch
