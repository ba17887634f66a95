/*
 * Switches this panel's objects as other panels are shown and hidden. Initialize subscribes three
 * handlers and then shows the panel; OnDestroy takes back the same three, so the two lists must
 * stay matched. Both switching handlers pair each object with its mask by index and let Selects
 * decide.
 */
#include "ui/AdditionalPanel.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "ui/GameOverPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PausePanel.h"
#include "ui/StartPanel.h"

namespace epoch {

// The casts also match classes derived from the named panels, so the order of the tests matters if
// one panel type derives from another. A null panel selects nothing.
bool AdditionalPanel::Selects(SidePanels mask, const Panel* panel) {
    if (!panel) return false;
    if (dynamic_cast<const StartPanel*>(panel)) return HasFlag(mask, SidePanels::StartPanel);
    if (dynamic_cast<const GamePlayPanel*>(panel)) return HasFlag(mask, SidePanels::GamePlayPanel);
    if (dynamic_cast<const LevelCompletedPanel*>(panel))
        return HasFlag(mask, SidePanels::LevelCompletedPanel);
    if (dynamic_cast<const GameOverPanel*>(panel)) return HasFlag(mask, SidePanels::GameOverPanel);
    if (dynamic_cast<const PausePanel*>(panel)) return HasFlag(mask, SidePanels::PausePanel);
    return false;
}

// With three objects and two masks, index 2 gets Null instead of reading past the end.
Panel::SidePanels AdditionalPanel::MaskAt(std::size_t index) const {
    return index < activationPanels.size() ? activationPanels[index] : SidePanels::Null;
}

void AdditionalPanel::Initialize() {
    auto& panels = Panel::Events(GetEngine());
    panels.OnPanelShown.Subscribe(this, &AdditionalPanel::ControlActivatingObjects);
    panels.OnPanelHiden.Subscribe(this, &AdditionalPanel::ControlDeactivatingObjects);
    Events(GetEngine()).OnObjectActivated.Subscribe(this, &AdditionalPanel::ObjectActivated);
    Show();
}

void AdditionalPanel::OnDestroy() {
    auto& panels = Panel::Events(GetEngine());
    panels.OnPanelShown.Unsubscribe(this, &AdditionalPanel::ControlActivatingObjects);
    panels.OnPanelHiden.Unsubscribe(this, &AdditionalPanel::ControlDeactivatingObjects);
    Events(GetEngine()).OnObjectActivated.Unsubscribe(this, &AdditionalPanel::ObjectActivated);
}

void AdditionalPanel::ControlActivatingObjects(Panel* panel) {
    auto& activated = Events(GetEngine()).OnObjectActivated;
    for (std::size_t i = 0; i < panelObjects.size(); ++i) {
        SceneObject* object = panelObjects[i].Get();
        // A gone object is skipped but keeps its index, so the later objects still meet their own
        // masks.
        if (!object || !Selects(MaskAt(i), panel)) continue;
        object->SetActive(true);
        if (!activated.IsEmpty()) activated.Raise(object);
    }
}

// The last event decides: an object whose mask holds both start and play goes off when either of
// them hides. Switching off is not announced, unlike switching on.
void AdditionalPanel::ControlDeactivatingObjects(Panel* panel) {
    for (std::size_t i = 0; i < panelObjects.size(); ++i) {
        SceneObject* object = panelObjects[i].Get();
        if (object && Selects(MaskAt(i), panel)) object->SetActive(false);
    }
}

}  // namespace epoch
