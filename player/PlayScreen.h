#pragma once

namespace epoch {

class Engine;

// Answers whether the play screen is the current screen, the only screen on which
// the run moves and the player steers. Whatever shows the screens sets it (the
// start press, the autoplay bot, tests); it holds for the scene load in which it
// was set, since every load begins on the start screen.
class PlayScreen {
public:
    PlayScreen() = delete;

    static bool IsCurrent(Engine& engine);
    static void SetCurrent(Engine& engine, bool current);
};

}  // namespace epoch
