/*
 * Runs the pause button and the clock of the play screen. Initialize wires the button to Pause,
 * which shows the pause panel before raising its event, and enabling the panel sets the time scale
 * to 1.
 */
#include "ui/GamePlayPanel.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "ui/PanelManager.h"
#include "ui/PausePanel.h"

namespace epoch {

void GamePlayPanel::Initialize() {
    const ComponentHandle<GamePlayPanel> self(this);
    if (Button* button = pauseButton.Get())
        button->AddClick([self] {
            // The click holds a handle, so it does nothing once the panel is gone.
            if (GamePlayPanel* panel = self.Get()) panel->Pause();
        });
    else if (showPauseButton)
        GetEngine().GetLog().Error("GamePlayPanel: no pause button");
}

void GamePlayPanel::Show() {
    Panel::Show();
    if (Button* button = pauseButton.Get()) button->Object().SetActive(showPauseButton);
}

void GamePlayPanel::Pause() {
    Engine& engine = GetEngine();
    PanelManager::ShowPanel<PausePanel>(engine, true, true);
    auto& channel = Events(engine).OnPauseButtonPressed;
    if (!channel.IsEmpty()) channel.Raise();
}

void GamePlayPanel::OnEnable() {
    GetEngine().GetTime().SetTimeScale(1);
}

}  // namespace epoch
