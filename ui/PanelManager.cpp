#include "ui/PanelManager.h"

#include "core/Constants.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayScreen.h"
#include "ui/GamePlayPanel.h"
#include "ui/InfoTextPopup.h"
#include "ui/PausePanel.h"

namespace epoch {

void PanelManager::ReportMissing(Engine& engine, std::string_view caller, const std::string& type) {
    engine.GetLog().Error(std::string(caller) + ": no " + type + " among the panels");
}

void PanelManager::ShowPanel(Engine& engine, Panel* panel, bool pushToStack, bool closeCurrentPanel) {
    PanelManager* manager = Instance(engine);
    if (!manager || !panel) return;
    if (Panel* current = manager->_currentPanel.Get()) {
        if (pushToStack) manager->_history.emplace_back(current);
        // The old panel goes first, so an object that both select ends up active.
        if (closeCurrentPanel) current->Hide();
    }
    panel->Show();
    manager->_currentPanel = ComponentHandle<Panel>(panel);
    // The run moves and the player steers only while the play panel is current.
    PlayScreen::SetCurrent(engine, dynamic_cast<GamePlayPanel*>(panel) != nullptr);
}

void PanelManager::ShowLastPanelOnHistory(Engine& engine) {
    PanelManager* manager = Instance(engine);
    if (!manager || manager->_history.empty()) return;
    Panel* last = manager->_history.back().Get();
    manager->_history.pop_back();
    ShowPanel(engine, last, false, true);
}

void PanelManager::AskInfoText(Engine& engine, std::string infoText, float duration) {
    PanelManager* manager = Instance(engine);
    InfoTextPopup* popup = manager ? manager->_infoTextPopup.Get() : nullptr;
    if (!popup) {
        ReportMissing(engine, "AskInfoText", "InfoTextPopup");
        return;
    }
    popup->ShowInfoText(std::move(infoText), duration);
}

InfoTextPopup* PanelManager::InfoPopup() const {
    return _infoTextPopup.Get();
}

void PanelManager::OnCreate() {
    Singleton<PanelManager>::OnCreate();
    // A new level starts off the play panel, whatever the last one ended on.
    if (IsInstance()) PlayScreen::SetCurrent(GetEngine(), false);
    // With several popups, the last one counts.
    for (const auto& entry : _panels)
        if (auto* popup = dynamic_cast<InfoTextPopup*>(entry.Get()))
            _infoTextPopup = ComponentHandle<InfoTextPopup>(popup);
}

void PanelManager::OnStart() {
    for (const auto& entry : _panels) {
        Panel* panel = entry.Get();
        if (!panel) continue;
        panel->Initialize();
        panel->Hide();
    }
    if (Panel* starting = _startingPanel.Get()) ShowPanel(GetEngine(), starting, false, false);
}

void PanelManager::OnAppPause(bool paused) {
    Engine& engine = GetEngine();
    // Only a move to the background during play is handled.
    if (!paused || !IsPanelActive<GamePlayPanel>(engine)) return;
    // The first background move of a game that starts in play is the system's
    // tracking-consent prompt, not the player leaving.
    if (dynamic_cast<GamePlayPanel*>(_startingPanel.Get())) {
        if (PreferenceStore* prefs = engine.Services().Get<PreferenceStore>()) {
            if (prefs->GetInt(Constants::APP_TRACKING_TRANSPARENCY, 0) == 0) {
                prefs->SetInt(Constants::APP_TRACKING_TRANSPARENCY, 1);
                return;
            }
        } else {
            engine.GetLog().Error("PanelManager: no preference store; app pause shows the pause panel");
        }
    }
    if (engine.GetTime().TimeScale() != 0) ShowPanel<PausePanel>(engine, true, true);
}

}  // namespace epoch
