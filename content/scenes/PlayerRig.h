#pragma once

namespace epoch {

class Engine;
class GameController;

// Builds the player rig of Level Base (Player Parent, the player, the weapon).
void BuildPlayerRig(Engine& engine, GameController& game);

}  // namespace epoch
