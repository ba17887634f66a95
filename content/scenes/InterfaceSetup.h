#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/GameController.h"
#include "platform/scene/Handle.h"

namespace epoch {

class ContentReport;
class Engine;

// The interface of Level Base as built from the files under content/ui: the screen
// canvas with every panel, side panel and the panel manager, and the money image
// of the fly-in. Both are templates; each load of the scene copies the canvas.
struct InterfaceTemplates {
    ObjectHandle canvas;
    ObjectHandle moneyImage;
    GameController::MoneyCollectSelection moneyCollectSelection =
        GameController::MoneyCollectSelection::onGameObject;
};

// Builds the screen canvas of Level Base with every panel and side panel, and hands
// the game controller the money image and the collect mode. The files are read
// once per engine, from the content library's folder; their problems are logged.
void BuildInterface(Engine& engine, GameController& game);

// Reads ui/layout.json and ui/panels.json under contentRoot and builds the
// interface, reporting every problem with its file and JSON path, and every panel
// type that the game asks for and the panel list lacks. Returns false when it found
// problems. The result is kept for the scene, as BuildInterface would read it.
bool ValidateInterface(Engine& engine, const std::filesystem::path& contentRoot, ContentReport& report);

// The same from the parsed files.
InterfaceTemplates BuildInterfaceTemplates(Engine& engine, const nlohmann::json& layout,
                                           const nlohmann::json& panels, ContentReport& report);

}  // namespace epoch
