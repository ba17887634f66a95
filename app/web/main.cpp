#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/web/WebGame.h"

namespace {
// The browser calls back into the game between frames, long after main has
// returned; this keeps the game alive for the page's lifetime.
std::unique_ptr<epoch::WebGame> game;
}  // namespace

int main() {
    game = std::make_unique<epoch::WebGame>();
    try {
        game->Boot();
    } catch (const std::exception& error) {
        // Logged, not shown: the page keeps running what did boot.
        std::fprintf(stderr, "epoch-runner web: boot failed: %s\n", error.what());
    }
    // 0 frames per second: one frame per requestAnimationFrame, at the display's rate.
    emscripten_set_main_loop_arg(
        [](void* app) { static_cast<epoch::WebGame*>(app)->Frame(emscripten_get_now()); }, game.get(), 0,
        EM_FALSE);
    return 0;
}
