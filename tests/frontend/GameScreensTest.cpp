/*
 * Runs the game's executable once for each listed screen, compares the picture it saves with a
 * golden PNG and holds its draw calls to a budget. A Screen row gives the command-line arguments
 * and, if needed, a stored record to start from. RunGame builds a shell command from them,
 * collects the program's output and picture into a Shot, and the parameterised test judges that
 * Shot. Since the game is a separate process, its exit status, printed text and saved picture are
 * all the test has to go by.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/frontend/ScreenshotWriter.h"
#include "tests/frontend/GoldenImage.h"

#ifndef EPOCH_RUNNER_PATH
#error "the test runs the game's executable"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

// A level's frame stays within this many draw calls.
constexpr int kDrawCallBudget = 20;

// What one run left behind. The defaults describe a failed run, so RunGame fills in only what it
// managed to obtain, and a step that didn't happen shows up as a failure.
struct Shot {
    test::GoldenImage::Result golden;
    // Stays -1 when the output names no count.
    int drawCalls = -1;
    // True only for a normal exit with status 0.
    bool rendered = false;
    // Standard output and error together, printed with a failed check as the only account of what
    // went wrong in the other process.
    std::string output;
};

// Runs the game as a player starts it (a fresh data folder, or one holding the
// given record; shipped content) in its screenshot mode at a quarter of a phone's
// size, and compares the picture.
Shot RunGame(const std::string& name, const std::string& arguments, const char* record = nullptr) {
    // The process id and the screen's name keep tests that run at the same time out of each
    // other's folders. A leftover folder with the same name is cleared first, so an old save can't
    // turn a first start into a continued game.
    const fs::path folder =
        fs::temp_directory_path() / ("epoch-screens-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game starts. With no record there is no file at all, which makes it a first
    // start.
    if (record) std::ofstream(folder / "data" / "PlayerData.json") << record;
    const fs::path picture = folder / "shot.png";
    // The two display variables are emptied for this command alone, so the program finds no window
    // system to open a window on. Paths are in single quotes because they may hold spaces. The
    // arguments are not, since the shell has to split them into options, so a path inside them
    // must have no spaces.
    const std::string command = std::string("DISPLAY= WAYLAND_DISPLAY= '") + EPOCH_RUNNER_PATH +
                                "' --size 270x480 " + arguments + " --data-dir '" +
                                (folder / "data").string() + "' --screenshot '" + picture.string() + "' 2>&1";
    Shot shot;
    // If the pipe can't be opened, the Shot keeps its failed defaults.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // Reads to the end of the output before closing the pipe. A line longer than 511
        // characters arrives in pieces, which the appending joins again.
        std::array<char, 512> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) shot.output += line.data();
        // Waits for the program to end. A crash or an error exit leaves rendered false even if a
        // picture was written.
        const int status = ::pclose(pipe);
        shot.rendered = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::size_t at = shot.output.find(" draw calls");
    if (at != std::string::npos) {
        // The count is the word before " draw calls". In "with 14 draw calls" the match is at 7,
        // the space before the number at 4, and the two characters from 5 on give 14. If there is
        // no earlier space, npos + 1 wraps to 0 and the number is read from the start of the
        // output.
        std::size_t start = shot.output.rfind(' ', at - 1);
        shot.drawCalls = std::stoi(shot.output.substr(start + 1, at - start - 1));
    }
    ScreenshotWriter::Picture loaded;
    // Without a readable picture golden stays at its defaults: no match and an empty message.
    if (shot.rendered && test::GoldenImage::Load(picture.string(), loaded))
        shot.golden = test::GoldenImage::Check(loaded, name);
    // Safe to delete only now, as the picture has been read into memory and the output copied into
    // the Shot.
    fs::remove_all(folder);
    return shot;
}

// One row of the suites below. The records of the second suite keep their fields in step: the
// level of InitialYear is one above currentAgeIndex, as in the bow run with 5 and 4. A new row for
// a later age should change both.
struct Screen {
    // Names the golden file, the temporary folder and the test itself, so it must be unique in its
    // suite and consist of letters, digits and underscores, as GoogleTest asks of test names.
    const char* golden;
    // Pasted into the shell command as it stands. The frame count in it fixes the moment the
    // picture shows.
    const char* arguments;
    // What the picture must show, for whoever redraws it.
    const char* shows;
    // The stored record the game starts from (none: a first start).
    const char* record = nullptr;
};

class GameScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(GameScreens, MatchTheGoldenWithinTheDrawCallBudget) {
    const Screen& screen = GetParam();
    // The game runs once, and all checks below read the same result.
    const Shot shot = RunGame(screen.golden, screen.arguments, screen.record);
    // Comes before the rendered check, so that a machine unable to draw offscreen skips the test
    // and doesn't fail it.
    if (shot.output.find("no offscreen OpenGL ES 3") != std::string::npos)
        GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine";
    ASSERT_TRUE(shot.rendered) << shot.output;
    EXPECT_TRUE(shot.golden.matches) << screen.golden << " must show " << screen.shows << ": "
                                     << shot.golden.message;
    // Needed beside the upper limit: a missing count is -1, which would pass as within the budget.
    EXPECT_GT(shot.drawCalls, 0) << shot.output;
    EXPECT_LE(shot.drawCalls, kDrawCallBudget) << shot.output;
}

// Each test takes its name from its golden, through the function at the end. Script paths are
// joined to the arguments as adjacent string literals, so EPOCH_SCRIPTS_DIR must itself be a
// literal. The pictures depend on exact frames: the tutorial ends at 1644 and the shot comes 76
// later, at 1720, so a change in the run's pace calls for a new frame count as well as a new
// golden. In the shop row 1000 banked less 230 spent leaves the 770 on the counter.
INSTANTIATE_TEST_SUITE_P(
    Shipped, GameScreens,
    ::testing::Values(
        Screen{
            "game_start", "--frames 40",
            "the start screen: the coin counter with a gold coin, 'Level 1', a gear on the white settings "
            "button, the grey 'START AGE' bar, the title, 'TAP TO PLAY' with the white hand hint, the track "
            "with a thin white start "
            "line, the first rows of gates ahead, the runner's hand in a blue sleeve holding the sling with "
            "its stone, the left hand beside it, the bullet rack's '1' slots, at the left the 'YEAR' gauge "
            "(an empty "
            "bar with a gold chevron badge and the dark '-10000' tag at its foot, clear of 'TAP TO PLAY'), "
            "and along the bottom the shop's five upgrade cards (fire rate, range, power, start age, income) "
            "with their icons (the start age's an hourglass), levels and prices"},
        Screen{
            "game_run", "--autoplay --frames 150",
            "a run under way: the top bar with a pause button, the track ahead with trees, rocks and "
            "rows of gates (a wood and a glass layer gate close by, the glass one with white specks of its "
            "break burst, two red '-1' hit numbers rising at the right of the brick layer gate ahead), and "
            "in the lower half the hand in a "
            "blue sleeve holding the forked sling, the left hand, the bullet rack's '1' slots and the "
            "'YEAR' gauge at the left with its '-10000' tag"},
        Screen{"game_pause", "--script " EPOCH_SCRIPTS_DIR "/pause.json --frames 96",
               "the pause screen: the game (the year gauge too) dimmed behind 'PAUSED' and 'TAP TO "
               "CONTINUE' in bold, and below two white round buttons, a circular arrow over 'RESTART' and a "
               "house over 'HOME'"},
        Screen{"game_settings", "--script " EPOCH_SCRIPTS_DIR "/settings.json --frames 60",
               "the settings card with its shadow: 'SETTINGS', a red close button with a white cross, the "
               "sound row with the crossed-out speaker and its switch off (grey, knob left), the vibration "
               "row with the phone icon and its switch on (green, knob right)"},
        // From 1,000 banked, the script buys the fire rate twice, the power and the income.
        Screen{"game_shop", "--script " EPOCH_SCRIPTS_DIR "/shop.json --frames 200",
               "the shop on the start screen after four purchases: the counter at 770, the empty 'START AGE' "
               "bar, and the five upgrade cards bright and opaque in their colours (green fire rate at "
               "'LEVEL 3' for 120, blue range at 'LEVEL 1' for 50, red power at 'LEVEL 2' for 100, purple "
               "start age with its hourglass at 'LEVEL 1' for 150, yellow income at 'LEVEL 2' for 70), each "
               "with its bold name, a dark icon on a pale disc, a white shine along its top and its bold "
               "price beside a gold coin",
               R"({ "totalCollectable": 1000 })"},
        // The bot plays the tutorial from a first start to its level end (completed at frame 1644
        // with seed 7); 76 frames later the level-completed screen has faded in.
        Screen{"game_level_completed", "--autoplay --levels 1 --seed 7 --frames 1720",
               "the level-completed screen over the darkened level end: the top bar with the coin counter "
               "at the level's money and 'Level 1', 'LEVEL COMPLETED' in gold, a big gold coin, and the "
               "green 'NEXT LEVEL' button; behind the dimmer the level end's rows of numbered obstacles "
               "and the high-score sign"}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.golden); });

// The run in later ages, from records that start there (the starting age bought and its
// weapon level), with the bot playing.
INSTANTIATE_TEST_SUITE_P(
    Runs, GameScreens,
    ::testing::Values(
        Screen{
            "run_bow", "--autoplay --frames 150",
            "a run in the castle age: the hand in a blue sleeve holding a wide light-metal bow level "
            "across the view, its string, nocked arrow and orange tips, '5' arrows standing in the bullet "
            "rack's slots, and beside the road grey stone towers with blue roofs and castle walls behind "
            "the trees",
            R"({"level": 2, "tutorialPlayed": true, "totalCollectable": 25.0, "RangeGame": 25.0, "currentAgeIndex": 4, "ActiveGunLevel": 9, "upgrades": [{"name": "InitialYear", "level": 5}]})"},
        Screen{
            "run_gun", "--autoplay --frames 90",
            "a run in the town age: the hand in a blue sleeve holding a light-metal gun with its barrel "
            "down the road toward a green '+21 Power' gate, '6' gold bullets in the rack's slots, houses "
            "with red roofs and towers beside the road",
            R"({"level": 2, "tutorialPlayed": true, "totalCollectable": 25.0, "RangeGame": 25.0, "currentAgeIndex": 5, "ActiveGunLevel": 11, "upgrades": [{"name": "InitialYear", "level": 6}]})"},
        Screen{
            "run_gun_city", "--autoplay --frames 90",
            "a run in the city age: the hand holding a gold gun with a cyan laser sight and a dark barrel "
            "toward a green '+27 Power' gate, '8' cyan laser slugs in the rack, grey skyscrapers with blue "
            "windows standing back on both sides of the road",
            R"({"level": 2, "tutorialPlayed": true, "totalCollectable": 25.0, "RangeGame": 25.0, "currentAgeIndex": 7, "ActiveGunLevel": 16, "upgrades": [{"name": "InitialYear", "level": 8}]})"},
        Screen{
            "run_stickmen", "--autoplay --frames 1020",
            "the stickman row on level 7: a stone-age thrower in hide clothes with its red health bar close "
            "at the left of the road, beside it a bullet pickup (a blue drum with its stone) under the big "
            "'13' of its count, gates and the portal ahead, the pages in the left hand and the sling at the "
            "right",
            R"({"level": 7, "tutorialPlayed": true, "totalCollectable": 25.0, "RangeGame": 25.0, "currentAgeIndex": 0, "ActiveGunLevel": 0, "upgrades": [{"name": "InitialYear", "level": 1}]})"},
        Screen{
            "run_level_end", "--autoplay --frames 3080",
            "the level-end run on level 6 in the bronze age: the red 'HIGH SCORE' banner on gold poles "
            "across the road, behind it rising rows of blue level-end blocks with gold tops and their "
            "numbers (7, 9, 11 and on), small '-2' hit numbers rising over the front blocks just shot, the "
            "violet big block's '26' across the road, straw huts and sand pyramids beside the road at the "
            "left",
            R"({"level": 6, "tutorialPlayed": true, "totalCollectable": 25.0, "RangeGame": 25.0, "currentAgeIndex": 0, "ActiveGunLevel": 0, "upgrades": [{"name": "InitialYear", "level": 1}]})"}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.golden); });

}  // namespace
}  // namespace epoch
