#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;

// The failure screen; its button asks the game controller to replay the level.
class GameOverPanel : public Panel {
public:
    EPOCH_COMPONENT(GameOverPanel)

    static GameOverPanelChannels& Events(Engine& engine) { return ChannelsOf<GameOverPanelChannels>(engine); }

    // Authored.
    ComponentHandle<Button> tapToRestartButton;

    void Initialize() override;

    template <class V>
    void VisitFields(V& v) {
        v.Field("tapToRestartButton", tapToRestartButton);
    }
};

}  // namespace epoch
