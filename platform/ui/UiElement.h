#pragma once

#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class RectTransform;

// Base of the interface components that the pointer can be over: pictures,
// labels, buttons and triggers. Enabled elements on active objects are known to
// the interface system, which asks them whether they are raycast targets (they
// count for "is the pointer over the interface") and whether they take pointer
// events. Subclasses that override OnEnable or OnDisable call these versions.
class UiElement : public Component {
public:
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // Whether pointer presses and clicks are routed to this element now.
    virtual bool ReceivesPointer() const { return false; }

    // The RectTransform on the same object (the element's hit area), or nullptr.
    RectTransform* Rect() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;

    // A press began on the element's object.
    virtual void HandlePointerDown() {}
    // The pointer was released over the object that the press began on.
    virtual void HandleClick() {}

    bool raycastTarget = true;
    // The interface system's: the element's place in its list of enabled elements, and the
    // rectangle its hit tests use (found at the first one after it joined, and again only
    // once that rectangle is gone).
    ListSlot uiSlot;
    ComponentHandle<RectTransform> hitRect;
};

}  // namespace epoch
