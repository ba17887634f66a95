#pragma once

namespace epoch {

class Engine;
class GameController;

// The era-progress pieces of "Level Base": the page stack on the left hand, the
// portal camera, and the year gauge with the main slider
// on the interface. Runs after the player rig and the interface are built.
void BuildProgressScene(Engine& engine, GameController& game);

}  // namespace epoch
