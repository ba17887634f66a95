/*
 * Plays recorded runs again and compares what they leave with the stored outcome. Replays lists
 * the recorded folders while the tests are registered, each name becomes one parameter, and the
 * fixture copies the starting record into a work folder, lets GameApp play the recording there and
 * hands both folders to Differences. The golden folders are only read; whatever a run writes goes
 * to the work folder, which is removed afterwards. The last two tests check the comparison itself,
 * first on small hand-written files and then on a run with altered content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/SessionDriver.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

// Golden replays: each folder under tests/replays holds a recorded run ("replay.json"),
// the record it started from ("start.json", optional: else a fresh player), and what
// it left: "PlayerData.json" byte for byte and "analytics.jsonl" apart from the time
// and session of each event. A change that alters gameplay shows up here first.

std::string ReadText(const fs::path& file) {
    // The stream is not checked, so a file that is absent reads as empty text. Differences builds
    // on this: a missing analytics log counts as one with no events.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<nlohmann::json> ReadEvents(const fs::path& file) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadText(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        nlohmann::json event = nlohmann::json::parse(line);
        // These two fields are removed from both sides before comparing, since they change from
        // run to run; every other field of an event has to match.
        event.erase("time");
        event.erase("session");
        events.push_back(event);
    }
    return events;
}

// What differs between the expected and the played outcome, one line each, naming
// the record's field or the analytics event.
std::vector<std::string> Differences(const fs::path& expectedDir, const fs::path& playedDir) {
    std::vector<std::string> out;
    const std::string expectedText = ReadText(expectedDir / "PlayerData.json");
    const std::string playedText = ReadText(playedDir / "PlayerData.json");
    // Identical bytes skip the parsing altogether. When they differ, both texts must be valid
    // JSON, so a record missing on one side makes parse throw rather than produce a line.
    if (expectedText != playedText) {
        const nlohmann::json expected = nlohmann::json::parse(expectedText);
        const nlohmann::json played = nlohmann::json::parse(playedText);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!played.contains(it.key()))
                out.push_back("PlayerData.json: field \"" + it.key() + "\" is missing");
            else if (played[it.key()] != it.value())
                out.push_back("PlayerData.json: field \"" + it.key() + "\": expected " + it.value().dump() +
                              ", got " + played[it.key()].dump());
        for (auto it = played.begin(); it != played.end(); ++it)
            if (!expected.contains(it.key()))
                out.push_back("PlayerData.json: unexpected field \"" + it.key() + "\"");
        // Reached when the parsed values are equal but the text is not, as with 30 against 30.0,
        // which the JSON library compares as the same number.
        if (out.empty()) out.push_back("PlayerData.json: same fields, but the bytes differ (formatting)");
    }
    const auto expectedEvents = ReadEvents(expectedDir / "analytics.jsonl");
    const auto playedEvents = ReadEvents(playedDir / "analytics.jsonl");
    // Events are paired by position, so one extra event near the start shifts those behind it and
    // can produce a line for each. The loop runs to the longer list, and the numbers shown count
    // from 1.
    for (std::size_t i = 0; i < std::max(expectedEvents.size(), playedEvents.size()); ++i) {
        const std::string at = "analytics event " + std::to_string(i + 1) + ": ";
        if (i >= playedEvents.size())
            out.push_back(at + "expected " + expectedEvents[i].dump() + ", none was sent");
        else if (i >= expectedEvents.size())
            out.push_back(at + "unexpected " + playedEvents[i].dump());
        else if (expectedEvents[i] != playedEvents[i])
            out.push_back(at + "expected " + expectedEvents[i].dump() + ", got " + playedEvents[i].dump());
    }
    return out;
}

// Turns the lines into one block for a failure message.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

class GoldenReplayTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        golden = fs::path(EPOCH_REPLAYS_DIR) / GetParam();
        work = fs::temp_directory_path() / ("epoch-replay-" + std::to_string(::getpid()) + "-" + GetParam());
        fs::remove_all(work);
        // Only the folder is created here; the record is put in by Replay, and only when the run
        // has a start.json.
        fs::create_directories(work / "data");
    }
    void TearDown() override { fs::remove_all(work); }

    // Replays the golden run on content, into a fresh data folder; true when it ran.
    bool Replay(const std::string& content) {
        if (fs::exists(golden / "start.json"))
            fs::copy_file(golden / "start.json", work / "data" / "PlayerData.json");
        RunOptions options;
        options.headless = true;
        options.dataDir = (work / "data").string();
        options.contentDir = content;
        options.replayFile = (golden / "replay.json").string();
        // The seed is taken through ReplaySeed from the same file that supplies the input, because
        // the recorded input leads to the recorded outcome only with the same random sequence.
        options.seed = ReplaySeed(options.replayFile, 1);
        GameApp app(options);
        return app.RunHeadless() == 0;
    }

    fs::path golden;
    fs::path work;
};

TEST_P(GoldenReplayTest, ReplayLeavesTheRecordedRecordAndEvents) {
    // Stops here if the run failed, since comparing the files of a run that did not finish would
    // bury the real cause.
    ASSERT_TRUE(Replay(EPOCH_SHIPPED_CONTENT_DIR));
    const auto differences = Differences(golden, work / "data");
    EXPECT_TRUE(differences.empty()) << "replay " << GetParam() << " differs from its golden outcome:\n"
                                     << Joined(differences);
}

std::vector<std::string> Replays() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(EPOCH_REPLAYS_DIR))
        if (fs::exists(entry.path() / "replay.json")) names.push_back(entry.path().filename().string());
    // The order in which a directory is listed is unspecified; sorting gives the tests the same
    // order on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenReplayTest, ::testing::ValuesIn(Replays()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "level03-autoplay" becomes "level03_autoplay". Folder names that
                             // differ only in that character would collide.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The comparison names what changed: a record field and an event.
TEST(GoldenReplayDifferences, NameTheFieldAndTheEventThatDiffer) {
    const fs::path root = fs::temp_directory_path() / ("epoch-replay-diff-" + std::to_string(::getpid()));
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    std::ofstream(root / "a" / "PlayerData.json") << R"({"level": 4, "totalCollectable": 30.0})";
    std::ofstream(root / "b" / "PlayerData.json") << R"({"level": 3, "totalCollectable": 30.0})";
    std::ofstream(root / "a" / "analytics.jsonl")
        << R"({"event":"level_started","level":3,"time":"t1","session":"s1"})"
           "\n"
        << R"({"event":"level_completed","level":3,"time":"t2","session":"s1"})"
           "\n";
    std::ofstream(root / "b" / "analytics.jsonl")
        << R"({"event":"level_started","level":3,"time":"other","session":"s2"})"
           "\n";
    // Folder a is the expected side and b the played one. The differing times and sessions of the
    // first event give no line, which leaves the changed level and the second event that b lacks.
    const auto lines = Differences(root / "a", root / "b");
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "PlayerData.json: field \"level\": expected 4, got 3",
                  "analytics event 2: expected {\"event\":\"level_completed\",\"level\":3}, none was sent"}))
        << Joined(lines);
    EXPECT_TRUE(Differences(root / "a", root / "a").empty()) << "time and session are not compared";
    fs::remove_all(root);
}

// Deliberately changed content (the gates' amounts and the money pickups') in a
// copy makes the golden run of that level differ, and the test says where.
TEST(GoldenReplayChangedContent, AChangedGateAmountShowsInTheGoldenRun) {
    const fs::path golden = fs::path(EPOCH_REPLAYS_DIR) / "level03-autoplay";
    const nlohmann::json record = nlohmann::json::parse(ReadText(golden / "PlayerData.json"));
    const nlohmann::json start = nlohmann::json::parse(ReadText(golden / "start.json"));
    // Both values must be unchanged to skip: if either one moved in the golden run, altered gates
    // or pickups have something in the record to affect.
    if (record["level"] == start["level"] && record["totalCollectable"] == start["totalCollectable"])
        GTEST_SKIP() << "the golden run of level 3 neither completes the level nor banks money: "
                        "gates do not reach the record yet (re-record it once they do)";
    const fs::path work = fs::temp_directory_path() / ("epoch-replay-changed-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // The edits below go to this copy, so the shipped content stays as it is for the other tests.
    fs::copy(EPOCH_SHIPPED_CONTENT_DIR, work / "content", fs::copy_options::recursive);
    const fs::path level = work / "content" / "levels" / "level03.json";
    nlohmann::json layout = nlohmann::json::parse(ReadText(level));
    // The prefix "Gate " takes in every template whose name starts that way, while "Money" must
    // match in full. Indexing with [] creates missing levels, so an object without any overrides
    // gets its "fields" here.
    for (auto& object : layout["objects"])
        if (object.contains("template") && object["template"].get<std::string>().rfind("Gate ", 0) == 0)
            object["fields"]["NormalGateController"]["BuffAmount"] = -20;
        else if (object.contains("template") && object["template"] == "Money")
            object["fields"]["MoneyCollectableController"]["moneyAmount"] = 100;
    std::ofstream(level) << layout.dump(1);
    fs::create_directories(work / "data");
    fs::copy_file(golden / "start.json", work / "data" / "PlayerData.json");
    RunOptions options;
    options.headless = true;
    options.dataDir = (work / "data").string();
    options.contentDir = (work / "content").string();
    // Record, input and seed are the golden ones, which leaves the content as the only thing that
    // can change the outcome.
    options.replayFile = (golden / "replay.json").string();
    options.seed = ReplaySeed(options.replayFile, 1);
    ASSERT_EQ(GameApp(options).RunHeadless(), 0);
    const auto lines = Differences(golden, work / "data");
    ASSERT_FALSE(lines.empty()) << "the changed content left the run as it was";
    // Differences lists the record before the events, so a first line about PlayerData.json shows
    // that the change reached the saved record and not merely the event log.
    EXPECT_EQ(lines.front().rfind("PlayerData.json: field \"", 0), 0u) << Joined(lines);
    fs::remove_all(work);
}

}  // namespace
}  // namespace epoch
