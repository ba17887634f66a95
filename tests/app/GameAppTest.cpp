#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        GameApp app(options);
        return app.RunHeadless();
    }
    nlohmann::json Stored() {
        std::ifstream in(dataDir / "PlayerData.json");
        return nlohmann::json::parse(in);
    }
    fs::path dataDir;
};

TEST_F(GameAppTest, FreshRunLeavesTheWholeRecordAndAnalyticsLog) {
    ASSERT_EQ(Run(5), 0);
    nlohmann::json record = Stored();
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
    EXPECT_EQ(record["sessionCollectable"], 0.0);
    EXPECT_EQ(record["level"], 1) << "the wrong-typed field keeps its default";
    EXPECT_EQ(record["vibrationEnabled"], true) << "a missing field keeps its default";
    EXPECT_NEAR(record["firerate"].get<double>(), 1.2, 1e-6);
    ASSERT_EQ(record["upgrades"].size(), 5u);
    EXPECT_EQ(record["upgrades"][0]["level"], 3);
    EXPECT_EQ(record["upgrades"][4]["name"], "Income");
    EXPECT_EQ(record["upgrades"][4]["level"], 1);
    // The wrong-typed field cost the player nothing: the record as found was kept first.
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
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
    const std::string truncated = R"({ "totalCollectable": 250, "level": 3, "upgr)";
    std::ofstream(dataDir / "PlayerData.json") << truncated;
    ASSERT_EQ(Run(5), 0);
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().rfind("PlayerData.json.bad-", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        keptAside = text.str() == truncated;
    }
    EXPECT_TRUE(keptAside);
    EXPECT_EQ(Stored()["level"], 1);
}

}  // namespace
}  // namespace epoch
