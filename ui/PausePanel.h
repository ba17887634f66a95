#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;

// The pause screen: while it is enabled game time stands still and the game is
// silent; a tap goes back to the panel it was opened from.
class PausePanel : public Panel {
public:
    EPOCH_COMPONENT(PausePanel)

    static PausePanelChannels& Events(Engine& engine) { return ChannelsOf<PausePanelChannels>(engine); }

    // Authored. Restart and home both reload the level scene, as every level change
    // does (the level opens on its start screen), dropping the level's unbanked money.
    ComponentHandle<Button> tapToContinue;
    ComponentHandle<Button> restartButton;
    ComponentHandle<Button> homeButton;

    // The keyboard's pause key: during play it opens the pause screen as the pause
    // button does; on the pause screen it continues as a tap does; elsewhere nothing.
    static void TogglePause(Engine& engine);

    void Initialize() override;
    void Show() override;
    void Hide() override;

    template <class V>
    void VisitFields(V& v) {
        v.Field("tapToContinue", tapToContinue);
        v.Field("restartButton", restartButton);
        v.Field("homeButton", homeButton);
    }

protected:
    void OnEnable() override;
    // Time runs again; the sound comes back only when the player has it on.
    void OnDisable() override;
};

}  // namespace epoch
