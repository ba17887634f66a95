#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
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

struct Shot {
    test::GoldenImage::Result golden;
    int drawCalls = -1;
    bool rendered = false;
    std::string output;
};

// Runs the game as a player starts it (fresh data folder, shipped content) in its
// screenshot mode at a quarter of a phone's size, and compares the picture. A record
// (a file under records/) starts the game from that player's level and age instead.
Shot RunGame(const std::string& name, const std::string& arguments, const char* record = nullptr) {
    const fs::path folder =
        fs::temp_directory_path() / ("epoch-screens-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    if (record) fs::copy_file(fs::path(EPOCH_RECORDS_DIR) / record, folder / "data" / "PlayerData.json");
    const fs::path picture = folder / "shot.png";
    const std::string command = std::string("DISPLAY= WAYLAND_DISPLAY= '") + EPOCH_RUNNER_PATH +
                                "' --size 270x480 " + arguments + " --data-dir '" +
                                (folder / "data").string() + "' --screenshot '" + picture.string() + "' 2>&1";
    Shot shot;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) shot.output += line.data();
        const int status = ::pclose(pipe);
        shot.rendered = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::size_t at = shot.output.find(" draw calls");
    if (at != std::string::npos) {
        std::size_t start = shot.output.rfind(' ', at - 1);
        shot.drawCalls = std::stoi(shot.output.substr(start + 1, at - start - 1));
    }
    ScreenshotWriter::Picture loaded;
    if (shot.rendered && test::GoldenImage::Load(picture.string(), loaded))
        shot.golden = test::GoldenImage::Check(loaded, name);
    fs::remove_all(folder);
    return shot;
}

struct Screen {
    const char* golden;
    const char* arguments;
    // What the picture must show, for whoever redraws it.
    const char* shows;
    // The player record the game starts from, under records/; none for a new player.
    const char* record = nullptr;
};

class GameScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(GameScreens, MatchTheGoldenWithinTheDrawCallBudget) {
    const Screen& screen = GetParam();
    const Shot shot = RunGame(screen.golden, screen.arguments, screen.record);
    if (shot.output.find("no offscreen OpenGL ES 3") != std::string::npos)
        GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine";
    ASSERT_TRUE(shot.rendered) << shot.output;
    EXPECT_TRUE(shot.golden.matches) << screen.golden << " must show " << screen.shows << ": "
                                     << shot.golden.message;
    EXPECT_GT(shot.drawCalls, 0) << shot.output;
    EXPECT_LE(shot.drawCalls, kDrawCallBudget) << shot.output;
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, GameScreens,
    ::testing::Values(
        Screen{
            "game_start", "--frames 40",
            "the start screen: the coin counter with a gold coin, 'Level 1', a gear on the white settings "
            "button, the title, 'TAP TO PLAY' with the white hand hint, the track with a thin white start "
            "line, the first rows of gates ahead, the runner's hand in a blue sleeve holding the sling with "
            "its stone, the left hand beside it, the bullet rack's '1' slots and the year gauge at the left, "
            "and along the bottom the shop's five upgrade cards (fire rate, range, power, start age, income) "
            "with their icons, levels and prices"},
        Screen{"game_run", "--autoplay --frames 150",
               "a run under way: the top bar with a pause button, the track ahead with trees, rocks and "
               "rows of gates (a wood and a glass layer gate close by), and in the lower half the hand in a "
               "blue sleeve holding the forked sling, the left hand, the bullet rack's '1' slots and the "
               "year gauge at the left"},
        Screen{"game_pause", "--script " EPOCH_SCRIPTS_DIR "/pause.json --frames 96",
               "the pause screen: the game dimmed behind 'PAUSED' and 'TAP TO CONTINUE', and below two white "
               "round buttons, a circular arrow over 'RESTART' and a house over 'HOME'"},
        Screen{"game_settings", "--script " EPOCH_SCRIPTS_DIR "/settings.json --frames 60",
               "the settings card with its shadow: 'SETTINGS', a red close button with a white cross, the "
               "sound row with the crossed-out speaker and its switch off (grey, knob left), the vibration "
               "row with the phone icon and its switch on (green, knob right)"}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.golden); });

// The run in later ages, from records that start there, with the bot playing.
INSTANTIATE_TEST_SUITE_P(
    Runs, GameScreens,
    ::testing::Values(
        Screen{"run_bow", "--autoplay --frames 150",
               "a run in the castle age: the hand in a blue sleeve holding a wide light-metal bow level "
               "across the view, its string, nocked arrow and orange tips, '5' arrows standing in the bullet "
               "rack's slots, and beside the road grey stone towers with blue roofs and castle walls behind "
               "the trees",
               "age4.json"},
        Screen{"run_gun", "--autoplay --frames 150",
               "a run in the town age: the hand in a blue sleeve holding a light-metal gun with its barrel "
               "down the road, '6' gold bullets in the rack's slots, houses with red roofs and towers beside "
               "the road",
               "age5.json"},
        Screen{
            "run_gun_city", "--autoplay --frames 150",
            "a run in the city age: the hand holding a gold gun with a cyan laser sight and a dark barrel, "
            "'8' cyan laser slugs in the rack, grey skyscrapers with blue windows standing back on both "
            "sides of the road",
            "age7.json"},
        Screen{"run_stickmen", "--autoplay --frames 1300",
               "a target row on level 7: two stone-age stickmen in hide clothes (a thrower and an idle one) "
               "on either side of the road just ahead, each with its red health bar above, the gates behind "
               "them, the bullet rack's '1' stones between them and the hand with the sling at the lower right",
               "level7.json"},
        Screen{"run_level_end", "--autoplay --frames 2550",
               "the level-end run on level 6: the red 'HIGH SCORE' bar over the road, behind it rows of blue "
               "level-end blocks with their numbers ('2' in front) across the road, the sling in the hand "
               "and the left hand below",
               "level6.json"}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.golden); });

}  // namespace
}  // namespace epoch
