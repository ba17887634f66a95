#pragma once

#include <vector>

#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

// A screen without behaviour of its own that lists the pop-ups an authored layout
// groups under it; nothing reads the list.
class PopUpPanel : public Panel {
public:
    EPOCH_COMPONENT(PopUpPanel)

    // Authored.
    std::vector<ComponentHandle<Panel>> popUpPanels;

    void Initialize() override {}

    template <class V>
    void VisitFields(V& v) {
        v.Field("popUpPanels", popUpPanels);
    }
};

}  // namespace epoch
