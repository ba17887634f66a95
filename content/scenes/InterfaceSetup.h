#pragma once

namespace epoch {

class Engine;
class GameController;

// Builds the screen canvas of Level Base with every panel and side panel.
void BuildInterface(Engine& engine, GameController& game);

}  // namespace epoch
