#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;
class PointerDownTrigger;

// The screen that waits for the first touch of a level: a press on the start
// element begins the run; an optional button adds free money (for testing builds).
class StartPanel : public Panel {
public:
    EPOCH_COMPONENT(StartPanel)

    static StartPanelChannels& Events(Engine& engine) { return ChannelsOf<StartPanelChannels>(engine); }

    // Authored.
    ComponentHandle<PointerDownTrigger> startGameButton;
    ComponentHandle<Button> increaseMoneyButton;
    bool activateIncreaseMoneyButton = false;

    void Initialize() override;
    void Show() override;

    // The start press: the play panel replaces this one, the level start is reported.
    void StartGame();
    // Adds 100 to the banked money.
    void IncreaseMoney();

    template <class V>
    void VisitFields(V& v) {
        v.Field("startGameButton", startGameButton);
        v.Field("increaseMoneyButton", increaseMoneyButton);
        v.Field("activateIncreaseMoneyButton", activateIncreaseMoneyButton);
    }
};

}  // namespace epoch
