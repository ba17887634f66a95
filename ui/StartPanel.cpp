/*
 * Waits for the start press, then puts the play panel in its place and reports the level start,
 * first to the event controller and then on the panel's own channel. Button callbacks reach the
 * panel through a handle resolved at each press.
 */
#include "ui/StartPanel.h"

#include "core/EventController.h"
#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerDownTrigger.h"
#include "ui/GamePlayPanel.h"
#include "ui/PanelManager.h"

namespace epoch {

void StartPanel::Initialize() {
    const ComponentHandle<StartPanel> self(this);
    if (PointerDownTrigger* trigger = startGameButton.Get())
        trigger->AddPointerDown([self] {
            if (StartPanel* panel = self.Get()) panel->StartGame();
        });
    else
        GetEngine().GetLog().Error("StartPanel: no start element; the level cannot be started");
    if (Button* button = increaseMoneyButton.Get())
        button->AddClick([self] {
            if (StartPanel* panel = self.Get()) panel->IncreaseMoney();
        });
}

void StartPanel::Show() {
    Panel::Show();
    // Set at each show, so a change to the flag takes effect the next time the panel is shown.
    if (Button* button = increaseMoneyButton.Get()) button->Object().SetActive(activateIncreaseMoneyButton);
}

void StartPanel::StartGame() {
    Engine& engine = GetEngine();
    // Shown before the reports go out, so listeners run after the switch. This panel is not
    // pushed, which keeps it out of the history.
    PanelManager::ShowPanel<GamePlayPanel>(engine, false, true);
    GameController* game = GameController::Instance(engine);
    // Level 0 is reported when there is no game controller.
    EventController::SendLevelStartedEvent(engine, game ? game->playerData.level : 0);
    auto& channel = Events(engine).OnLevelStarted;
    if (!channel.IsEmpty()) channel.Raise();
}

void StartPanel::IncreaseMoney() {
    if (GameController* game = GameController::Instance(GetEngine())) game->SetCollectable(100, true);
}

}  // namespace epoch
