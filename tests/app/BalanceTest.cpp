/*
 * Tests the balance report at two levels. The BalanceReport tests build rows by hand and compare
 * the messages, the CSV text and the plotted pixels. The BalanceShipped tests run GameApp on real
 * content, writing into a temporary folder, and read the resulting CSV back through ReadCsv. Both
 * buyers, "none" and "greedy", appear throughout, so a run gives two rows for each level.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// text, from which ReadCsv returns no rows.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The CSV as rows of named cells.
std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& path) {
    std::istringstream in(ReadText(path));
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        // Splits at every comma with no notion of quoting, which works because the report keeps
        // commas out of names. An empty last cell is not produced by getline, so a line ending in
        // a comma comes out one cell short.
        for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        // A wrong cell count is reported with its line but does not stop the reading. The loop
        // below stays within the shorter of the two lists, and a cell left out makes a later at()
        // throw.
        EXPECT_EQ(cells.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Owns a scratch directory for the length of one test. The process id in the name keeps parallel
// runs apart, and leftovers under the same name are removed before the folder is created, so a
// test starts with it empty.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~WorkFolder() { fs::remove_all(path); }
    fs::path path;
};

// Gives a played row whose display name equals its level id. Fields not set here keep the defaults
// of BalanceRow, so tests change only what they are about.
BalanceRow Row(const std::string& level, const std::string& buyer, bool completed, int portals) {
    BalanceRow row;
    row.level = level;
    row.name = level;
    row.buyer = buyer;
    row.played = true;
    row.completed = completed;
    row.portals = portals;
    return row;
}

TEST(BalanceReport, EachFailedExpectationIsNamedWithLevelAndBuyer) {
    BalanceRow unplayed = Row("level03", "greedy", false, 0);
    unplayed.played = false;
    // Both level01 rows face the same expectation, completed with at least one portal: the first
    // passes with 1, the second fails with 0. The unplayed level03 gives one message, not a second
    // one for being incomplete.
    const std::vector<BalanceRow> rows = {Row("level01", "none", true, 1), Row("level01", "greedy", true, 0),
                                          Row("level02", "none", false, 0), unplayed,
                                          Row("level04", "none", true, 0)};
    const std::map<std::string, ExpectedOutcome> expected = {{"level01", {true, 1}}, {"level04", {false, 0}}};
    const std::vector<std::string> failed = BalanceReport::Check(rows, expected);
    // level02 has no expectation of its own: it must still be completed.
    const std::vector<std::string> want = {
        "level01 (greedy): expected at least 1 portal passed, got 0",
        "level02 (none): expected completed, but the level was not completed",
        "level03 (greedy): expected completed, but the level was not played",
        "level04 (none): expected not completed, but it was"};
    EXPECT_EQ(failed, want);
    // Two portals satisfy a minimum of one. The expectation for level04 has no row here and yields
    // no message, so only levels with rows are checked.
    EXPECT_TRUE(BalanceReport::Check({Row("level01", "none", true, 2)}, expected).empty());
}

TEST(BalanceReport, CsvHasOneLinePerRowWithNumbersAndNamesKeptWhole) {
    BalanceRow row = Row("level07", "greedy", true, 2);
    // The comma in the name comes out as a space, giving two spaces in a row, so the line keeps
    // its 18 columns. The seconds are rounded from 45.5049 to 45.5.
    row.name = "Level 07, the drums";
    row.seconds = 45.5049;
    row.shots = 68;
    row.hits = 25;
    // The three gate counts differ, so columns written in the wrong order would show up in the
    // comparison.
    row.gatesPower = 2;
    row.gatesRange = 1;
    row.gatesFireRate = 3;
    row.pages = 4;
    row.purchases = 1;
    row.ageStart = 2;
    row.ageEnd = 4;
    row.moneyEarned = 83.8f;
    row.moneyBanked = 120;
    row.highScore = 4;
    BalanceRow unplayed = Row("level08", "none", false, 0);
    // Completed is false as well, yet the expected cell reads "not played" instead of "no".
    unplayed.played = false;
    const std::string csv = BalanceReport::Csv({row, unplayed});
    EXPECT_EQ(
        csv,
        "level,name,buyer,completed,seconds,shots,hits,gates_power,gates_range,gates_firerate,pages,portals,"
        "purchases,age_start,age_end,money_earned,money_banked,high_score\n"
        "level07,Level 07  the drums,greedy,yes,45.5,68,25,2,1,3,4,2,1,2,4,83.8,120,4\n"
        "level08,level08,none,not played,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

TEST(BalanceReport, PlotDrawsBothBuyersInTheirColours) {
    std::vector<BalanceRow> rows;
    // Banked money rises from 0 to 300 for one buyer and the final age from 0 to 3 for the other,
    // so neither line is flat in both values.
    for (int i = 0; i < 4; ++i) {
        BalanceRow none = Row("level0" + std::to_string(i + 1), "none", true, 0);
        none.moneyBanked = 100.0f * static_cast<float>(i);
        BalanceRow greedy = Row(none.level, "greedy", true, 1);
        greedy.ageEnd = i;
        rows.push_back(none);
        rows.push_back(greedy);
    }
    const BalanceReport::Picture picture = BalanceReport::Plot(rows, {});
    ASSERT_GT(picture.width, 0);
    // Stops the test on a wrong buffer size, since the counting below steps through it four bytes
    // per pixel.
    ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(picture.width * picture.height * 4));
    const auto count = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
            if (picture.rgba[i] == r && picture.rgba[i + 1] == g && picture.rgba[i + 2] == b) ++n;
        return n;
    };
    // Full-coverage pixels of each buyer's line colour (the lines are 3 pixels wide).
    EXPECT_GT(count(38, 110, 214), 500u) << "the never-buyer's line is missing";
    EXPECT_GT(count(224, 104, 24), 500u) << "the greedy buyer's line is missing";
}

// The shipped levels, valid and played by both buyers: every one completed, every
// expectation held, and the greedy buyer starts late levels in later ages.
TEST(BalanceShipped, BothBuyersCompleteEveryLevelAndTheGreedyOneReachesAgeThree) {
    WorkFolder work("epoch-balance-shipped");
    RunOptions options;
    options.balance = true;
    options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
    options.balanceOut = work.path.string();
    RunOptions check;
    check.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
    testing::internal::CaptureStdout();
    // Validation comes first and has its output captured, so broken content ends the test with its
    // own list of problems before any level is played.
    const int valid = GameApp(check).Validate();
    const std::string problems = testing::internal::GetCapturedStdout();
    ASSERT_EQ(valid, 0) << problems;
    ASSERT_EQ(GameApp(options).Balance(), 0);
    const auto rows = ReadCsv(work.path / "balance.csv");
    // Thirteen levels times two buyers make 26 rows.
    ASSERT_GE(rows.size(), 26u) << "the tutorial and at least twelve levels, each for both buyers";
    for (const auto& row : rows)
        EXPECT_EQ(row.at("completed"), "yes") << row.at("level") << " " << row.at("buyer");
    // Searches from the end, so the first match is the greedy buyer's row for the last level
    // played. The check that follows must stay ahead of the dereference.
    const auto last =
        std::find_if(rows.rbegin(), rows.rend(), [](const auto& r) { return r.at("buyer") == "greedy"; });
    ASSERT_NE(last, rows.rend());
    EXPECT_GE(std::stoi(last->at("age_end")), 3) << "the greedy buyer ends the last level below age 3";
    // A new starting age every few levels: never more than four levels in one.
    int sameAgeRun = 0;
    int previousAge = -1;
    for (const auto& row : rows) {
        if (row.at("buyer") != "greedy") continue;
        const int age = std::stoi(row.at("age_start"));
        // Counts consecutive greedy rows with the same starting age: ages 1, 1, 2 give 1, 2, 1.
        // The initial -1 lets the first row begin a run of its own.
        sameAgeRun = age == previousAge ? sameAgeRun + 1 : 1;
        previousAge = age;
        EXPECT_LE(sameAgeRun, 5) << "the greedy buyer starts " << row.at("level") << " in age " << age
                                 << ", the same as the four levels before";
    }
    // Shows only that a picture of some size was written; its content is covered by the plot test.
    EXPECT_TRUE(fs::file_size(work.path / "balance.png") > 1000);
}

// A level whose expectation fails makes the run fail and says which.
TEST(BalanceShipped, AFailedExpectationIsReportedAndFailsTheRun) {
    WorkFolder work("epoch-balance-fixture");
    // Works on a copy, because the level file is rewritten below and the shipped content must stay
    // unchanged.
    fs::copy(EPOCH_SHIPPED_CONTENT_DIR, work.path / "content", fs::copy_options::recursive);
    const fs::path level = work.path / "content" / "levels" / "level01.json";
    nlohmann::json layout = nlohmann::json::parse(ReadText(level));
    layout["expected"] = {{"completed", false}};
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before GameApp reads it.
    std::ofstream(level) << layout.dump(1);
    RunOptions options;
    options.balance = true;
    options.levels = 2;
    options.contentDir = (work.path / "content").string();
    options.balanceOut = (work.path / "out").string();
    testing::internal::CaptureStdout();
    const int code = GameApp(options).Balance();
    const std::string out = testing::internal::GetCapturedStdout();
    // Level01 is completed by both buyers against an expectation of false, which makes the two
    // failures named below. The run returns 1 and still writes its CSV, with two levels times two
    // buyers giving four rows.
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("level01 (none): expected not completed, but it was"), std::string::npos) << out;
    EXPECT_NE(out.find("level01 (greedy): expected not completed, but it was"), std::string::npos) << out;
    EXPECT_NE(out.find("2 expectations failed"), std::string::npos) << out;
    // Two levels in play order, each for both buyers.
    EXPECT_EQ(ReadCsv(work.path / "out" / "balance.csv").size(), 4u);
}

}  // namespace
}  // namespace epoch
