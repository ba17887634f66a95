#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace epoch {

class Engine;

// Boots the game for a command line: the engine with its services (stores in the
// data folder, analytics, remote configuration, haptics, audio), the content and
// the scenes; then runs it.
class GameApp {
public:
    explicit GameApp(RunOptions options);
    ~GameApp();

    // Runs the game headless for the configured frames; returns the exit code.
    int RunHeadless();
    // `epoch-runner validate`: prints every content problem; returns the exit code.
    int Validate();

    Engine& GetEngine() { return *engine; }

private:
    bool Boot();

    RunOptions options;
    std::unique_ptr<Engine> engine;
};

}  // namespace epoch
