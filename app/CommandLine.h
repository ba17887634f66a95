#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace epoch {

// The options of the epoch-runner executable. Kept stable: scripts and tests use them.
struct RunOptions {
    bool headless = false;
    bool headlessExplicit = false;
    std::string dataDir;
    std::optional<std::int64_t> frames;
    std::uint64_t seed = 1;
    bool help = false;
    bool version = false;
    // "validate": load every content file, print the problems, exit non-zero on any.
    bool validate = false;
    // "build-level-end": lay out every level's end rows into its level file (content pipeline).
    bool buildLevelEnd = false;
    // "balance": the bot plays every level as a never-buyer and as a greedy buyer;
    // --out names the folder for balance.csv and balance.png (default: the working folder).
    bool balance = false;
    std::string balanceOut;
    // How many levels the bot plays in a row before the run ends (0: until the path ends).
    int levels = 0;
    std::string contentDir;
    bool analyticsOff = false;
    std::string remoteConfigFile;
    // Headless sessions: a JSON list of timed actions, a bot that plays, what to print.
    std::string scriptFile;
    bool autoplay = false;
    std::string audioOutFile;
    // --record FILE writes the run's pointer events and seed; --replay FILE plays them back.
    std::string recordFile;
    std::string replayFile;
    std::vector<std::string> traces;  // "panels", "haptics", "gates", "targets", "shots", "progress"
    // --screenshot: render offscreen (no display needed) and write this PNG after the last frame.
    std::string screenshotFile;
    // The window's (or the screenshot's) size in pixels: portrait by default.
    int windowWidth = 540;
    int windowHeight = 960;

    bool Traces(const std::string& what) const;
};

// Parses the command line. On a bad argument, Parse returns false and Error()
// says what was wrong in one line.
class CommandLine {
public:
    bool Parse(const std::vector<std::string>& arguments);

    const RunOptions& Options() const { return options; }
    const std::string& Error() const { return error; }

    static std::string HelpText();
    // $XDG_DATA_HOME/epoch-runner, else ~/.local/share/epoch-runner, else ./epoch-runner-data.
    static std::string DefaultDataDir(const char* xdgDataHome, const char* home);
    // True when the folder is a folder the game can write in, creating it when
    // missing; otherwise false with one line for the user in `problem`.
    static bool CheckDataDir(const std::string& folder, std::string& problem);
    // True when a window can be opened (an X or Wayland display is set).
    static bool DisplayAvailable(const char* display, const char* waylandDisplay);

private:
    bool Fail(std::string message);

    RunOptions options;
    std::string error;
};

}  // namespace epoch
