#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef EPOCH_WINDOW_RUNNER
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#endif

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/SessionDriver.h"

namespace {
constexpr const char* kVersion = "0.1.0";

// Windows and screenshots: this binary runs headless sessions only and links none of
// the front-end's libraries; the binary that does sits next to it and gets the same
// arguments. It is found from this executable's own location, never from the
// command line or the environment. Returns only when it cannot be started.
void RunInWindowRunner(char** argv) {
#ifdef EPOCH_WINDOW_RUNNER
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const std::string runner = (self.parent_path() / EPOCH_WINDOW_RUNNER).string();
    execv(runner.c_str(), argv);
    std::fprintf(stderr, "epoch-runner: cannot start %s: %s\n", runner.c_str(), std::strerror(errno));
#else
    (void)argv;
#endif
}
}  // namespace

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
    if (options.buildLevelEnd) return GameApp(options).BuildLevelEnd();
    if (options.balance) return GameApp(options).Balance();
    // A replay runs with the seed it was recorded with.
    if (!options.replayFile.empty()) options.seed = ReplaySeed(options.replayFile, options.seed);

    if (options.dataDir.empty())
        options.dataDir = CommandLine::DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // Play with nothing saved would lose the player's progress unseen: refuse to start instead.
    if (std::string problem; !CommandLine::CheckDataDir(options.dataDir, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    // A screenshot renders offscreen, so it needs no display.
    if (!options.screenshotFile.empty()) {
        RunInWindowRunner(argv);
        return GameApp(options).RunScreenshot();
    }
    if (!CommandLine::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        // No display and nothing else asked for: let the bot play, so a plain start shows the game running.
        if (!options.headlessExplicit && options.scriptFile.empty()) options.autoplay = true;
        options.headless = true;
    }
    if (!options.headless) {
        RunInWindowRunner(argv);
        return GameApp(options).RunWindowed();
    }
    return GameApp(options).RunHeadless();
}
