#pragma once

#include "platform/ui/UiActionList.h"
#include "platform/ui/UiElement.h"

namespace epoch {

// What the renderer shows a button as.
enum class ButtonState { Normal, Highlighted, Pressed, Disabled };

// A clickable interface element. A click happens when the pointer is released
// over the button and the press began on it; sliding off before the release
// cancels. A button that is not interactable takes no presses (they go to what
// lies under it) and never clicks.
class Button : public UiElement {
public:
    EPOCH_COMPONENT(Button)

    UiActionToken AddClick(UiActionList::Action action) { return clicks.Add(std::move(action)); }
    bool RemoveClick(UiActionToken token) { return clicks.Remove(token); }
    void RemoveAllClicks() { clicks.Clear(); }
    std::size_t ClickActionCount() const { return clicks.Count(); }

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    // Runs the click actions as a real click would: only when interactable and
    // active and enabled.
    void Click();

    // Pressed: the current press began on this button and the pointer is over it.
    // Highlighted: the pointer is over it otherwise.
    ButtonState State() const;
    bool IsPressed() const { return State() == ButtonState::Pressed; }
    bool IsHighlighted() const { return State() == ButtonState::Highlighted; }

    bool ReceivesPointer() const override { return interactable; }

private:
    void HandleClick() override { Click(); }

    UiActionList clicks;
    bool interactable = true;
};

}  // namespace epoch
