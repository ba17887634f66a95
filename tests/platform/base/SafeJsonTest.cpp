/*
 * Holds SafeJson to what the nlohmann library does with the same text: the same verdict and the
 * same document, but with failures returned as an error text instead of thrown. A table fixes the
 * messages; after it, tricky texts and damaged copies of real files go through
 * ExpectReadLikeTheLibrary, which reads them both ways and compares. The closing tests cover
 * reading from disk, where a status tells a missing file from a refused or broken one.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/RegularFile.h"
#include "platform/base/SafeJson.h"
#include "tests/platform/store/TemporaryDirectory.h"

namespace epoch {
namespace {

// Nested(3) gives [[[]]]. The depth must not be negative, as the cast would turn it into a huge
// length.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// errorPart is looked at only when ok is false, and then has to occur somewhere in the error. The
// text is a std::string because some cases build theirs at run time.
struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    const char* errorPart;
};

class SafeJsonParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SafeJsonParse, ReportsEveryLibraryFailureWithoutThrowing) {
    const ParseCase& c = GetParam();
    // Preset to a known value to show that a failed parse leaves the caller's document alone.
    nlohmann::json out = "untouched";
    std::string error;
    bool ok = false;
    // Assigned inside the macro, so the verdict is still there for the checks below.
    EXPECT_NO_THROW(ok = SafeJson::Parse(c.text, out, error));
    EXPECT_EQ(ok, c.ok) << error;
    if (!c.ok) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(out, "untouched");
    }
    nlohmann::ordered_json ordered;
    // Documents that keep their key order have to get the same verdict.
    EXPECT_EQ(SafeJson::Parse(c.text, ordered, error), c.ok);
}

// The depth limit itself is still accepted and one level more is refused. In the last case the
// brackets stand inside a text that also holds an escaped quote, so the depth count has to follow
// quotes and backslashes to know where the text ends.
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

// The library's own reading of a text, as every text was read before the quick reader:
// the depth check, then the library's parser.
bool LibraryReads(const std::string& text, nlohmann::json& out) {
    // The library sets no depth limit of its own, so this check has to come first for its verdict
    // to be comparable with Parse.
    if (SafeJson::NestingDepth(text, SafeJson::kMaxDepth) > SafeJson::kMaxDepth) return false;
    // Parsing finishes before the assignment, so out keeps its old value when the library throws.
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (...) {
        return false;
    }
}

// Equal documents with equal kinds of number (a whole number read as unsigned, signed or
// floating) and equal bits of every floating number.
bool SameDocument(const nlohmann::json& a, const nlohmann::json& b) {
    // The library's own comparison treats 1 and 1.0 as equal; comparing types first keeps them
    // apart.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Objects iterate in sorted key order, so equal ones can be walked in step. The size check
        // above keeps ib from running past its end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !SameDocument(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // Comparing bits tells -0.0 from 0.0, which == would call equal.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    // What remains is null, booleans, texts and whole numbers, already known to be of the same
    // type.
    return a == b;
}

// Parse must read every text exactly as the library does: the same verdict and the
// same document, whichever reader took it.
void ExpectReadLikeTheLibrary(const std::string& text, const std::string& what) {
    nlohmann::json expected;
    const bool libraryOk = LibraryReads(text, expected);
    nlohmann::json read = "untouched";
    std::string error;
    const bool ok = SafeJson::Parse(text, read, error);
    // If the verdicts differ there is nothing left to compare. The assertion leaves this function
    // only, so the caller goes on with its next text.
    ASSERT_EQ(ok, libraryOk) << what << ": " << error << "\n" << text.substr(0, 200);
    if (ok) {
        EXPECT_TRUE(SameDocument(read, expected)) << what << ": " << read.dump().substr(0, 200);
        // Kept in the order read, a repeated key in its first place.
        nlohmann::ordered_json ordered;
        ASSERT_TRUE(SafeJson::Parse(text, ordered, error)) << what;
        // Compared as written text because that shows the order: {"z": 1, "a": 2, "z": 3} must
        // keep z in front, with the value 3.
        EXPECT_EQ(ordered.dump(), nlohmann::ordered_json::parse(text).dump()) << what;
    } else {
        EXPECT_EQ(read, "untouched") << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    std::string name;
    // A false result proves nothing, as the quick look may decline a text that does have a name. A
    // true one must be right, and the checks below hold it to that.
    if (SafeJson::TopLevelText(text, "name", name)) {
        // Sure means sure: the library reads it, with that one text as its name.
        ASSERT_TRUE(libraryOk) << what;
        ASSERT_TRUE(expected.is_object() && expected.contains("name") && expected["name"].is_string())
            << what;
        EXPECT_EQ(name, expected["name"].get<std::string>()) << what;
    }
}

TEST(SafeJsonQuickReader, ReadsTrickyTextsAsTheLibraryDoes) {
    // Several rows sit on a limit. 18446744073709551615 is the largest unsigned 64-bit number and
    // -9223372036854775808 the smallest signed one; their neighbours no longer fit and become
    // floating. The text with a zero byte is given its length of 10, or it would end at that byte.
    // An object around nested arrays counts as a level, so kMaxDepth arrays inside one are too
    // deep while kMaxDepth - 1 fit.
    const std::vector<std::string> texts = {
        R"({"name": "Gate", "n": [0, -0, 1, -1, 18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 0.1, -2.5e-3, 1E2, 1e+2, 3.4028235e38, 4.9e-324, 1e-400]})",
        // Conversions on a rounding edge: halfway between doubles, the last normal and
        // subnormal ones, the largest double and just past it, many digits.
        R"({"n": [9007199254740993.0, 2.2250738585072011e-308, 2.4703282292062328e-324,
            2.4703282292062327e-324, 1.7976931348623157e308, 1.7976931348623159e308, -0.0, 0e5,
            0.30000000000000001665334536937734810635447502136230468750000000001, 123456789012345678901234567890.5]})",
        R"({"a": 1, "a": [2], "b": {"a": 3}})",
        R"({"z": 1, "a": 2, "z": 3, "m": {"y": 1, "b": 2}})",
        R"({"name": "a\"b\\c\/d\b\f\n\r\t"})",
        R"({"name": "\u0041"})",
        R"({"name": "HİT"})",
        "{\"name\": \"tab\tinside\"}",
        R"({"name": 7})",
        R"({"name": "a", "name": "b"})",
        R"({"x": {"name": "inner"}})",
        R"(["name", "x"])",
        R"(  {"name" : "spaced" }  )",
        "\xEF\xBB\xBF{\"name\": \"bom\"}",
        R"({"name": "a",})",
        R"([1, 2,])",
        R"({"a": 01})",
        R"({"a": .5})",
        R"({"a": 1.})",
        R"({"a": 1e})",
        R"({"a": -})",
        R"({"a": +1})",
        R"({"a": tru})",
        R"({"a": truex})",
        R"({"a": nul})",
        R"({"a": 1} x)",
        R"({"a": 1}{})",
        "{\"a\": 1}\n",
        R"({"a" 1})",
        R"({1: 2})",
        R"({"a": [1 2]})",
        R"(// no comments
           {"a": 1})",
        R"({"a": 1e400})",
        R"({"name": "big", "a": [1e400]})",
        "{\"name\": \"long\", \"a\": 1" + std::string(400, '0') + "}",
        R"({"a": -1e309})",
        "{\"a\": 1" + std::string(400, '0') + "}",
        "{\"a\": 0." + std::string(400, '0') + "1}",
        "{\"a\": \"\x7f\"}",
        std::string("{\"a\": \"\0\"}", 10),
        "",
        "   ",
        "null",
        "\"just a text\"",
        "12",
        "[[[[]]]]",
        Nested(SafeJson::kMaxDepth),
        Nested(SafeJson::kMaxDepth + 1),
        "[" + Nested(SafeJson::kMaxDepth) + "]",
        "{\"name\": \"deep\", \"x\": " + Nested(SafeJson::kMaxDepth) + "}",
        "{\"name\": \"deep\", \"x\": " + Nested(SafeJson::kMaxDepth - 1) + "}",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        ExpectReadLikeTheLibrary(texts[i], "text " + std::to_string(i));
    // A caller that allows deeper nesting still gets it, read by the library's parser.
    nlohmann::json deep;
    std::string error;
    // The last argument replaces the default limit, so 5000 levels pass under 10000.
    EXPECT_TRUE(SafeJson::Parse(Nested(5000), deep, error, 10000)) << error;
}

// Every shipped JSON file, whole and with bytes changed, cut or repeated at random
// (seeded): the quick reader may decline a text but must never read one otherwise.
TEST(SafeJsonQuickReader, ReadsTheShippedFilesAndTheirDamagedCopiesAsTheLibraryDoes) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(EPOCH_SHIPPED_CONTENT_DIR))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting ties the random sequence to the same files on each
    // run.
    std::sort(files.begin(), files.end());
    // Keeps the test from passing without having read anything, as it would with an empty folder.
    ASSERT_GT(files.size(), 20u);
    // A fixed seed makes the damage repeatable, so a failing round comes back on the next run with
    // the same files.
    std::mt19937 random(19);
    // Mostly characters with a meaning in JSON, so the damage often gives texts that are nearly
    // valid. The last byte opens a two-byte UTF-8 character and is invalid when the wrong byte
    // follows it.
    const std::string alphabet = "{}[]\",:\\ 0123456789.-+eEtrufalsn/\x7f\xc3";
    for (const auto& path : files) {
        std::stringstream whole;
        whole << std::ifstream(path, std::ios::binary).rdbuf();
        const std::string text = whole.str();
        ExpectReadLikeTheLibrary(text, path.string());
        // An empty file is skipped because the position below is taken modulo the size.
        for (int round = 0; round < 40 && !text.empty(); ++round) {
            // Each round starts from the intact text, so damage does not build up from round to
            // round.
            std::string damaged = text;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int c = 0; c < changes; ++c) {
                const std::size_t at = random() % damaged.size();
                switch (random() % 4) {
                    case 0:
                        damaged[at] = alphabet[random() % alphabet.size()];
                        break;
                    case 1:
                        // Removes one to eight bytes; erase stops at the end of the string when
                        // fewer are left.
                        damaged.erase(at, 1 + random() % 8);
                        break;
                    case 2:
                        damaged.insert(at, 1, alphabet[random() % alphabet.size()]);
                        break;
                    default:
                        // Cuts off everything from the chosen place, which leaves nothing if that
                        // is 0.
                        damaged.resize(at);
                        break;
                }
                // Another change would take a remainder by zero. The empty text is still compared
                // below.
                if (damaged.empty()) break;
            }
            ExpectReadLikeTheLibrary(damaged, path.string() + " damaged " + std::to_string(round));
        }
    }
}

// The folder belongs to one test, and bytes and error receive the results of its calls.
class RegularFileTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    std::string bytes;
    std::string error;
};

TEST_F(RegularFileTest, ReadsARegularFileWhole) {
    const auto path = folder.Path() / "a.json";
    // The unnamed stream closes at the end of the statement, so the content is complete before it
    // is read.
    std::ofstream(path) << "[1]";
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Ok);
    EXPECT_EQ(bytes, "[1]");
    nlohmann::json json;
    EXPECT_EQ(SafeJson::ReadFile(path, 100, json, error), FileReadStatus::Ok);
    EXPECT_EQ(json, nlohmann::json::array({1}));
}

TEST_F(RegularFileTest, NothingAtThePathIsMissing) {
    // Missing is a status apart from Failed, so a caller can treat an absent file differently from
    // an unreadable one.
    EXPECT_EQ(ReadRegularFile(folder.Path() / "none", 100, bytes, error), FileReadStatus::Missing);
}

TEST_F(RegularFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const auto path = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A plain blocking open of a FIFO for reading waits until someone opens it for writing. Nobody
    // does here, so such an open would hang the test.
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
    // A refused file must not hand over a part of its content.
    EXPECT_TRUE(bytes.empty());
    // Opening the stream again truncates the file, so it now holds exactly 100 bytes, which the
    // limit still allows.
    std::ofstream(path) << std::string(100, ' ');
    EXPECT_EQ(ReadRegularFile(path, 100, bytes, error), FileReadStatus::Ok);
}

TEST_F(RegularFileTest, BrokenFileIsFailedWithTheReason) {
    const auto path = folder.Path() / "bad.json";
    // The syntax is fine but the number is too large for a double, so the failure arises in the
    // parser and its reason has to come through ReadFile.
    std::ofstream(path) << "[1e400]";
    nlohmann::json json;
    EXPECT_EQ(SafeJson::ReadFile(path, 100, json, error), FileReadStatus::Failed);
    EXPECT_NE(error.find("out of range"), std::string::npos);
}

}  // namespace
}  // namespace epoch
