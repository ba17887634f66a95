#pragma once

#include "platform/ui/UiActionList.h"
#include "platform/ui/UiElement.h"

namespace epoch {

// Runs its entries the moment a press begins on its object's rectangle (the start
// screen's "touch to play" area), without waiting for a release.
class PointerDownTrigger : public UiElement {
public:
    EPOCH_COMPONENT(PointerDownTrigger)

    UiActionToken AddPointerDown(UiActionList::Action action) { return entries.Add(std::move(action)); }
    bool RemovePointerDown(UiActionToken token) { return entries.Remove(token); }
    void RemoveAllPointerDown() { entries.Clear(); }
    std::size_t EntryCount() const { return entries.Count(); }

    bool ReceivesPointer() const override { return true; }

private:
    void HandlePointerDown() override { entries.Invoke(); }

    UiActionList entries;
};

}  // namespace epoch
