/*
 * Lets the player switch sound and vibration, with the game clock stopped on enable and set back
 * to 1 on disable. The game controller's player record is what counts: enabling paints the toggles
 * from it, and a toggle press flips it, repaints and saves. The press handlers do their work
 * before raising their channel, so listeners find the change already made.
 */
#include "ui/SettingsPanel.h"

#include "core/GameController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/PanelManager.h"

namespace epoch {

namespace {

// A button that is not set, or has no image on its own object, is skipped.
void ShowPicture(const ComponentHandle<Button>& button, const std::string& picture) {
    if (Button* target = button.Get())
        if (auto* image = target->Object().GetComponent<Image>()) image->SetPicture(picture);
}

void SetActive(const ObjectHandle& object, bool active) {
    if (SceneObject* target = object.Get()) target->SetActive(active);
}

}  // namespace

void SettingsPanel::Initialize() {
    // The callbacks hold a handle, not a bare pointer, and resolve it at each click; a click does
    // nothing once the handle no longer yields the panel.
    const ComponentHandle<SettingsPanel> self(this);
    auto wire = [&self](const ComponentHandle<Button>& button, void (SettingsPanel::*operation)()) {
        if (Button* target = button.Get())
            target->AddClick([self, operation] {
                if (SettingsPanel* panel = self.Get()) (panel->*operation)();
            });
    };
    wire(soundButton, &SettingsPanel::SoundPressed);
    wire(vibrationButton, &SettingsPanel::VibrationPressed);
    wire(closeButton, &SettingsPanel::ClosePressed);
    // Only the close button is required. A missing toggle button is passed over by wire and not
    // logged.
    if (!closeButton) GetEngine().GetLog().Error("SettingsPanel: no close button; settings cannot be left");
}

void SettingsPanel::OnEnable() {
    Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(0);
    // Painted at each enable so that the looks match the record; without a game controller they
    // are left as they were.
    if (const GameController* game = GameController::Instance(engine)) {
        ShowSound(game->playerData.soundEnabled);
        ShowVibration(game->playerData.vibrationEnabled);
    }
}

void SettingsPanel::OnDisable() {
    GetEngine().GetTime().SetTimeScale(1);
}

void SettingsPanel::ShowSound(bool on) {
    ShowPicture(soundButton, on ? enabledButtonImage : disabledButtonImage);
    SetActive(soundOnImage, on);
    SetActive(soundOffImage, !on);
}

void SettingsPanel::ShowVibration(bool on) {
    ShowPicture(vibrationButton, on ? enabledButtonImage : disabledButtonImage);
}

void SettingsPanel::SoundToggle() {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    // Leaves before anything changes, so the toggle cannot show a setting that was not recorded.
    if (!game) {
        engine.GetLog().Error("SettingsPanel: no game controller; the sound setting is not kept");
        return;
    }
    // With sound on, a press makes this false: the off picture shows, the volume goes to 0 and the
    // record turns off. Saving comes last so that it sees the new value.
    const bool on = !game->playerData.soundEnabled;
    ShowSound(on);
    AudioSystem::Of(engine).Mixer().SetMasterVolume(on ? 1.0f : 0.0f);
    game->playerData.soundEnabled = on;
    game->SaveData();
}

void SettingsPanel::VibrationToggle() {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    if (!game) {
        engine.GetLog().Error("SettingsPanel: no game controller; the vibration setting is not kept");
        return;
    }
    game->playerData.vibrationEnabled = !game->playerData.vibrationEnabled;
    ShowVibration(game->playerData.vibrationEnabled);
    game->SaveData();
}

void SettingsPanel::SoundPressed() {
    SoundToggle();
    auto& channel = Events(GetEngine()).OnSoundButtonPressed;
    if (!channel.IsEmpty()) channel.Raise();
}

void SettingsPanel::VibrationPressed() {
    VibrationToggle();
    auto& channel = Events(GetEngine()).OnVibrationButtonPressed;
    if (!channel.IsEmpty()) channel.Raise();
}

void SettingsPanel::ClosePressed() {
    // With an empty history this screen stays open; the channel is raised either way.
    PanelManager::ShowLastPanelOnHistory(GetEngine());
    auto& channel = Events(GetEngine()).OnCloseButtonPressed;
    if (!channel.IsEmpty()) channel.Raise();
}

}  // namespace epoch
