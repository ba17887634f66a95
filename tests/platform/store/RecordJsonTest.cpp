/*
 * Checks that records survive the trip to JSON and back, and pins down what loading does with
 * stored values that are missing, null, of the wrong type or out of range. Records are loaded into
 * targets that already hold values, so a kept field can be told from a loaded one. The fixture
 * sends the log to a capturing sink, because a refused field is reported there while the load
 * itself still returns true. The load rules are a table run by one parameterized test, and the
 * last tests repeat the number checks under locales with a decimal comma.
 */
#include "platform/store/RecordJson.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/store/JsonScalar.h"
#include "tests/platform/store/TestRecords.h"

namespace epoch {
namespace {

using Json = nlohmann::ordered_json;
using test::Profile;
using test::SampleProfile;
using test::Upgrade;

class RecordJsonTest : public ::testing::Test {
protected:
    RecordJsonTest() { log.SetSink(&sink); }

    // Saves as text and loads the text into `into`, the way the store does.
    bool RoundTrip(const Profile& from, Profile& into) {
        // Going through text, rather than handing the Json tree straight to FromJson, puts number
        // formatting and string escapes under test as well.
        const std::string text = RecordJson::ToJson(from).dump(2);
        return RecordJson::FromJson(Json::parse(text), into, log, "Profile");
    }

    // Declared before log, so it is destroyed after it: the log is given this sink's address and
    // must not outlive it.
    CapturingLogSink sink;
    Log log;
};

TEST_F(RecordJsonTest, EveryFieldTypeSurvivesARoundTrip) {
    Profile saved = SampleProfile();
    saved.money = std::numeric_limits<float>::max();
    saved.best = std::numeric_limits<double>::denorm_min();
    saved.level = std::numeric_limits<std::int32_t>::min();
    saved.playTime = std::numeric_limits<std::int64_t>::max();
    saved.name = "Zoë \"the\" runner\n\\ \xE2\x82\xAC";
    saved.owned = {"", "sword"};
    saved.lanes = {0.1f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(),
                   1e-30f};
    saved.scores = {std::numeric_limits<std::int32_t>::max(), 0};
    saved.upgrades = {{"Gun", 5}, {"", -1}, {"Range", 0}};
    saved.stats = {-1e300, std::numeric_limits<std::int64_t>::min()};

    // The target starts with leftovers on purpose. Its four upgrades are more than the three
    // saved, so a load that appended, or that overwrote entries by index without shrinking the
    // list, would fail the comparison.
    Profile loaded;
    loaded.owned = {"stale"};
    loaded.upgrades = {{"stale", 9}, {"x", 1}, {"y", 2}, {"z", 3}};
    ASSERT_TRUE(RoundTrip(saved, loaded));
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(RecordJsonTest, WritesFieldsInDeclaredOrderWithShortestNumbers) {
    Profile profile = SampleProfile();
    // Widened to double, 0.1f is 0.10000000149011612. The expected text has 0.1, so a float must
    // be written with the shortest digits that identify it as a float, not as a double.
    profile.money = 0.1f;
    profile.lanes = {0.3f};
    profile.upgrades = {{"Gun", 2}};
    EXPECT_EQ(RecordJson::ToJson(profile).dump(),
              R"({"money":0.1,"best":0.1,"level":3,"playTime":9000000000,"sound":false,"name":"Ada",)"
              R"("owned":["hat","cape"],"lanes":[0.3],"scores":[7,-8],"upgrades":[{"name":"Gun","level":2}],)"
              R"("stats":{"distance":42.75,"shots":17}})");
}

TEST_F(RecordJsonTest, FloatsReadBackBitForBit) {
    // The fixed seed gives the same sequence on every run, so a failing value can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns, unlike random magnitudes, reach both signs, subnormals and the
        // whole exponent range. Patterns that are NaN or infinite are skipped below, since those
        // are stored as null and have nothing to read back.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        const Json stored = Json::parse(JsonScalar::Encode(value).dump());
        float loaded = 0.0f;
        ASSERT_EQ(JsonScalar::Decode(stored, loaded), DecodeStatus::Ok);
        // Compares bits because == would accept 0.0 for -0.0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(loaded), std::bit_cast<std::uint32_t>(value))
            << JsonScalar::Format(value) << " stored as " << stored.dump();
    }
}

TEST_F(RecordJsonTest, NonFiniteNumbersAreStoredAsNullAndNullKeepsTheField) {
    Profile saved = SampleProfile();
    saved.money = std::numeric_limits<float>::infinity();
    saved.best = std::numeric_limits<double>::quiet_NaN();
    const Json stored = RecordJson::ToJson(saved);
    EXPECT_TRUE(stored["money"].is_null());
    EXPECT_TRUE(stored["best"].is_null());

    // Loading into a sample, whose money is 12.5 and best is 0.1, shows that null leaves the field
    // as it was. The log line must quote that kept value, and the load as a whole still succeeds.
    Profile loaded = SampleProfile();
    ASSERT_TRUE(RecordJson::FromJson(stored, loaded, log, "Profile"));
    EXPECT_EQ(loaded.money, 12.5f);
    EXPECT_EQ(loaded.best, 0.1);
    EXPECT_TRUE(sink.Contains("Save store: \"Profile\" field \"money\" is null; keeping 12.5"));
    EXPECT_TRUE(sink.Contains("Save store: \"Profile\" field \"best\" is null; keeping 0.1"));
}

// One row of the load rules: a JSON text, the change it should make to the sample record, and the
// log line it should cause.
struct LoadCase {
    const char* name;
    const char* stored;
    std::function<void(Profile&)> expect;  // turns SampleProfile() into the expected result
    const char* error;                     // the one error line, or nullptr for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LoadCase& loadCase, std::ostream* out) {
    *out << loadCase.name;
}

class RecordLoadRules : public RecordJsonTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(RecordLoadRules, AppliesToAStoredObject) {
    const LoadCase& loadCase = GetParam();
    Profile loaded = SampleProfile();
    Profile expected = SampleProfile();
    // Both records start as the same sample and expect applies just the intended differences, so
    // the comparison also catches a load that touches any other compared field.
    loadCase.expect(expected);

    ASSERT_TRUE(RecordJson::FromJson(Json::parse(loadCase.stored), loaded, log, "Profile"));
    EXPECT_EQ(loaded, expected);
    if (loadCase.error) {
        // Requires exactly one entry, so a refused field that is reported twice, or a second
        // unexpected message, fails the case. Without an expected error the log must be empty at
        // every level, not merely free of errors.
        ASSERT_EQ(sink.Entries().size(), 1u);
        EXPECT_EQ(sink.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(sink.Entries()[0].line, loadCase.error);
    } else {
        EXPECT_TRUE(sink.Entries().empty());
    }
}

const std::function<void(Profile&)> unchanged = [](Profile&) {};

// The overflow rows sit just past a limit where they can: 2147483648 is one more than the int32
// maximum and 9223372036854775808 one more than the int64 maximum. 1e39 is a valid double but
// exceeds the largest float, about 3.4e38. A bad element makes the whole old list stay, and the
// message then gives the list's length instead of a value.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordLoadRules,
    ::testing::Values(
        LoadCase{"EmptyObjectKeepsEverything", "{}", unchanged, nullptr},
        LoadCase{"StoredFieldsOverwriteMissingOnesStay", R"({"level": 7, "name": "Bo"})",
                 [](Profile& p) {
                     p.level = 7;
                     p.name = "Bo";
                 },
                 nullptr},
        LoadCase{"UnknownFieldsAreIgnored", R"({"retired": [1, 2], "sound": true})",
                 [](Profile& p) { p.sound = true; }, nullptr},
        LoadCase{"IntegerIntoFloat", R"({"money": 25})", [](Profile& p) { p.money = 25.0f; }, nullptr},
        LoadCase{"TextIntoInteger", R"({"level": "seven"})", unchanged,
                 "Save store: \"Profile\" field \"level\" has the wrong type; keeping 3"},
        LoadCase{"FractionIntoInteger", R"({"level": 2.5})", unchanged,
                 "Save store: \"Profile\" field \"level\" has the wrong type; keeping 3"},
        LoadCase{"IntegerIntoBool", R"({"sound": 1})", unchanged,
                 "Save store: \"Profile\" field \"sound\" has the wrong type; keeping false"},
        LoadCase{"NumberIntoText", R"({"name": 5})", unchanged,
                 "Save store: \"Profile\" field \"name\" has the wrong type; keeping \"Ada\""},
        LoadCase{"NullInteger", R"({"level": null})", unchanged,
                 "Save store: \"Profile\" field \"level\" is null; keeping 3"},
        LoadCase{"Int32Overflow", R"({"level": 2147483648})", unchanged,
                 "Save store: \"Profile\" field \"level\" is out of range; keeping 3"},
        LoadCase{"Int64Overflow", R"({"playTime": 9223372036854775808})", unchanged,
                 "Save store: \"Profile\" field \"playTime\" is out of range; keeping 9000000000"},
        LoadCase{"FloatOverflow", R"({"money": 1e39})", unchanged,
                 "Save store: \"Profile\" field \"money\" is out of range; keeping 12.5"},
        LoadCase{"ShorterListReplaces", R"({"owned": ["boots"], "scores": []})",
                 [](Profile& p) {
                     // A stored list replaces the old one whole: two owned entries become one. An
                     // empty stored list is a value too, so it clears scores rather than keeping
                     // them.
                     p.owned = {"boots"};
                     p.scores.clear();
                 },
                 nullptr},
        LoadCase{
            "ListWithABadElementIsKeptWhole", R"({"owned": ["boots", 5, "hat"]})", unchanged,
            "Save store: \"Profile\" field \"owned[1]\" has the wrong type; keeping the list of 2 entries"},
        LoadCase{"NullListElement", R"({"lanes": [1.0, null]})", unchanged,
                 "Save store: \"Profile\" field \"lanes[1]\" is null; keeping the list of 2 entries"},
        LoadCase{
            "ObjectInsteadOfList", R"({"scores": {"a": 1}})", unchanged,
            "Save store: \"Profile\" field \"scores\" has the wrong type; keeping the list of 2 entries"},
        LoadCase{"RecordListElementsStartFromADefaultRecord",
                 R"({"upgrades": [{"name": "Shield"}, {"level": 6}]})",
                 [](Profile& p) {
                     // Elements are built from a default Upgrade, not from the entry that had the
                     // same index before. The first therefore gets level 0 and the second an empty
                     // name, whatever the sample's upgrades held.
                     p.upgrades = {{"Shield", 0}, {"", 6}};
                 },
                 nullptr},
        LoadCase{"BadFieldInRecordListElementKeepsItsDefault",
                 R"({"upgrades": [{"name": "Gun", "level": 3}, {"name": "Range", "level": "high"}]})",
                 [](Profile& p) {
                     // A bad field inside a record element costs just that field, which keeps the
                     // element's default of 0. The list is still replaced, unlike when an element
                     // as a whole has the wrong type.
                     p.upgrades = {{"Gun", 3}, {"Range", 0}};
                 },
                 "Save store: \"Profile\" field \"upgrades[1].level\" has the wrong type; keeping 0"},
        LoadCase{"NonObjectInRecordList", R"({"upgrades": [{"name": "Gun"}, 4]})", unchanged,
                 "Save store: \"Profile\" field \"upgrades[1]\" has the wrong type; keeping the list of 2 "
                 "entries"},
        LoadCase{"NestedRecordIsMerged", R"({"stats": {"shots": 99}})",
                 [](Profile& p) { p.stats.shots = 99; }, nullptr},
        LoadCase{"BadFieldInNestedRecord", R"({"stats": {"distance": false, "shots": 1}})",
                 [](Profile& p) { p.stats.shots = 1; },
                 "Save store: \"Profile\" field \"stats.distance\" has the wrong type; keeping 42.75"},
        LoadCase{"NestedRecordNotAnObject", R"({"stats": [1]})", unchanged,
                 "Save store: \"Profile\" field \"stats\" has the wrong type; keeping its fields"}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

TEST_F(RecordJsonTest, StoredValueThatIsNotAnObjectLoadsNothing) {
    Profile loaded = SampleProfile();
    // Here FromJson does return false: with no object at the top there are no fields to keep or
    // load one by one.
    EXPECT_FALSE(RecordJson::FromJson(Json::parse("[1, 2]"), loaded, log, "Profile"));
    EXPECT_EQ(loaded, SampleProfile());
    EXPECT_TRUE(sink.ContainsError("Save store: \"Profile\" is not a JSON object"));
}

// Decimal comma, as in many European locales.
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits, so that 1234.5 would come out as "1.234,5" from a stream using this
    // locale. A grouping mistake shows up as well as a wrong decimal point.
    std::string do_grouping() const override { return "\3"; }
};

// Sets a process-wide locale for one test and puts the previous one back.
class RecordJsonLocaleTest : public RecordJsonTest {
protected:
    RecordJsonLocaleTest()
        : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {
        // With a null name setlocale just reports the current setting. The result is copied into a
        // string because later setlocale calls may overwrite the buffer it points to.
        previousC = std::setlocale(LC_ALL, nullptr);
    }
    ~RecordJsonLocaleTest() override {
        // Setting a named C++ locale also sets the C locale, so the C one is restored last to have
        // the final word.
        std::locale::global(previous);
        std::setlocale(LC_ALL, previousC.c_str());
    }

    void ExpectDotDecimals() {
        // The locale really is in force for streams.
        std::ostringstream probe;
        // A stream takes the global locale when it is constructed, so the probe has to be created
        // after the fixture has installed the comma locale.
        probe << 1.5;
        ASSERT_EQ(probe.str(), "1,5");

        Profile saved = SampleProfile();
        saved.money = 1234.5f;
        saved.lanes = {0.1f, 2.75f};
        const std::string text = RecordJson::ToJson(saved).dump(2);
        EXPECT_NE(text.find("\"money\": 1234.5,"), std::string::npos) << text;
        EXPECT_NE(text.find("0.1,"), std::string::npos) << text;
        EXPECT_EQ(JsonScalar::Format(0.25f), "0.25");
        EXPECT_EQ(JsonScalar::Format(1e21), "1e+21");

        Profile loaded;
        ASSERT_TRUE(RecordJson::FromJson(Json::parse(text), loaded, log, "Profile"));
        EXPECT_EQ(loaded, saved);
    }

    std::locale previous;
    std::string previousC;
};

TEST_F(RecordJsonLocaleTest, NumbersIgnoreTheCppLocale) {
    ExpectDotDecimals();
}

TEST_F(RecordJsonLocaleTest, NumbersIgnoreTheCLocale) {
    const char* found = nullptr;
    // Locale names differ between systems, so several spellings are tried. setlocale returns null
    // and changes nothing when a name is not installed; with none found the test is skipped rather
    // than passed without having tested anything.
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // A locale could be installed under the expected name and still use a dot. This check keeps
    // the test from passing without a decimal comma in force.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ExpectDotDecimals();
}

}  // namespace
}  // namespace epoch
