#pragma once

#include "ui/Panel.h"

namespace epoch {

// A screen without behaviour of its own, for authored layouts that need one.
class SettingsMenuPanel : public Panel {
public:
    EPOCH_COMPONENT(SettingsMenuPanel)

    void Initialize() override {}
};

}  // namespace epoch
