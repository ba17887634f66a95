/*
 * Checks how configuration values are read from a JSON file or from values handed over in memory,
 * and what the getters do when a key is absent or holds the wrong kind. Tests load a source, read
 * typed values with a default and then inspect the capturing sink. A wrong kind or an unusable
 * source costs a logged error, while the getter still returns the default. A load replaces the
 * earlier values as a whole, even when it fails.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/Log.h"
#include "platform/services/RemoteConfig.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

class RemoteConfigTest : public ::testing::Test {
protected:
    // Sets the path of the file without creating it, so a test that writes nothing runs against a
    // missing file.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("epoch-remote-" + std::string(info->name()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
        file = dir / RemoteConfig::kFileName;
        log.SetSink(&sink);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps the bytes as given, and the temporary stream is closed before the function
    // returns, so a load may follow at once.
    void WriteFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    fs::path dir;
    fs::path file;
    Log log;
    CapturingLogSink sink;
    // Built from log, which therefore has to be declared above it.
    RemoteConfig config{log};
};

TEST_F(RemoteConfigTest, GettersReturnTheValueOrTheDefault) {
    // The numbers sit on the borders of what GetInt accepts: 8.0 is whole and reads as 8, 2.5 is
    // not, and 3000000000 is above the 32-bit maximum of 2147483647.
    WriteFile(R"({
        "wait": 120, "negative": -7, "whole_float": 8.0, "fraction": 2.5, "too_big": 3000000000,
        "flag": true, "list": "1,1.5,2.25,3.5", "empty": "", "nothing": null, "array": [1, 2]
    })");
    config.LoadFromDataDir(dir);

    // Readers turn their result into text so that one table can cover the three getters.
    struct Case {
        const char* what;
        std::function<std::string(const RemoteConfig&)> read;
        std::string expected;
        const char* wrongKey;  // key named in the expected error, nullptr when none is expected
    };
    // The returned reader copies the key pointer and not the text, which is fine for the string
    // literals used below.
    const auto asInt = [](const char* key, int def) {
        return [=](const RemoteConfig& c) { return std::to_string(c.GetInt(key, def)); };
    };
    const auto asBool = [](const char* key, bool def) {
        return [=](const RemoteConfig& c) { return std::string(c.GetBool(key, def) ? "true" : "false"); };
    };
    const auto asText = [](const char* key, const char* def) {
        return [=](const RemoteConfig& c) { return c.GetString(key, def); };
    };
    // A key is named as wrong in one case at most. A second wrong read of the same key logs
    // nothing, so reusing one would break the count of one error.
    const Case cases[] = {
        {"int present", asInt("wait", 1), "120", nullptr},
        {"int negative", asInt("negative", 1), "-7", nullptr},
        {"int written as whole float", asInt("whole_float", -1), "8", nullptr},
        {"int absent", asInt("missing", -1), "-1", nullptr},
        {"int from fraction", asInt("fraction", 3), "3", "fraction"},
        {"int out of range", asInt("too_big", 4), "4", "too_big"},
        {"int from flag", asInt("flag", 5), "5", "flag"},
        {"int from text", asInt("list", 6), "6", "list"},
        {"bool present", asBool("flag", false), "true", nullptr},
        {"bool absent", asBool("missing", true), "true", nullptr},
        {"bool from int", asBool("wait", false), "false", "wait"},
        {"bool from null", asBool("nothing", false), "false", "nothing"},
        {"text present", asText("list", "1,2"), "1,1.5,2.25,3.5", nullptr},
        {"text present but empty", asText("empty", "1,2"), "", nullptr},
        {"text absent", asText("missing", "1,2"), "1,2", nullptr},
        {"text from int", asText("negative", "1,2"), "1,2", "negative"},
        {"text from array", asText("array", "1,2"), "1,2", "array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.Clear();
        EXPECT_EQ(c.read(config), c.expected);
        if (c.wrongKey) {
            ASSERT_EQ(sink.CountErrors(), 1u);
            EXPECT_TRUE(sink.ContainsError(file.string()));
            EXPECT_TRUE(sink.ContainsError("\"" + std::string(c.wrongKey) + "\""));
        } else {
            EXPECT_TRUE(sink.Entries().empty());
        }
    }
}

TEST_F(RemoteConfigTest, WrongKindIsReportedOncePerKeyUntilReloaded) {
    config.SetValues({{"wait", "soon"}});
    // Three integer reads and one bool read of the same key give a single error, so the report is
    // kept per key and not per requested type.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config.GetInt("wait", 120), 120);
    EXPECT_EQ(config.GetBool("wait", false), false);
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_TRUE(sink.ContainsError("in-memory values"));

    // New values also forget which keys were reported, so the same mistake is logged again.
    config.SetValues({{"wait", "later"}});
    config.GetInt("wait", 120);
    EXPECT_EQ(sink.CountErrors(), 2u);
}

TEST_F(RemoteConfigTest, BrokenFileIsLoggedWithItsNameAndTreatedAsEmpty) {
    // Balanced and well-formed: 300 arrays inside each other, refused for their depth and not for
    // their syntax.
    const std::string nested = "{\"wait\": " + std::string(300, '[') + std::string(300, ']') + "}";
    const std::pair<const char*, const char*> files[] = {
        {"truncated", R"({"wait": 30,)"},
        {"not an object", "[1, 2, 3]"},
        {"bare number", "42"},
        {"empty", ""},
        {"not text at all", "\x01\x02\xff"},
        {"number beyond the double range", R"({"wait": 1e400})"},
        {"nested too deep", nested.c_str()},
    };
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        sink.Clear();
        config.SetValues({{"wait", 30}});  // earlier values must not survive a broken reload
        WriteFile(text);
        config.LoadFromFile(file);
        // Counted before the getter runs, so this one error comes from the load itself.
        EXPECT_EQ(sink.CountErrors(), 1u);
        EXPECT_TRUE(sink.ContainsError(file.string()));
        EXPECT_FALSE(config.Contains("wait"));
        EXPECT_EQ(config.GetInt("wait", 120), 120);
    }
}

TEST_F(RemoteConfigTest, MissingFileMeansAllDefaultsWithoutErrors) {
    // Set to true so that reading the default false afterwards proves the load cleared it.
    config.SetValues({{"show_economy_button", true}});
    config.LoadFromDataDir(dir / "never-created");
    EXPECT_EQ(sink.CountErrors(), 0u);
    // One entry below error level is allowed, as a missing file is a normal state.
    EXPECT_LE(sink.Entries().size(), 1u);
    EXPECT_EQ(config.GetBool("show_economy_button", false), false);
    EXPECT_EQ(config.GetString("upgrade_one_values", "1,2"), "1,2");
}

TEST_F(RemoteConfigTest, PathThatIsADirectoryIsLoggedNotFatal) {
    fs::create_directories(file);
    config.LoadFromFile(file);
    EXPECT_TRUE(sink.ContainsError(file.string()));
    EXPECT_EQ(config.GetInt("wait", 120), 120);
}

TEST_F(RemoteConfigTest, FifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    config.LoadFromFile(file);
    EXPECT_TRUE(sink.ContainsError("not a regular file"));
    EXPECT_EQ(config.GetInt("wait", 120), 120);
}

TEST_F(RemoteConfigTest, InMemoryValuesMustBeAnObject) {
    RemoteConfig fromList(log, nlohmann::json::array({1, 2}));
    EXPECT_EQ(sink.CountErrors(), 1u);
    // The key "0" checks that a refused list is not read by index, which would have given 1.
    EXPECT_EQ(fromList.GetInt("0", 9), 9);

    RemoteConfig filled(log, {{"interstitial_start_level", 3}});
    EXPECT_EQ(filled.GetInt("interstitial_start_level", 1), 3);
}

}  // namespace
}  // namespace epoch
