#pragma once

namespace epoch {

class Engine;
class GameController;

// Builds the player rig of Level Base: "Player Parent", which the path follower
// carries along the spawned level's track, and under it the player (tag "Player")
// with its controller and the anchors of its weapon, trigger volume and left hand.
void BuildPlayerRig(Engine& engine, GameController& game);

}  // namespace epoch
