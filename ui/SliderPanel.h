#pragma once

#include "ui/AdditionalPanel.h"

namespace epoch {

// The side panel of the slider bar; the first child of its first child carries
// the slider that the shop's starting-age upgrade fills.
class SliderPanel : public AdditionalPanel {
public:
    EPOCH_COMPONENT(SliderPanel)
};

}  // namespace epoch
