/*
 * Stops the game clock and mutes the mixer when the pause screen is enabled, and undoes both when
 * it is disabled. This hangs on the enable and disable hooks, not on Show and Hide, so it follows
 * the object's own state. Continuing pops the panel manager's history, so whoever opens this
 * screen must push the panel to return to.
 */
#include "ui/PausePanel.h"

#include "core/GameController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "ui/GamePlayPanel.h"
#include "ui/PanelManager.h"

namespace epoch {

void PausePanel::TogglePause(Engine& engine) {
    if (PanelManager::IsPanelActive<PausePanel>(engine)) {
        PanelManager::ShowLastPanelOnHistory(engine);
        return;
    }
    if (PanelManager::IsPanelActive<GamePlayPanel>(engine))
        if (GamePlayPanel* play = PanelManager::GetPanel<GamePlayPanel>(engine)) play->Pause();
}

void PausePanel::Initialize() {
    // The callbacks capture the engine and not the panel, so the engine must outlive the buttons.
    // The game controller is looked up at each click, and without one the click does nothing.
    Engine& engine = GetEngine();
    if (Button* button = tapToContinue.Get())
        button->AddClick([&engine] { PanelManager::ShowLastPanelOnHistory(engine); });
    else
        engine.GetLog().Error("PausePanel: no continue button; a paused game cannot go on");
    // Optional: a pause screen without them only continues.
    if (Button* button = restartButton.Get())
        button->AddClick([&engine] {
            if (GameController* game = GameController::Instance(engine)) game->RestartGame();
        });
    if (Button* button = homeButton.Get())
        button->AddClick([&engine] {
            if (GameController* game = GameController::Instance(engine)) game->RestartGame();
        });
}

void PausePanel::Show() {
    Panel::Show();
    auto& channel = Events(GetEngine()).OnPausePanelShown;
    if (!channel.IsEmpty()) channel.Raise();
}

void PausePanel::Hide() {
    Panel::Hide();
    auto& channel = Events(GetEngine()).OnPausePanelHide;
    if (!channel.IsEmpty()) channel.Raise();
}

void PausePanel::OnEnable() {
    Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(0);
    AudioSystem::Of(engine).Mixer().SetMasterVolume(0);
}

void PausePanel::OnDisable() {
    Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(1);
    const GameController* game = GameController::Instance(engine);
    // No game controller counts as sound off, so the volume then stays at 0.
    const bool soundOn = game && game->playerData.soundEnabled;
    AudioSystem::Of(engine).Mixer().SetMasterVolume(soundOn ? 1.0f : 0.0f);
}

}  // namespace epoch
