/*
 * Wires the restart button so that a click raises OnRestartButtonPressed when someone listens;
 * without a button it logs an error and wires nothing.
 */
#include "ui/GameOverPanel.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"

namespace epoch {

void GameOverPanel::Initialize() {
    Engine& engine = GetEngine();
    Button* button = tapToRestartButton.Get();
    if (!button) {
        engine.GetLog().Error("GameOverPanel: no restart button");
        return;
    }
    button->AddClick([&engine] {
        auto& channel = Events(engine).OnRestartButtonPressed;
        if (!channel.IsEmpty()) channel.Raise();
    });
}

}  // namespace epoch
