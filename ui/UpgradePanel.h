#pragma once

#include <string>
#include <vector>

#include "platform/ui/UiColor.h"
#include "ui/AdditionalPanel.h"

namespace epoch {

// The upgrade shop: a side panel whose buttons read their enabled and disabled
// colours and their background pictures from here. Its activation masks decide on
// which main panels the shop shows.
class UpgradePanel : public AdditionalPanel {
public:
    EPOCH_COMPONENT(UpgradePanel)

    // Authored.
    UiColor disabledColor{0.55f, 0.55f, 0.58f, 1};
    UiColor enabledColor = UiColor::White();
    // Background pictures indexed by UpgradeVariable::BaseColor: green, purple, red,
    // yellow, blue, orange.
    std::vector<std::string> baseColors;

    template <class V>
    void VisitFields(V& v) {
        AdditionalPanel::VisitFields(v);
        v.Field("disabledColor", disabledColor);
        v.Field("enabledColor", enabledColor);
        v.Field("baseColors", baseColors);
    }
};

}  // namespace epoch
