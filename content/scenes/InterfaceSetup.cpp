#include "content/scenes/InterfaceSetup.h"

namespace epoch {

void BuildInterface(Engine& engine, GameController& game) {
    (void)engine;
    (void)game;
}

}  // namespace epoch
