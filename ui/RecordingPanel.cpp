/*
 * Drives an on-screen hand image from the pointer. In one mode the hand follows on each frame and
 * swaps its picture on press and release; in the other it is enabled by a press and disabled once
 * the pointer is up. Both need the image found at start, and without it the update does nothing.
 */
#include "ui/RecordingPanel.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace epoch {

void RecordingPanel::OnStart() {
    if (MaskAt(0) == SidePanels::Null) {
        Object().SetActive(false);
        return;
    }
    if (SceneObject* object = imageObject.Get())
        handImageComponent = ComponentHandle<Image>(object->GetComponent<Image>());
}

void RecordingPanel::PlaceAtPointer() {
    SceneObject* object = imageObject.Get();
    if (!object) return;
    const Vec2 pointer = Input::Of(GetEngine()).PointerPosition();
    // Only x and y follow the pointer and z is kept: a pointer at (100, 200) puts the hand at
    // (120, 170).
    const Vec3 current = object->GetTransform().Position();
    object->GetTransform().SetPosition({pointer.x + kHandOffset.x, pointer.y + kHandOffset.y, current.z});
}

void RecordingPanel::OnUpdate() {
    Image* hand = handImageComponent.Get();
    if (!hand) return;
    const Input& input = Input::Of(GetEngine());
    if (showHandAlways) {
        PlaceAtPointer();
        if (input.GetPointerDown()) hand->SetPicture(tapHandImage);
        if (input.GetPointerUp()) hand->SetPicture(handImage);
        return;
    }
    if (input.GetPointerDown()) {
        hand->SetEnabled(true);
    } else if (input.GetPointer()) {
        PlaceAtPointer();
    } else {
        hand->SetEnabled(false);
    }
}

}  // namespace epoch
