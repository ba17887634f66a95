/*
 * Turns the program's arguments into a RunOptions and answers a few questions about the machine it
 * runs on. Parse walks the list once from left to right and stops at the first bad argument,
 * leaving one line of text for Error(). The checks for the data folder and the display are static
 * and touch none of the parser's state, so they can be called before, after or without a parse.
 */
#include "app/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace epoch {

namespace {

// Both bounds are inclusive and apply to each side on its own. The --size message prints them from
// these constants, so a change here reaches the user's text too.
constexpr int kMinWindowSide = 16;
constexpr int kMaxWindowSide = 8192;

// Accepts plain decimal text only if all of it is the number. from_chars stops at the first
// character it cannot use, so "12abc" leaves ptr before the end and is refused, as are leading
// spaces, a plus sign and values too large for T.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// Returns false every time, so that a caller can store the message and give up in a single return
// statement.
bool CommandLine::Fail(std::string message) {
    error = std::move(message);
    return false;
}

bool CommandLine::Parse(const std::vector<std::string>& arguments) {
    // A fresh start lets one object parse twice: traces are appended, so old ones would otherwise
    // pile up. After a failure the options still hold whatever came before the bad argument, so
    // read them only when Parse returned true.
    options = RunOptions{};
    error.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Captures the loop index by reference and moves it on, so that the value is not visited
        // again as an argument. The next argument is taken as it stands, even when it begins with
        // dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size())
                return Fail("epoch-runner: option " + arg + " needs a value (see --help)");
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this flag, so a bad argument further along still makes Parse
            // fail.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--headless") {
            options.headless = true;
            options.headlessExplicit = true;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return false;
            if (options.dataDir.empty()) return Fail("epoch-runner: --data-dir needs a folder");
        } else if (arg == "--frames") {
            if (!value(text)) return false;
            std::int64_t frames = 0;
            // The type is signed, so "-5" parses as a number and it is the range check that
            // refuses it.
            if (!ParseNumber(text, frames) || frames < 0)
                return Fail("epoch-runner: --frames takes a whole number of frames, 0 or more (got \"" +
                            text + "\")");
            // Zero is a real request here and differs from an unset optional: a headless run given
            // 0 plays no frame, while an unset one gets its default length.
            options.frames = frames;
        } else if (arg == "--seed") {
            if (!value(text)) return false;
            std::uint64_t seed = 0;
            // For an unsigned type from_chars knows no minus sign, so "-1" is refused instead of
            // wrapping round to a huge seed.
            if (!ParseNumber(text, seed))
                return Fail("epoch-runner: --seed takes a whole number (got \"" + text + "\")");
            options.seed = seed;
        } else if (arg == "validate" && i == 0) {
            // Commands count only as the very first argument, so at most one of the three can be
            // set. "validate --content x" works, but "--content x validate" ends at the unknown
            // argument message.
            options.validate = true;
        } else if (arg == "build-level-end" && i == 0) {
            options.buildLevelEnd = true;
        } else if (arg == "balance" && i == 0) {
            options.balance = true;
        } else if (arg == "--out") {
            if (!value(options.balanceOut)) return false;
            if (options.balanceOut.empty()) return Fail("epoch-runner: --out needs a folder");
        } else if (arg == "--levels") {
            if (!value(text)) return false;
            std::uint64_t count = 0;
            // Zero is refused because levels == 0 already means that no count was given. The upper
            // limit also keeps the later cast to int lossless.
            if (!ParseNumber(text, count) || count == 0 || count > 1000)
                return Fail("epoch-runner: --levels takes a whole number from 1 to 1000 (got \"" + text +
                            "\")");
            options.levels = static_cast<int>(count);
        } else if (arg == "--content") {
            if (!value(options.contentDir)) return false;
            // GameApp reads an empty contentDir as "not given" and falls back to the default
            // folder, so an explicit empty value must not get through.
            if (options.contentDir.empty()) return Fail("epoch-runner: --content needs a folder");
        } else if (arg == "--analytics") {
            if (!value(text)) return false;
            if (text != "on" && text != "off")
                return Fail("epoch-runner: --analytics takes on or off (got \"" + text + "\")");
            // Assigned either way, so the last --analytics on the line wins.
            options.analyticsOff = text == "off";
        } else if (arg == "--remote-config") {
            if (!value(options.remoteConfigFile)) return false;
            if (options.remoteConfigFile.empty()) return Fail("epoch-runner: --remote-config needs a file");
        } else if (arg == "--script") {
            if (!value(options.scriptFile)) return false;
            if (options.scriptFile.empty()) return Fail("epoch-runner: --script needs a file");
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--record") {
            if (!value(options.recordFile)) return false;
            if (options.recordFile.empty()) return Fail("epoch-runner: --record needs a file name");
        } else if (arg == "--replay") {
            if (!value(options.replayFile)) return false;
            if (options.replayFile.empty()) return Fail("epoch-runner: --replay needs a file name");
        } else if (arg == "--audio-out") {
            if (!value(options.audioOutFile)) return false;
            if (options.audioOutFile.empty()) return Fail("epoch-runner: --audio-out needs a file name");
        } else if (arg == "--trace") {
            if (!value(text)) return false;
            // A comma-separated list of what to print.
            std::size_t start = 0;
            // The <= gives a list that ends in a comma one more pass. For "gates," start becomes
            // 6, equal to the size, the item is empty and the list is refused; with < the stray
            // comma would pass unnoticed.
            while (start <= text.size()) {
                std::size_t comma = text.find(',', start);
                std::string item =
                    text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // Traces() compares whole strings, so a new trace name has to be added here, and
                // in the message below, before a driver can be switched on by it.
                if (item != "panels" && item != "haptics" && item != "gates" && item != "targets" &&
                    item != "shots" && item != "progress" && item != "contacts")
                    return Fail(
                        "epoch-runner: --trace takes panels, haptics, gates, shots, targets, progress "
                        "and/or contacts (got \"" +
                        item + "\")");
                // Items add up over several --trace options. A repeated name does no harm to
                // Traces(), which stops at the first match.
                options.traces.push_back(item);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotFile)) return false;
            if (options.screenshotFile.empty()) return Fail("epoch-runner: --screenshot needs a file name");
        } else if (arg == "--size") {
            if (!value(text)) return false;
            const std::size_t x = text.find('x');
            int width = 0;
            int height = 0;
            // The npos test must come first: x + 1 would wrap to 0, and "600" would then be read
            // as both width and height. "540x960" splits at 3 into 540 and 960, while "540x960x2"
            // fails because "960x2" is not a whole number.
            if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) ||
                !ParseNumber(text.substr(x + 1), height) || width < kMinWindowSide ||
                height < kMinWindowSide || width > kMaxWindowSide || height > kMaxWindowSide)
                return Fail("epoch-runner: --size takes WIDTHxHEIGHT in pixels, each " +
                            std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                            " (got \"" + text + "\")");
            options.windowWidth = width;
            options.windowHeight = height;
        } else {
            return Fail("epoch-runner: unknown argument \"" + arg + "\" (see --help)");
        }
    }
    // Tested after the loop, once every argument has been seen. A non-empty folder is proof that
    // --out was given, since an empty one was refused above.
    if (!options.balanceOut.empty() && !options.balance)
        return Fail("epoch-runner: --out belongs to the balance command (see --help)");
    return true;
}

// Writes to `problem` only on failure. A folder created here stays in place, even if the write
// test then fails.
bool CommandLine::CheckDataDir(const std::string& folder, std::string& problem) {
    namespace fs = std::filesystem;
    const std::string shown = "epoch-runner: the data folder \"" + folder + "\" ";
    std::error_code code;
    // Follows symbolic links, so a link to a folder counts as a folder.
    const fs::file_status status = fs::status(folder, code);
    if (fs::exists(status) && !fs::is_directory(status)) {
        problem = shown + "is not a folder";
        return false;
    }
    // create_directories also makes missing parents, but returns false both on an error and when
    // there was nothing left to create. The last test tells these apart, for instance when another
    // process made the folder in the meantime.
    if (!fs::exists(status) && !fs::create_directories(folder, code) && !fs::is_directory(folder)) {
        problem = shown + "cannot be created: " + code.message();
        return false;
    }
    // Writing a file is the only sure test: permissions, a read-only mount and quotas all show here.
    const std::string probe = (fs::path(folder) / (".write-check-" + std::to_string(::getpid()))).string();
    // O_EXCL makes the call fail if the name is already taken, so the unlink below can only remove
    // a file made here. The process id in the name keeps two games starting at once from
    // colliding.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = shown + "is not writable: " + std::error_code(errno, std::generic_category()).message();
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The defaults quoted in this text are typed by hand. Seed 1 and 540x960 come from RunOptions and
// the 600 frames from GameApp, so change them together.
std::string CommandLine::HelpText() {
    return "Usage: epoch-runner [options]\n"
           "       epoch-runner validate [--content DIR]\n"
           "       epoch-runner build-level-end [--content DIR]\n"
           "       epoch-runner balance [--content DIR] [--levels N] [--out DIR]\n"
           "\n"
           "Epoch Runner: steer your hand along the track, shoot through the ages.\n"
           "\n"
           "Options:\n"
           "  --headless               run without a window or audio device (the default when no display is "
           "set)\n"
           "  --data-dir DIR           where the save, the preferences and the analytics log live\n"
           "                           (default: $XDG_DATA_HOME/epoch-runner or "
           "~/.local/share/epoch-runner)\n"
           "  --content DIR            the game content to load (default: the content shipped with the "
           "game)\n"
           "  --frames N               stop after N frames (headless runs default to 600, ten seconds)\n"
           "  --seed N                 seed of the random numbers, for repeatable runs (default 1)\n"
           "  --analytics on|off       off gives an analytics client that is never ready (default on)\n"
           "  --remote-config FILE     remote tuning values (default: remote-config.json in the data "
           "folder)\n"
           "  --size WxH               window size in pixels, resizable (default 540x960, portrait)\n"
           "  --screenshot FILE        render offscreen (no display needed), write FILE as a PNG\n"
           "                           after the last frame (--frames, default 600) and exit;\n"
           "                           exit 3 when nothing can render here\n"
           "  --script FILE            play a JSON list of timed actions (press, click a button, app pause, "
           "wait)\n"
           "  --autoplay               a bot presses start and steers the run\n"
           "  --record FILE            write the run's seed and every pointer event with its frame as JSON\n"
           "  --replay FILE            play a recorded run back (its seed, its events, its length);\n"
           "                           no bot plays beside it\n"
           "  --audio-out FILE         write everything that played to a WAV file\n"
           "  --trace panels,haptics,gates,shots,targets,progress,contacts\n"
           "                           print one line per panel shown / per haptic pulse / per gate event /\n"
           "                           per shot / per hit, break, death and payment of a target / per\n"
           "                           era-progress step (booking, bar step, checkpoint, fill unit,\n"
           "                           opening, age change, torn page)\n"
           "  --help                   show this text\n"
           "  --version                show the version\n"
           "\n"
           "Commands:\n"
           "  validate                 load every content file, print every problem, exit 1 when there is "
           "one\n"
           "  build-level-end          lay out the level-end rows of every level file and write them\n"
           "  balance                  the bot plays the tutorial and every level (or the first --levels N)\n"
           "                           headless twice: never buying, and spending all banked money in the\n"
           "                           shop before each level; writes balance.csv and balance.png to --out\n"
           "                           (default: the working folder), prints one summary line; exit 1 when\n"
           "                           a level is not completed or a level's \"expected\" outcome fails\n";
}

bool RunOptions::Traces(const std::string& what) const {
    for (const std::string& t : traces)
        if (t == what) return true;
    return false;
}

// A variable that is set but empty counts as unset. With "/x" and any home the result is
// "/x/epoch-runner". Nothing is created here; that is left to CheckDataDir.
std::string CommandLine::DefaultDataDir(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && *xdgDataHome) return std::string(xdgDataHome) + "/epoch-runner";
    if (home && *home) return std::string(home) + "/.local/share/epoch-runner";
    return "epoch-runner-data";
}

// Looks only at whether either name is set and not empty; no connection is tried, so opening a
// window can still fail later.
bool CommandLine::DisplayAvailable(const char* display, const char* waylandDisplay) {
    return (display && *display) || (waylandDisplay && *waylandDisplay);
}

}  // namespace epoch
