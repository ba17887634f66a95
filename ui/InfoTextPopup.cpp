/*
 * Shows a text in its box and hides the box after a delay. infoTextTween tracks the single pending
 * hide: a new text cancels the old one before scheduling its own, and disabling the panel cancels
 * it too.
 */
#include "ui/InfoTextPopup.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace epoch {

void InfoTextPopup::ShowInfoText(std::string text, float duration) {
    Text* label = infoText.Get();
    SceneObject* box = label ? label->Object().Parent() : nullptr;
    if (!box) {
        GetEngine().GetLog().Error("InfoTextPopup: no info text inside a box");
        return;
    }
    box->SetActive(true);
    label->SetText(std::move(text));
    const float width = label->PreferredWidth();
    const float height = label->PreferredHeight();
    CancelPendingHide();
    // A text 200 wide and 30 tall gets a box of 400 by 60, as 200 * 1.5 = 300 is under the
    // minimum.
    if (auto* rect = box->GetComponent<RectTransform>()) rect->SetSize(BoxSizeFor(width, height));
    const ObjectHandle boxHandle(box);
    infoTextTween = CallAfterRealtime(duration, [this, boxHandle] {
        infoTextTween = {};
        if (SceneObject* target = boxHandle.Get()) target->SetActive(false);
    });
}

void InfoTextPopup::OnDisable() {
    CancelPendingHide();
}

void InfoTextPopup::CancelPendingHide() {
    if (infoTextTween.IsValid()) CancelCall(infoTextTween);
    infoTextTween = {};
}

}  // namespace epoch
