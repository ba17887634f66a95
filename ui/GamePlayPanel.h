#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;

// The screen of the run itself: the player steers while it is current; it carries
// the pause button.
class GamePlayPanel : public Panel {
public:
    EPOCH_COMPONENT(GamePlayPanel)

    static GamePlayPanelChannels& Events(Engine& engine) { return ChannelsOf<GamePlayPanelChannels>(engine); }

    // Authored.
    ComponentHandle<Button> pauseButton;
    bool showPauseButton = true;

    void Initialize() override;
    void Show() override;

    // Pushes this panel and shows the pause panel.
    void Pause();

    template <class V>
    void VisitFields(V& v) {
        v.Field("pauseButton", pauseButton);
        v.Field("showPauseButton", showPauseButton);
    }

protected:
    // Play runs at full speed.
    void OnEnable() override;
};

}  // namespace epoch
