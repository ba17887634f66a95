#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"

namespace {
constexpr const char* kVersion = "0.1.0";
}

int main(int argc, char** argv) {
    using namespace epoch;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine commandLine;
    if (!commandLine.Parse(arguments)) {
        std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
        return 2;
    }
    RunOptions options = commandLine.Options();
    if (options.help) {
        std::fputs(CommandLine::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("epoch-runner %s\n", kVersion);
        return 0;
    }
    if (options.validate) return GameApp(options).Validate();

    if (options.dataDir.empty())
        options.dataDir = CommandLine::DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // Play with nothing saved would lose the player's progress unseen: refuse to start instead.
    if (std::string problem; !CommandLine::CheckDataDir(options.dataDir, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    // A screenshot renders offscreen, so it needs no display.
    if (!options.screenshotFile.empty()) return GameApp(options).RunScreenshot();
    if (!CommandLine::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        // No display and nothing else asked for: let the bot play, so a plain start shows the game running.
        if (!options.headlessExplicit && options.scriptFile.empty()) options.autoplay = true;
        options.headless = true;
    }
    if (!options.headless) return GameApp(options).RunWindowed();
    return GameApp(options).RunHeadless();
}
