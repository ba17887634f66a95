/*
 * Checks the preference stores on two levels. A parameterised contract runs the same steps against
 * the memory store and the file store, and further tests cover what concerns files: reloading,
 * damaged content and failed saves. The file tests look at the results through a second store or
 * by reading the directory, because a store also keeps values in memory and would hide a lost
 * write. Failures are injected through file operations handed to the store.
 */
#include "platform/store/PreferenceStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/store/FilePreferenceStore.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "tests/platform/store/FailingFileSystemOps.h"
#include "tests/platform/store/TemporaryDirectory.h"

namespace epoch {
namespace {

using test::FailingFileSystemOps;
using test::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// One store to run the contract on: a name for the test output and a factory that gets the test's
// directory and log.
struct PreferenceKind {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const std::filesystem::path&, Log&)> make;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// parameter.
void PrintTo(const PreferenceKind& kind, std::ostream* out) {
    *out << kind.name;
}

class PreferenceStoreContract : public ::testing::TestWithParam<PreferenceKind> {
protected:
    PreferenceStoreContract() {
        log.SetSink(&sink);
        // Made after the sink is set, so that errors logged while the store is being built are
        // caught too.
        store = GetParam().make(directory.Path(), log);
    }

    TemporaryDirectory directory;
    CapturingLogSink sink;
    Log log;
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(PreferenceStoreContract, KeepsIntegersUnderAnyTextKey) {
    // Slash, quotes, braces and a two-byte UTF-8 character: text that a JSON file must escape or
    // carry through unchanged.
    const std::string oddKey = "Shown / \"twice\" \xC3\xBC {}";
    EXPECT_FALSE(store->HasKey("AppTrackingTransparencyShown"));
    EXPECT_EQ(store->GetInt("AppTrackingTransparencyShown"), 0);
    EXPECT_EQ(store->GetInt("AppTrackingTransparencyShown", -4), -4);

    EXPECT_TRUE(store->SetInt("AppTrackingTransparencyShown", 1));
    EXPECT_TRUE(store->SetInt(oddKey, std::numeric_limits<std::int32_t>::min()));
    // The empty string is a key like the others.
    EXPECT_TRUE(store->SetInt("", 7));
    EXPECT_TRUE(store->SetInt("AppTrackingTransparencyShown", 2));
    EXPECT_TRUE(store->HasKey("AppTrackingTransparencyShown"));
    EXPECT_EQ(store->GetInt("AppTrackingTransparencyShown", -4), 2);
    EXPECT_EQ(store->GetInt(oddKey), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->GetInt(""), 7);

    EXPECT_TRUE(store->DeleteKey(oddKey));
    EXPECT_FALSE(store->HasKey(oddKey));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("AppTrackingTransparencyShown"));
    EXPECT_TRUE(store->All().empty());
    EXPECT_EQ(sink.CountErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    ::testing::Values(
        PreferenceKind{"Memory",
                       [](const std::filesystem::path&, Log&) -> std::unique_ptr<PreferenceStore> {
                           return std::make_unique<MemoryPreferenceStore>();
                       }},
        PreferenceKind{"File",
                       [](const std::filesystem::path& path, Log& log) -> std::unique_ptr<PreferenceStore> {
                           // The subdirectory does not exist yet, so the file store has to create
                           // it before its first save can work.
                           return std::make_unique<FilePreferenceStore>(path / "data", log);
                       }}),
    [](const ::testing::TestParamInfo<PreferenceKind>& param) { return param.param.name; });

class FilePreferenceStoreTest : public ::testing::Test {
protected:
    FilePreferenceStoreTest() { log.SetSink(&sink); }

    std::filesystem::path Data() const { return directory.Path() / "data"; }
    std::filesystem::path File() const { return Data() / "preferences.json"; }

    TemporaryDirectory directory;
    CapturingLogSink sink;
    Log log;
};

TEST_F(FilePreferenceStoreTest, EveryChangeIsOnDiskForTheNextStore) {
    const std::string oddKey = "line\nbreak \xE2\x82\xAC";
    {
        FilePreferenceStore first(Data(), log);
        first.SetInt("AppTrackingTransparencyShown", 1);
        first.SetInt(oddKey, -3);
        first.SetInt("gone", 5);
        // A deletion has to reach the disk as well, or the key would come back in the second
        // store.
        first.DeleteKey("gone");
    }
    // Comparing parsed values keeps key order, spacing and escaping in the file out of the test.
    EXPECT_EQ(nlohmann::json::parse(TemporaryDirectory::ReadFile(File())),
              nlohmann::json({{"AppTrackingTransparencyShown", 1}, {oddKey, -3}}));

    FilePreferenceStore second(Data(), log);
    EXPECT_EQ(second.GetInt("AppTrackingTransparencyShown"), 1);
    EXPECT_EQ(second.GetInt(oddKey), -3);
    EXPECT_FALSE(second.HasKey("gone"));

    second.DeleteAll();
    EXPECT_TRUE(FilePreferenceStore(Data(), log).All().empty());
    // A single name in the listing shows that the saves leave no temporary file behind.
    EXPECT_THAT(TemporaryDirectory::List(Data()), ElementsAre("preferences.json"));
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(FilePreferenceStoreTest, EntriesThatAreNot32BitIntegersAreDropped) {
    std::filesystem::create_directories(Data());
    // 2147483648 is one above the 32-bit maximum, while -2147483648 is exactly the minimum and is
    // kept. The entries b, c, d, f and g are dropped, one error for each.
    TemporaryDirectory::WriteFile(
        File(), R"({"a": 1, "b": "x", "c": 1.5, "d": 2147483648, "e": -2147483648, "f": null, "g": true})");
    FilePreferenceStore store(Data(), log);
    EXPECT_THAT(store.All(), ElementsAre(std::pair<const std::string, std::int32_t>("a", 1),
                                         std::pair<const std::string, std::int32_t>("e", -2147483648)));
    EXPECT_EQ(sink.CountErrors(), 5u);
    EXPECT_TRUE(sink.Contains("Preference store: \"d\" is not a 32-bit integer; dropped"));
}

TEST_F(FilePreferenceStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    std::filesystem::create_directories(Data());
    TemporaryDirectory::WriteFile(File(), "{\"a\": 1,");
    FilePreferenceStore store(Data(), log);
    EXPECT_TRUE(store.All().empty());
    EXPECT_TRUE(sink.ContainsError("Preference store: preferences.json is not a readable JSON object"));

    EXPECT_TRUE(store.SetInt("a", 2));
    // The checks by index below need preferences.json to be listed first.
    const std::vector<std::string> files = TemporaryDirectory::List(Data());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "preferences.json");
    EXPECT_THAT(files[1], MatchesRegex(R"(preferences\.json\.bad-[0-9]{8}T[0-9]{6}Z)"));
    // The damaged text is kept unchanged under the new name, so it can still be looked at.
    EXPECT_EQ(TemporaryDirectory::ReadFile(Data() / files[1]), "{\"a\": 1,");
    EXPECT_EQ(FilePreferenceStore(Data(), log).GetInt("a"), 2);
}

TEST_F(FilePreferenceStoreTest, DamagedFileIsNotOverwrittenUntilItCanBeMovedAside) {
    std::filesystem::create_directories(Data());
    // Valid JSON but not an object, which counts as damaged too.
    TemporaryDirectory::WriteFile(File(), "[]");
    auto owned = std::make_unique<FailingFileSystemOps>();
    // Taken before ownership moves to the store, so the test can go on switching failures. It is
    // valid as long as the store lives.
    FailingFileSystemOps& ops = *owned;
    // Set before the store is built, so no rename can succeed from the start.
    ops.failAt = FailingFileSystemOps::Step::Rename;
    FilePreferenceStore store(Data(), log, std::move(owned));

    // The save is refused because the damaged file still has its name, but the value is readable
    // for the rest of the run.
    EXPECT_FALSE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(TemporaryDirectory::ReadFile(File()), "[]");
    EXPECT_TRUE(sink.ContainsError("Preference store: preferences.json was not saved"));

    ops.failAt = FailingFileSystemOps::Step::None;
    // With renames working again, this save moves the damaged file aside and also writes the
    // earlier "a", so a new store finds two values.
    EXPECT_TRUE(store.SetInt("b", 2));
    EXPECT_EQ(FilePreferenceStore(Data(), log).All().size(), 2u);
    EXPECT_EQ(TemporaryDirectory::List(Data()).size(), 2u);
}

TEST_F(FilePreferenceStoreTest, FailedWriteKeepsTheValueForThisRunAndTheOldFile) {
    auto owned = std::make_unique<FailingFileSystemOps>();
    FailingFileSystemOps& ops = *owned;
    FilePreferenceStore store(Data(), log, std::move(owned));
    ASSERT_TRUE(store.SetInt("a", 1));
    const std::string before = TemporaryDirectory::ReadFile(File());

    ops.failAt = FailingFileSystemOps::Step::Write;
    // The injected failure writes half of the bytes first. The old file stays intact just because
    // the new content goes to another file before replacing it.
    EXPECT_FALSE(store.SetInt("a", 2));
    EXPECT_EQ(store.GetInt("a"), 2);
    EXPECT_EQ(TemporaryDirectory::ReadFile(File()), before);
    // The half-written file is removed after the failure.
    EXPECT_THAT(TemporaryDirectory::List(Data()), ElementsAre("preferences.json"));
    EXPECT_TRUE(sink.ContainsError("Preference store: could not write"));
}

}  // namespace
}  // namespace epoch
