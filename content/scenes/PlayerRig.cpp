#include "content/scenes/PlayerRig.h"

namespace epoch {

void BuildPlayerRig(Engine& engine, GameController& game) {
    (void)engine;
    (void)game;
}

}  // namespace epoch
