#pragma once

#include "ui/Panel.h"

namespace epoch {

// A screen without behaviour of its own, for authored layouts that need one.
class MainMenuPanel : public Panel {
public:
    EPOCH_COMPONENT(MainMenuPanel)

    void Initialize() override {}
};

}  // namespace epoch
