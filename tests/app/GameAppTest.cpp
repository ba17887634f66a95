/*
 * Plays the real GameApp without a window and judges it from outside, by its exit code, the files
 * it leaves in the data folder and the trace it prints. In the fixture's tests an empty folder is
 * made first, a test may put a PlayerData.json there, Run plays a few frames and Stored reads the
 * record back, so any starting record must be written before Run. The gate trace test stands apart
 * from the fixture, looks after its own folder and reads captured standard output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "core/GameController.h"
#include "platform/scene/Engine.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests apart when several run at once in
        // separate processes.
        dataDir =
            fs::temp_directory_path() / ("epoch-app-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    int Run(int frames) {
        RunOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.frames = frames;
        options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
        // The app is a local, so it is already destroyed when the caller goes on to read the files
        // it wrote.
        GameApp app(options);
        return app.RunHeadless();
    }
    nlohmann::json Stored() {
        // The stream is not checked: with no record there, parse gets empty input and throws,
        // which fails the test.
        std::ifstream in(dataDir / "PlayerData.json");
        return nlohmann::json::parse(in);
    }
    fs::path dataDir;
};

TEST_F(GameAppTest, FreshRunLeavesTheWholeRecordAndAnalyticsLog) {
    ASSERT_EQ(Run(5), 0);
    nlohmann::json record = Stored();
    // A field added to the saved record changes this count, here and in the hand-made record test
    // below.
    EXPECT_EQ(record.size(), 18u);
    EXPECT_EQ(record["level"], 1);
    EXPECT_EQ(record["upgrades"].size(), 5u);
    EXPECT_TRUE(fs::exists(dataDir / "analytics.jsonl"));
}

TEST_F(GameAppTest, OldHandMadeRecordLoadsAsDescribed) {
    // Missing fields, an upgrade missing from its list, a field of the wrong type.
    std::ofstream(dataDir / "PlayerData.json") << R"({
      "totalCollectable": 250,
      "sessionCollectable": 99,
      "level": "four",
      "firerate": 1.2,
      "upgrades": [ { "name": "FireRate", "level": 3 } ]
    })";
    ASSERT_EQ(Run(5), 0);
    nlohmann::json record = Stored();
    EXPECT_EQ(record.size(), 18u);
    EXPECT_EQ(record["totalCollectable"], 250.0);
    // The file said 99: a session's own total starts again at zero, while the lifetime total of
    // 250 is carried over.
    EXPECT_EQ(record["sessionCollectable"], 0.0);
    EXPECT_EQ(record["level"], 1) << "the wrong-typed field keeps its default";
    EXPECT_EQ(record["vibrationEnabled"], true) << "a missing field keeps its default";
    // A tolerance, because 1.2 has no exact binary form and may have passed through single
    // precision.
    EXPECT_NEAR(record["firerate"].get<double>(), 1.2, 1e-6);
    ASSERT_EQ(record["upgrades"].size(), 5u);
    // The one listed upgrade keeps its level 3, and the four that were absent are filled in, which
    // is why the last is found at level 1.
    EXPECT_EQ(record["upgrades"][0]["level"], 3);
    EXPECT_EQ(record["upgrades"][4]["name"], "Income");
    EXPECT_EQ(record["upgrades"][4]["level"], 1);
    // The wrong-typed field cost the player nothing: the record as found was kept first.
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test
        // that skips every file but the copies.
        if (entry.path().filename().string().rfind("PlayerData.json.bad-", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("\"level\": \"four\""), std::string::npos);
        ++copies;
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(GameAppTest, TruncatedRecordIsKeptAsideAndPlayStartsFresh) {
    // The text stops inside a key, so no part of it parses as a document; the level 3 it holds
    // must not reach the new record.
    const std::string truncated = R"({ "totalCollectable": 250, "level": 3, "upgr)";
    std::ofstream(dataDir / "PlayerData.json") << truncated;
    ASSERT_EQ(Run(5), 0);
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().rfind("PlayerData.json.bad-", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Compares the whole text, so the copy must hold exactly the bytes that were found.
        keptAside = text.str() == truncated;
    }
    EXPECT_TRUE(keptAside);
    EXPECT_EQ(Stored()["level"], 1);
}

}  // namespace
}  // namespace epoch

namespace epoch {
namespace {

// The tutorial's row of gates, hit four times by the gate script and then taken:
// every layer gate goes through each of its steps in order to the unlock.
TEST(GateTraceRun, ScriptedHitsTakeEveryLayerGateThroughItsStepsToTheUnlock) {
    const fs::path dataDir = fs::temp_directory_path() / ("epoch-gates-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    RunOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
    options.scriptFile = std::string(EPOCH_SHIPPED_CONTENT_DIR) + "/scripts/gate-hits.json";
    options.traces = {"gates"};
    ::testing::internal::CaptureStdout();
    int code = 0;
    {
        // The inner block ends the app's life before the capture is read, so anything it prints
        // while shutting down is part of the text.
        GameApp app(options);
        code = app.RunHeadless();
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    fs::remove_all(dataDir);
    ASSERT_EQ(code, 0) << out;

    const struct {
        const char* gate;
        int steps;
    } layers[] = {{"gate30a@30", 4}, {"gate30b@30", 3}, {"gate44a@44", 4},
                  {"gate44b@44", 4}, {"gate58a@58", 4}, {"gate58b@58", 2}};
    for (const auto& layer : layers) {
        std::vector<std::string> seen;
        // Duplicates are judged on the whole line and not on the step alone, so the same step
        // printed on a differing line would still be counted and fail the comparison.
        std::set<std::string> lineSeen;  // the offset copy of the layout repeats each line in its frame
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const std::string prefix = std::string("gate ") + layer.gate + " ";
            const auto at = line.find(prefix);
            if (at == std::string::npos) continue;
            const std::string what = line.substr(at + prefix.size());
            if (what.rfind("layer step", 0) == 0 || what == "unlocked")
                if (lineSeen.insert(line).second) seen.push_back(what);
        }
        std::vector<std::string> expected;
        // Counts down from steps - 1: a gate with 4 steps expects 3, 2, 1 and 0 left and then
        // "unlocked", five entries in that order.
        for (int left = layer.steps - 1; left >= 0; --left)
            expected.push_back("layer step, " + std::to_string(left) + " left");
        expected.push_back("unlocked");
        EXPECT_EQ(seen, expected) << layer.gate << "\n" << out;
    }
    EXPECT_NE(out.find("gate gate30a@30 taken: Power +10"), std::string::npos) << out;
    EXPECT_NE(out.find("gate group of Left Gate@16 taken"), std::string::npos) << out;
    EXPECT_NE(out.find("gate gate72b@72 taken: Fire Rate -2"), std::string::npos) << out;
}

}  // namespace
}  // namespace epoch
