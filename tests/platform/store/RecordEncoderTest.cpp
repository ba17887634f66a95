#include "platform/store/RecordEncoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/store/RecordJson.h"
#include "testing/AllocationCounter.h"
#include "tests/platform/store/TestRecords.h"

namespace epoch {
namespace {

using Json = nlohmann::ordered_json;
using test::Profile;
using test::SampleProfile;

// What the store wrote before the encoder: the JSON library's pretty dump.
std::string LibraryText(const Profile& profile) {
    return RecordJson::ToJson(profile).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

struct Outer {
    std::vector<Profile> profiles;
    template <class V>
    void VisitFields(V& v) {
        v.Field("profiles", profiles);
    }
};

// The encoder's bytes are the library's, for every field type and the corners of
// each: empty lists, numbers at their limits and in exponent form, integral
// floats, negative zero, escapes, UTF-8 and bytes that are not UTF-8.
TEST(RecordEncoderTest, WritesTheBytesOfTheLibrarysPrettyDump) {
    std::vector<std::pair<const char*, Profile>> cases;
    cases.emplace_back("the sample", SampleProfile());
    cases.emplace_back("defaults, with empty lists", Profile{});
    Profile limits = SampleProfile();
    limits.money = std::numeric_limits<float>::max();
    limits.best = std::numeric_limits<double>::denorm_min();
    limits.level = std::numeric_limits<std::int32_t>::min();
    limits.playTime = std::numeric_limits<std::int64_t>::max();
    limits.lanes = {0.1f, 1e-30f, 3.0f, -0.0f, 1e20f, 123456789.0f, 0.0001f, 1e-5f};
    limits.stats = {-1e300, std::numeric_limits<std::int64_t>::min()};
    cases.emplace_back("numbers at their limits", limits);
    Profile text = SampleProfile();
    text.name = "Zo\xC3\xAB \"the\" runner\n\t\\ \x01\x1F\x7F \xE2\x82\xAC";
    text.owned = {"", "bad \xFF\xFE utf-8", "cut \xE2\x82", "/slash"};
    text.upgrades = {{"", -1}, {"Gun\r", 5}};
    cases.emplace_back("texts that need escapes", text);
    RecordEncoder encoder;
    for (const auto& [what, profile] : cases) {
        EXPECT_TRUE(encoder.Encode(profile)) << what;
        EXPECT_EQ(encoder.Text(), LibraryText(profile)) << what;
        EXPECT_EQ(encoder.NonFinitePath(), "") << what;
    }
    Outer outer{{SampleProfile(), Profile{}}};
    ASSERT_TRUE(encoder.Encode(outer));
    EXPECT_EQ(encoder.Text(), RecordJson::ToJson(outer).dump(2) + "\n") << "records in a list";
}

// A number that is not finite is written as null, and the first one is named the
// way the store reports it.
TEST(RecordEncoderTest, NamesTheFirstNumberThatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* path;
        Profile profile;
    };
    std::vector<Case> cases;
    cases.push_back({"money", SampleProfile()});
    cases.back().profile.money = nan;
    cases.back().profile.lanes = {inf};
    cases.push_back({"lanes[1]", SampleProfile()});
    cases.back().profile.lanes = {0.5f, -inf, nan};
    cases.push_back({"stats.distance", SampleProfile()});
    cases.back().profile.stats.distance = std::numeric_limits<double>::infinity();
    RecordEncoder encoder;
    for (const Case& c : cases) {
        EXPECT_FALSE(encoder.Encode(c.profile)) << c.path;
        EXPECT_EQ(encoder.NonFinitePath(), c.path);
        EXPECT_EQ(encoder.Text(), LibraryText(c.profile)) << c.path;
    }
    Outer outer{{SampleProfile(), SampleProfile()}};
    outer.profiles[1].stats.distance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encoder.Encode(outer));
    EXPECT_EQ(encoder.NonFinitePath(), "profiles[1].stats.distance");
    EXPECT_TRUE(encoder.Encode(SampleProfile())) << "a clean record after a bad one";
    EXPECT_EQ(encoder.NonFinitePath(), "");
}

// The game saves its record on every pickup: once the buffer has held a record,
// encoding it again (with other numbers) allocates nothing.
TEST(RecordEncoderTest, EncodingAgainAllocatesNothing) {
    RecordEncoder encoder;
    Profile profile = SampleProfile();
    encoder.Encode(profile);
    const std::size_t before = AllocationCounter::Count();
    for (int i = 0; i < 50; ++i) {
        profile.level = i;
        profile.money = 0.5f * static_cast<float>(i);
        encoder.Encode(profile);
    }
    EXPECT_EQ(AllocationCounter::Count(), before);
    EXPECT_EQ(encoder.Text(), LibraryText(profile));
}

}  // namespace
}  // namespace epoch
