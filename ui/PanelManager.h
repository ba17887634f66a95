#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class InfoTextPopup;

// Shows the screens of the level scene one at a time: keeps the current panel and a
// history to go back to, finds panels by type, initialises every panel on its first
// frame and shows the pause panel when the app goes to the background during play.
// There is one per engine; its operations act on that instance and do nothing (or
// answer none) while there is none.
class PanelManager : public Singleton<PanelManager> {
public:
    EPOCH_COMPONENT(PanelManager)

    // The interface must be initialised before the rest of the scene's first frame
    // looks at it; the game controller still comes first.
    static constexpr int kExecutionOrder = -500;
    int ExecutionOrder() const override { return kExecutionOrder; }

    // Authored: shown first (may be empty), and every panel and side panel of the
    // scene in initialisation order.
    ComponentHandle<Panel> _startingPanel;
    std::vector<ComponentHandle<Panel>> _panels;

    // Hides (and, when asked, pushes) the current panel, then shows the given one.
    static void ShowPanel(Engine& engine, Panel* panel, bool pushToStack, bool closeCurrentPanel);
    // The same for the first listed panel that is a T; nothing when there is none.
    template <class T>
    static void ShowPanel(Engine& engine, bool pushToStack, bool closeCurrentPanel) {
        if (T* panel = GetPanel<T>(engine))
            ShowPanel(engine, panel, pushToStack, closeCurrentPanel);
        else
            ReportMissing(engine, "ShowPanel", TypeNameOf<T>());
    }
    // The first listed panel that is a T (a subclass counts), or nullptr.
    template <class T>
    static T* GetPanel(Engine& engine) {
        PanelManager* manager = Instance(engine);
        if (!manager) return nullptr;
        for (const auto& entry : manager->_panels)
            if (T* panel = dynamic_cast<T*>(entry.Get())) return panel;
        return nullptr;
    }
    // GetPanel for callers that cannot go on without the panel: a miss is logged at
    // error level, naming the caller and the missing type.
    template <class T>
    static T* RequirePanel(Engine& engine, std::string_view caller) {
        T* panel = GetPanel<T>(engine);
        if (!panel) ReportMissing(engine, caller, TypeNameOf<T>());
        return panel;
    }
    // Whether the current panel is a T; false when there is none.
    template <class T>
    static bool IsPanelActive(Engine& engine) {
        PanelManager* manager = Instance(engine);
        return manager && dynamic_cast<T*>(manager->_currentPanel.Get()) != nullptr;
    }
    // Pops the history's top and shows it (not pushed, current panel closed).
    static void ShowLastPanelOnHistory(Engine& engine);
    // Shows a text in the info popup for `duration` seconds of real time.
    static void AskInfoText(Engine& engine, std::string infoText, float duration);

    Panel* CurrentPanel() const { return _currentPanel.Get(); }
    const std::vector<ComponentHandle<Panel>>& History() const { return _history; }
    InfoTextPopup* InfoPopup() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;

private:
    template <class T>
    static std::string TypeNameOf() {
        return std::string(T().TypeName());
    }
    static void ReportMissing(Engine& engine, std::string_view caller, const std::string& type);

    ComponentHandle<InfoTextPopup> _infoTextPopup;
    ComponentHandle<Panel> _currentPanel;
    std::vector<ComponentHandle<Panel>> _history;
};

}  // namespace epoch
