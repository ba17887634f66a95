#include <cstdio>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"

namespace epoch {

// The bot arrives with the player's movement.
std::unique_ptr<SessionDriver> MakeAutoplayDriver(const RunOptions&) {
    std::fprintf(stderr, "epoch-runner: --autoplay is not available in this build\n");
    return nullptr;
}

std::unique_ptr<SessionDriver> MakeAudioOutDriver(const RunOptions&) {
    std::fprintf(stderr, "epoch-runner: --audio-out is not available in this build\n");
    return nullptr;
}

std::unique_ptr<SessionDriver> MakeHapticsTraceDriver(const RunOptions&) {
    std::fprintf(stderr, "epoch-runner: --trace haptics is not available in this build\n");
    return nullptr;
}

}  // namespace epoch
