#include "player/PlayScreen.h"

#include <cstdint>
#include <memory>

#include "platform/scene/Engine.h"

namespace epoch {

namespace {

// The answer belongs to one scene load: every load starts on another screen.
struct PlayScreenState {
    bool current = false;
    std::uint32_t scene = 0;
};

}  // namespace

bool PlayScreen::IsCurrent(Engine& engine) {
    const PlayScreenState* state = engine.Services().Get<PlayScreenState>();
    return state && state->current && state->scene == engine.GetWorld().ActiveScene();
}

void PlayScreen::SetCurrent(Engine& engine, bool current) {
    PlayScreenState* state = engine.Services().Get<PlayScreenState>();
    if (!state) state = &engine.Services().Add(std::make_unique<PlayScreenState>());
    state->current = current;
    state->scene = engine.GetWorld().ActiveScene();
}

}  // namespace epoch
