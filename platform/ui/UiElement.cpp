/*
 * Ties listing for hit tests to being enabled: an override that skips these versions leaves the
 * element unlisted or still listed.
 */
#include "platform/ui/UiElement.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

RectTransform* UiElement::Rect() const {
    // Searches on each call; hit tests keep the result in hitRect.
    return Object().GetComponent<RectTransform>();
}

void UiElement::OnEnable() {
    UiSystem::Of(GetEngine()).AddElement(*this);
}

void UiElement::OnDisable() {
    UiSystem::Of(GetEngine()).RemoveElement(*this);
}

}  // namespace epoch
