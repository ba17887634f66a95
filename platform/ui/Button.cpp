/*
 * Judges clicks and looks afresh on each call from the interactable flag, the component's activity
 * and the interface system's hovered object.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    clicks.Invoke();
}

ButtonState Button::State() const {
    if (!interactable) return ButtonState::Disabled;
    UiSystem* ui = GetEngine().Services().Get<UiSystem>();
    if (!ui || !IsActiveAndEnabled() || ui->HoveredObject() != &Object()) return ButtonState::Normal;
    // Here the button is already hovered, so a press dragged off it shows Normal.
    return ui->PressedObject() == &Object() ? ButtonState::Pressed : ButtonState::Highlighted;
}

}  // namespace epoch
