/*
 * Exercises the analytics client that appends JSON lines to a history file and the one that keeps
 * its reports in memory. The file tests write through a client built by the fixture, then read the
 * history back and parse it, so the checks see what reached the disk. Time comes from a clock
 * value the tests advance and the session id from a seed, which makes the expected lines
 * predictable. Initialise has to come before the reports: until then both clients drop them. A
 * capturing log sink shows which failures were logged and how often.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/services/FileAnalyticsClient.h"
#include "platform/services/MemoryAnalyticsClient.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::system_clock;

// 2024-03-05T07:08:09.010Z
constexpr system_clock::time_point kStart{milliseconds(1709622489010)};

// A fresh data directory per test, a capturing log and a clock the test moves by hand.
class FileAnalyticsClientTest : public ::testing::Test {
protected:
    // The test name plus a steady clock reading keeps runs from sharing a directory. The data
    // directory is named but not created, because some tests check that the client creates it and
    // others put something else at that path first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("epoch-analytics-" + std::string(info->name()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(root);
        dataDir = root / "data";
        log.SetSink(&sink);
    }
    void TearDown() override { fs::remove_all(root); }

    // The clock callback holds the fixture and reads now at the time of the call, so moving now
    // affects clients that already exist. The path is taken from dataDir here, so a test that
    // wants another directory must change it before calling this.
    FileAnalyticsClient MakeClient(std::uint64_t seed = 7) {
        return FileAnalyticsClient(
            log, dataDir, [this] { return now; }, seed);
    }

    // Opens the file anew for a fresh view. A missing file gives an empty vector, since getline
    // fails at once on a stream that did not open.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(dataDir / FileAnalyticsClient::kFileName);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path root;
    fs::path dataDir;
    system_clock::time_point now = kStart;
    Log log;
    CapturingLogSink sink;
};

TEST_F(FileAnalyticsClientTest, WritesOneJsonObjectPerReportWithExactFields) {
    FileAnalyticsClient client = MakeClient();
    ASSERT_TRUE(client.Initialise());
    EXPECT_TRUE(fs::is_directory(dataDir));

    client.LevelStarted(3);
    // 07:08:09.010 plus 1.5 s gives 07:08:10.510, and the 61 s added later cross a minute to
    // 07:09:11.510. The last two reports share that time because the clock does not move between
    // them.
    now += milliseconds(1500);
    client.LevelCompleted(4, {{"mode", "daily"}});
    now += milliseconds(61'000);
    client.LevelFailed(5);
    client.CustomEvent(
        AnalyticsEvent::Create("custom_error_event").Add("error_message", "Remote level is wrong"), 7);

    // The client is still alive here, so its lines must be in the file without waiting for its
    // destructor.
    const std::vector<std::string> lines = Lines();
    // A fatal check, because the loop below uses the line count to index the four expected
    // entries.
    ASSERT_EQ(lines.size(), 4u);
    struct Expected {
        const char* event;
        int level;
        // Reports without parameters are expected as object(), since a default json value is null
        // and would not equal the {} in the file.
        nlohmann::json params;
        const char* time;
    };
    const Expected expected[] = {
        {"level_started", 3, nlohmann::json::object(), "2024-03-05T07:08:09.010Z"},
        {"level_completed", 4, {{"mode", "daily"}}, "2024-03-05T07:08:10.510Z"},
        {"level_failed", 5, nlohmann::json::object(), "2024-03-05T07:09:11.510Z"},
        {"custom_error_event", 7, {{"error_message", "Remote level is wrong"}}, "2024-03-05T07:09:11.510Z"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const nlohmann::json line = nlohmann::json::parse(lines[i]);
        // Together with the five lookups below, the size check rules out extra fields.
        EXPECT_EQ(line.size(), 5u);
        EXPECT_EQ(line.at("event"), expected[i].event);
        EXPECT_EQ(line.at("level"), expected[i].level);
        EXPECT_EQ(line.at("params"), expected[i].params);
        EXPECT_EQ(line.at("time"), expected[i].time);
        EXPECT_EQ(line.at("session"), client.SessionId());
    }
    // Fields keep the documented order, so the file reads the same by eye.
    EXPECT_EQ(lines[0].rfind(R"({"event":"level_started","level":3,"params":{},"time":)", 0), 0u);
    // No entries at all, so a normal run logs neither errors nor notices.
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(FileAnalyticsClientTest, AppendsToExistingHistoryAcrossClients) {
    fs::create_directories(dataDir);
    // The temporary stream closes at the end of the statement, so this line is on disk before the
    // clients open the file.
    std::ofstream(dataDir / FileAnalyticsClient::kFileName) << R"({"event":"earlier run"})" << '\n';

    FileAnalyticsClient first = MakeClient(1);
    FileAnalyticsClient second = MakeClient(2);
    first.Initialise();
    second.Initialise();
    // The two clients take turns on one file. A client that wrote at a position it remembered
    // would overwrite the other's line; the expected order needs true appends.
    first.LevelStarted(1);
    second.LevelStarted(2);
    first.LevelCompleted(1);

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"event":"earlier run"})");
    const auto session = [&](std::size_t i) { return nlohmann::json::parse(lines[i]).at("session"); };
    const auto level = [&](std::size_t i) { return nlohmann::json::parse(lines[i]).at("level"); };
    EXPECT_EQ(session(1), first.SessionId());
    EXPECT_EQ(session(2), second.SessionId());
    EXPECT_EQ(session(3), first.SessionId());
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(2), 2);
    EXPECT_EQ(level(3), 1);
    EXPECT_NE(first.SessionId(), second.SessionId());
}

TEST_F(FileAnalyticsClientTest, HistoryRotatesKeepingOneOldFile) {
    EXPECT_EQ(FileAnalyticsClient::kRotateBytes, 1024u * 1024u);
    FileAnalyticsClient client = MakeClient();
    // A report takes a little over 100 bytes, so at most nine fit under this limit and a hundred
    // reports force many rotations.
    client.SetRotateBytes(1000);
    client.Initialise();
    for (int level = 1; level <= 100; ++level) client.LevelStarted(level);
    const fs::path old = dataDir / FileAnalyticsClient::kOldFileName;
    ASSERT_TRUE(fs::exists(old));
    // The limit holds for the file after a write, so the move has to happen before a line that
    // would cross it.
    EXPECT_LE(fs::file_size(dataDir / FileAnalyticsClient::kFileName), 1000u);
    EXPECT_LE(fs::file_size(old), 1000u);
    // The default-made iterator is the end of the listing. Two entries, the current file and the
    // old one, mean that later rotations replace the old file instead of adding more.
    EXPECT_EQ(std::distance(fs::directory_iterator(dataDir), {}), 2) << "one old file, no more";
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(nlohmann::json::parse(lines.back()).at("level"), 100)
        << "the newest report is in the current file";
    std::ifstream in(old);
    std::string line;
    std::getline(in, line);
    // With false as the third argument, parse returns a discarded value for broken text instead of
    // throwing.
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded())
        << "lines stay whole across the move";
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(FileAnalyticsClientTest, SessionIdFollowsTheSeed) {
    // The id is fixed at construction, as these clients are asked for it without being
    // initialised.
    EXPECT_EQ(MakeClient(42).SessionId(), MakeClient(42).SessionId());
    EXPECT_NE(MakeClient(42).SessionId(), MakeClient(43).SessionId());
    EXPECT_EQ(MakeClient(42).SessionId().size(), 16u);
    // Unseeded clients draw their own ids.
    EXPECT_NE(FileAnalyticsClient(log, dataDir).SessionId(), FileAnalyticsClient(log, dataDir).SessionId());
}

TEST_F(FileAnalyticsClientTest, ClientNotInitialisedRecordsNothing) {
    FileAnalyticsClient client = MakeClient();
    EXPECT_FALSE(client.IsReady());
    client.LevelStarted(1);
    client.CustomEvent(AnalyticsEvent::Create("custom_error_event"), 1);
    // Neither the constructor nor the dropped reports touch the disk, so even the directory is
    // absent.
    EXPECT_FALSE(fs::exists(dataDir));
}

TEST_F(FileAnalyticsClientTest, CreatesMissingNestedDataDirectory) {
    dataDir = root / "a" / "b" / "c";
    FileAnalyticsClient client = MakeClient();
    client.Initialise();
    client.LevelStarted(1);
    EXPECT_TRUE(fs::is_directory(dataDir));
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(FileAnalyticsClientTest, DataDirectoryThatIsAFileIsLoggedOnceAndPlayGoesOn) {
    // A regular file in the directory's place makes it impossible to create the directory or open
    // a file below it.
    std::ofstream(dataDir) << "not a directory";
    FileAnalyticsClient client = MakeClient();
    // Initialise still succeeds and the client stays ready, so callers need no special path for a
    // broken disk. The trouble shows in the log, once for three reports.
    EXPECT_TRUE(client.Initialise());
    for (int level = 1; level <= 3; ++level) client.LevelStarted(level);
    EXPECT_TRUE(client.IsReady());
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_TRUE(sink.ContainsError(dataDir.string()));
}

TEST_F(FileAnalyticsClientTest, WriteFailureIsLoggedOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    // Opening succeeds, every write fails: the disk-full case.
    fs::create_directories(dataDir);
    // Writes through this link fail with a no-space error. Removing the test directory later
    // removes the link and not the device.
    fs::create_symlink("/dev/full", dataDir / FileAnalyticsClient::kFileName);
    FileAnalyticsClient client = MakeClient();
    client.Initialise();
    client.LevelStarted(1);
    client.LevelFailed(1);
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_TRUE(sink.ContainsError("cannot write"));
}

TEST_F(FileAnalyticsClientTest, TextThatIsNotUtf8StillGivesAValidLine) {
    FileAnalyticsClient client = MakeClient();
    client.Initialise();
    // The byte 0xff cannot occur in UTF-8, and the JSON library's dump throws on such text by
    // default, so the client has to handle it for a line to appear.
    client.CustomEvent(AnalyticsEvent::Create("custom_error_event").Add("error_message", "bad \xff byte"), 2);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string message = nlohmann::json::parse(lines[0]).at("params").at("error_message");
    // rfind with position 0 is a prefix test. What stands in for the bad byte is left open.
    EXPECT_EQ(message.rfind("bad ", 0), 0u);
}

TEST(FileAnalyticsClientFormatTest, FormatsUtcWithMillisecondsRoundedDown) {
    // The -1 case needs rounding towards the past: one millisecond before the epoch is
    // 23:59:59.999 of the previous day, which plain truncating division would get wrong. The 2000
    // case checks a leap day in a century year.
    const std::pair<long long, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},
        {1709622489010, "2024-03-05T07:08:09.010Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& [millis, text] : cases)
        EXPECT_EQ(FileAnalyticsClient::FormatUtc(system_clock::time_point{milliseconds(millis)}), text)
            << millis;
    // Below a millisecond is dropped, not rounded up.
    EXPECT_EQ(FileAnalyticsClient::FormatUtc(system_clock::time_point{std::chrono::microseconds(1999)}),
              "1970-01-01T00:00:00.001Z");
}

TEST(MemoryAnalyticsClientTest, RecordsReportsInOrderOnceInitialised) {
    MemoryAnalyticsClient client;
    // Dropped for good: this report does not turn up in the list compared at the end.
    client.LevelStarted(1);
    EXPECT_FALSE(client.IsReady());
    EXPECT_TRUE(client.Events().empty());

    ASSERT_TRUE(client.Initialise());
    client.LevelStarted(3);
    client.LevelCompleted(3, {{"k", "v"}});
    client.LevelFailed(4);
    // Adding a key twice keeps the later value, so one error_message, "second", is expected.
    client.CustomEvent(AnalyticsEvent::Create("custom_error_event")
                           .Add("error_message", "first")
                           .Add("error_message", "second"),
                       4);

    const std::vector<MemoryAnalyticsClient::Entry> expected = {
        {"level_started", 3, {}},
        {"level_completed", 3, {{"k", "v"}}},
        {"level_failed", 4, {}},
        {"custom_error_event", 4, {{"error_message", "second"}}},
    };
    EXPECT_EQ(client.Events(), expected);
}

}  // namespace
}  // namespace epoch
