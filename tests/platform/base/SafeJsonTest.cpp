#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/RegularFile.h"
#include "platform/base/SafeJson.h"
#include "tests/platform/store/TemporaryDirectory.h"

namespace epoch {
namespace {

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    const char* errorPart;
};

class SafeJsonParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SafeJsonParse, ReportsEveryLibraryFailureWithoutThrowing) {
    const ParseCase& c = GetParam();
    nlohmann::json out = "untouched";
    std::string error;
    bool ok = false;
    EXPECT_NO_THROW(ok = SafeJson::Parse(c.text, out, error));
    EXPECT_EQ(ok, c.ok) << error;
    if (!c.ok) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(out, "untouched");
    }
    nlohmann::ordered_json ordered;
    EXPECT_EQ(SafeJson::Parse(c.text, ordered, error), c.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SafeJsonParse,
    testing::Values(ParseCase{"Object", R"({"a": [1, 2.5, "x"]})", true, ""},
                    ParseCase{"NumberBeyondDouble", R"({"money": 1e400})", false, "out of range"},
                    ParseCase{"NegativeBeyondDouble", "[-1e400]", false, "out of range"},
                    ParseCase{"Truncated", R"({"a": )", false, "not valid JSON"},
                    ParseCase{"Empty", "", false, "not valid JSON"},
                    ParseCase{"DepthAtTheLimit", Nested(SafeJson::kMaxDepth), true, ""},
                    ParseCase{"DepthPastTheLimit", Nested(SafeJson::kMaxDepth + 1), false, "nested deeper"},
                    ParseCase{"HundredThousandLevels", Nested(100000), false, "nested deeper"},
                    ParseCase{"BracketsInTextsDoNotCount", "[\"" + std::string(1000, '[') + "\\\"\"]", true,
                              ""}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

class RegularFileTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    std::string bytes;
    std::string error;
};

TEST_F(RegularFileTest, ReadsARegularFileWhole) {
    const auto path = folder.Path() / "a.json";
    std::ofstream(path) << "[1]";
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Ok);
    EXPECT_EQ(bytes, "[1]");
    nlohmann::json json;
    EXPECT_EQ(SafeJson::ReadFile(path, 100, json, error), FileReadStatus::Ok);
    EXPECT_EQ(json, nlohmann::json::array({1}));
}

TEST_F(RegularFileTest, NothingAtThePathIsMissing) {
    EXPECT_EQ(ReadRegularFile(folder.Path() / "none", 100, bytes, error), FileReadStatus::Missing);
}

TEST_F(RegularFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const auto path = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Failed);
    EXPECT_EQ(error, "not a regular file");
}

TEST_F(RegularFileTest, FolderIsRefused) {
    EXPECT_EQ(ReadRegularFile(folder.Path(), 100, bytes, error), FileReadStatus::Failed);
}

TEST_F(RegularFileTest, FileAboveTheLimitIsRefused) {
    const auto path = folder.Path() / "big.json";
    std::ofstream(path) << std::string(101, ' ');
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Failed);
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
    std::ofstream(path) << std::string(100, ' ');
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Ok);
}

TEST_F(RegularFileTest, BrokenFileIsFailedWithTheReason) {
    const auto path = folder.Path() / "bad.json";
    std::ofstream(path) << "[1e400]";
    nlohmann::json json;
    EXPECT_EQ(SafeJson::ReadFile(path, 100, json, error), FileReadStatus::Failed);
    EXPECT_NE(error.find("out of range"), std::string::npos);
}

}  // namespace
}  // namespace epoch
