#pragma once

namespace epoch {

class Engine;

// Registers the game's two scenes: the hand-over scene (first at launch) and
// "Level Base", built from the engine's content library.
void RegisterGameScenes(Engine& engine);

}  // namespace epoch
