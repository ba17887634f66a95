#pragma once

namespace epoch {

class Engine;
class GameController;

// Builds the audio manager of the hand-over scene, kept for the whole run.
void BuildAudio(Engine& engine);

}  // namespace epoch
