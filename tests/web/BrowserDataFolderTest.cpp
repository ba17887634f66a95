/*
 * Checks that saves and preferences outlive a page load when the only lasting place is the
 * browser's key-value storage. A page load is modelled as a new temporary folder that is first
 * filled from the storage and then used by the ordinary file stores, whose file operations are
 * mirrored back into it. Tests pass one storage object to successive page loads, or plant entries
 * in it beforehand, and then compare folder, storage and log.
 */
#include "app/web/BrowserDataFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/FilePreferenceStore.h"
#include "platform/store/FileSaveStore.h"
#include "tests/platform/store/TemporaryDirectory.h"
#include "tests/web/MemoryKeyValueStorage.h"

namespace epoch {
namespace {

using test::MemoryKeyValueStorage;
using test::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

constexpr const char* kPrefix = BrowserDataFolder::kDefaultPrefix;

// A small record with defaults that differ from the values saved in the round trip, so a load that
// fills nothing in is noticed.
struct Progress {
    std::int32_t level = 1;
    float coins = 0;

    // The one list of fields used for saving and loading alike; a renamed field would no longer be
    // found in records saved earlier.
    template <class V>
    void VisitFields(V& v) {
        v.Field("level", level);
        v.Field("coins", coins);
    }
};

// One page load: a fresh in-memory data folder over the same browser storage.
class PageLoad {
public:
    // The order matters: the sink comes first so that errors while restoring are caught, and the
    // files must be back in the folder before the stores that read them are made.
    explicit PageLoad(MemoryKeyValueStorage& storage) : folder(storage, directory.Path(), log) {
        log.SetSink(&sink);
        restored = folder.Restore();
        saves = std::make_unique<FileSaveStore>(directory.Path(), log, folder.MakeFileOps());
        preferences = std::make_unique<FilePreferenceStore>(directory.Path(), log, folder.MakeFileOps());
    }

    // Declaration order is part of the setup. The folder is constructed from the directory and the
    // log, so both stand above it, and the stores are destroyed before the folder whose file
    // operations they use.
    TemporaryDirectory directory;
    CapturingLogSink sink;
    Log log;
    BrowserDataFolder folder;
    int restored = 0;
    std::unique_ptr<FileSaveStore> saves;
    std::unique_ptr<FilePreferenceStore> preferences;
};

TEST(BrowserDataFolderTest, SavesAndPreferencesComeBackOnTheNextPageLoad) {
    MemoryKeyValueStorage storage;
    {
        PageLoad first(storage);
        EXPECT_EQ(first.restored, 0);
        ASSERT_TRUE(first.saves->Save("PlayerData", Progress{3, 120.5f}));
        ASSERT_TRUE(first.preferences->SetInt("WebVisitCount", 1));
        EXPECT_EQ(first.sink.CountErrors(), 0u);
    }
    // Only finished files are kept: no temporary file of the atomic writes.
    EXPECT_THAT(storage.Keys(), ElementsAre(std::string(kPrefix) + "PlayerData.json",
                                            std::string(kPrefix) + "preferences.json"));

    // Has a directory of its own, so the two files can only have come from the storage.
    PageLoad second(storage);
    EXPECT_EQ(second.restored, 2);
    Progress loaded;
    ASSERT_TRUE(second.saves->Load("PlayerData", loaded));
    EXPECT_EQ(loaded.level, 3);
    EXPECT_FLOAT_EQ(loaded.coins, 120.5f);
    EXPECT_EQ(second.preferences->GetInt("WebVisitCount"), 1);
    EXPECT_THAT(second.folder.KeptFiles(), ElementsAre("PlayerData.json", "preferences.json"));
}

TEST(BrowserDataFolderTest, ADamagedRecordIsSetAsideInTheStorageToo) {
    MemoryKeyValueStorage storage;
    // Planted before the page load, so the damaged text takes the normal way in through Restore.
    storage.values[std::string(kPrefix) + "PlayerData.json"] = "{ not json";
    PageLoad page(storage);
    Progress loaded;
    EXPECT_FALSE(page.saves->Load("PlayerData", loaded));

    const auto kept = page.folder.KeptFiles();
    // One file and not two: the rename in the folder also removed the old key from the storage.
    ASSERT_THAT(kept, SizeIs(1));
    EXPECT_THAT(kept[0], MatchesRegex(R"(PlayerData\.json\.bad-[0-9]{8}T[0-9]{6}Z)"));
    EXPECT_EQ(storage.values[kPrefix + kept[0]], "{ not json");
    // The next save goes under the record's own name again.
    ASSERT_TRUE(page.saves->Save("PlayerData", Progress{2, 0}));
    EXPECT_THAT(page.folder.KeptFiles(), SizeIs(2));
}

// The record could still be written to the folder, but that would be lost with the page. Success
// is therefore reported only if the storage takes it too.
TEST(BrowserDataFolderTest, AFullStorageFailsTheSaveAndSaysSo) {
    MemoryKeyValueStorage storage;
    PageLoad page(storage);
    storage.refuseWrites = true;
    EXPECT_FALSE(page.saves->Save("PlayerData", Progress{}));
    EXPECT_FALSE(page.preferences->SetInt("WebVisitCount", 4));
    EXPECT_TRUE(page.sink.ContainsError("the browser's storage refused it"));
    EXPECT_TRUE(storage.values.empty());
}

TEST(BrowserDataFolderTest, ADeletedRecordLeavesTheStorage) {
    MemoryKeyValueStorage storage;
    PageLoad page(storage);
    ASSERT_TRUE(page.saves->Save("PlayerData", Progress{}));
    ASSERT_TRUE(page.saves->DeleteKey("PlayerData"));
    EXPECT_TRUE(page.folder.KeptFiles().empty());
}

// Of the four entries, one is restored. The two under the prefix with a slash in their name are
// logged as errors, and the one under a foreign prefix is passed over silently, which gives
// exactly two errors.
TEST(BrowserDataFolderTest, OnlyPlainFileNamesUnderItsPrefixAreRestored) {
    MemoryKeyValueStorage storage;
    storage.values[std::string(kPrefix) + "../escape.json"] = "{}";
    storage.values[std::string(kPrefix) + "sub/inner.json"] = "{}";
    storage.values["another-game/PlayerData.json"] = "{}";
    storage.values[std::string(kPrefix) + "preferences.json"] = "{\"a\": 1}";
    PageLoad page(storage);
    EXPECT_EQ(page.restored, 1);
    EXPECT_THAT(TemporaryDirectory::List(page.directory.Path()), ElementsAre("preferences.json"));
    EXPECT_FALSE(std::filesystem::exists(page.directory.Path().parent_path() / "escape.json"));
    EXPECT_EQ(page.sink.CountErrors(), 2u);
    EXPECT_TRUE(page.sink.ContainsError("../escape.json"));
    EXPECT_EQ(page.preferences->GetInt("a"), 1);
}

}  // namespace
}  // namespace epoch
