#pragma once

#include <vector>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class SceneObject;

// A side panel: it stays visible whatever the manager hides, and switches each of
// its objects on and off by that object's activation mask as main panels are shown
// and hidden.
class AdditionalPanel : public Panel {
public:
    EPOCH_COMPONENT(AdditionalPanel)

    static AdditionalPanelChannels& Events(Engine& engine) {
        return ChannelsOf<AdditionalPanelChannels>(engine);
    }

    // Authored: entry i of panelObjects is governed by mask i (a missing mask selects nothing).
    std::vector<SidePanels> activationPanels;
    std::vector<ObjectHandle> panelObjects;

    // Whether a mask selects a panel: the first of start, play, level completed, game
    // over and pause that the panel is decides; any other panel selects nothing.
    static bool Selects(SidePanels mask, const Panel* panel);
    // The mask at an index, Null past the end of the list.
    SidePanels MaskAt(std::size_t index) const;

    void Initialize() override;
    // A side panel never hides itself.
    void Hide() override {}

    // Heard for every object that any side panel activates; nothing here.
    virtual void ObjectActivated(SceneObject* activatedObject) { (void)activatedObject; }

    void ControlActivatingObjects(Panel* panel);
    void ControlDeactivatingObjects(Panel* panel);

    template <class V>
    void VisitFields(V& v) {
        v.Field("activationPanels", activationPanels);
        v.Field("panelObjects", panelObjects);
    }

protected:
    // Removes the subscriptions made by Initialize.
    void OnDestroy() override;
};

}  // namespace epoch
