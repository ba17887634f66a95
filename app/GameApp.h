#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace epoch {

class Engine;
class HapticsBackend;
struct BalanceRow;

// Boots the game for a command line: the engine with its services (stores in the
// data folder, analytics, remote configuration, haptics, audio), the content and
// the scenes; then runs it.
class GameApp {
public:
    explicit GameApp(RunOptions options);
    ~GameApp();

    // Runs the game headless for the configured frames; returns the exit code.
    int RunHeadless();
    // Plays in a window until it is closed (or for --frames); without a window
    // (no GL, or a build without the front-end) it says so in one line and runs headless.
    int RunWindowed();
    // Renders offscreen, needing no display, and writes --screenshot after the last
    // frame; 1 when the file cannot be written, 3 when this machine cannot render
    // offscreen at all (no GLES 3, or a build without the front-end).
    int RunScreenshot();
    // `epoch-runner validate`: prints every content problem; returns the exit code.
    int Validate();
    // The content pipeline's level-end builder: writes the rows into the level files.
    int BuildLevelEnd();
    // `epoch-runner balance`: every level played by the bot as a never-buyer and as a
    // greedy buyer; writes balance.csv and balance.png, prints one summary line.
    int Balance();

    Engine& GetEngine() { return *engine; }

private:
    // Installs the services, content and scenes; the haptics backend defaults to
    // recording the pulses.
    bool Boot(std::unique_ptr<HapticsBackend> haptics = nullptr);
    int RunFrontend(bool offscreen);
    // Boots this app and lets the bot play the levels of `order` in a row as the named buyer.
    std::vector<BalanceRow> PlayForBalance(const std::string& buyer, const std::vector<std::string>& order);

    RunOptions options;
    std::unique_ptr<Engine> engine;
};

}  // namespace epoch
