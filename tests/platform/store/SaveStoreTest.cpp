/*
 * Checks the save stores from outside: what Save, Load, HasKey and DeleteKey return, what they
 * log, and which files are left behind. A shared contract runs against the memory store and the
 * file store in both write modes. The file store tests then cover key rules, damaged records set
 * aside, failures injected at single steps of a write, queued saves, and odd things found in the
 * data folder. The thread through them is that a failed or refused operation must leave the stored
 * bytes in place or in a kept copy.
 */
#include "platform/store/SaveStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/store/FileSaveStore.h"
#include "platform/store/MemorySaveStore.h"
#include "tests/platform/store/FailingFileSystemOps.h"
#include "tests/platform/store/TemporaryDirectory.h"
#include "tests/platform/store/TestRecords.h"

namespace epoch {
namespace {

using test::FailingFileSystemOps;
using test::Profile;
using test::SampleProfile;
using test::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using Step = FailingFileSystemOps::Step;

// A record small enough to compare as text. Its defaults are non-zero, so tests that load into
// Small{0, 0} can tell a value read from the store from one that was never set.
struct Small {
    std::int32_t count = 1;
    float speed = 0.1f;

    template <class V>
    void VisitFields(V& v) {
        // The order of these calls is the order of the fields in the written file, which the
        // pretty-print test compares byte for byte.
        v.Field("count", count);
        v.Field("speed", speed);
    }
};

// What every save store must do, run against both implementations.
struct StoreKind {
    const char* name;
    // Gets the data folder and the log. The memory store ignores the folder.
    std::function<std::unique_ptr<SaveStore>(const std::filesystem::path&, Log&)> make;
    // Puts raw bytes where the store keeps `key`.
    std::function<void(SaveStore&, const std::filesystem::path&, const std::string& key,
                       const std::string& bytes)>
        plant;
};

void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class SaveStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    SaveStoreContract() {
        log.SetSink(&sink);
        // The store gets a subfolder that does not exist yet, so the contract also covers starting
        // with no data folder at all.
        store = GetParam().make(directory.Path() / "data", log);
    }

    // Members are destroyed in reverse order, so the store goes first, while the log and the
    // folder still exist. The store that writes behind needs this, because it writes what is still
    // queued when it ends.
    TemporaryDirectory directory;
    CapturingLogSink sink;
    Log log;
    std::unique_ptr<SaveStore> store;
};

TEST_P(SaveStoreContract, SavesLoadsAndDeletesWholeRecords) {
    Profile loaded;
    EXPECT_FALSE(store->HasKey("PlayerData"));
    // A missing key is an ordinary answer, not an error: Load returns false, leaves the record as
    // it was and, as the count at the end shows, logs no error.
    EXPECT_FALSE(store->Load("PlayerData", loaded));
    EXPECT_EQ(loaded, Profile{});

    const Profile saved = SampleProfile();
    ASSERT_TRUE(store->Save("PlayerData", saved));
    EXPECT_TRUE(store->HasKey("PlayerData"));
    ASSERT_TRUE(store->Load("PlayerData", loaded));
    EXPECT_EQ(loaded, saved);

    EXPECT_TRUE(store->DeleteKey("PlayerData"));
    EXPECT_FALSE(store->HasKey("PlayerData"));
    // Deleting a key that is already gone counts as success, so callers need not check HasKey
    // first.
    EXPECT_TRUE(store->DeleteKey("PlayerData"));
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_P(SaveStoreContract, RecordWithoutAFieldLoadsWithTheDefaultKept) {
    // Planting raw bytes stands for a file saved before the other fields existed. Profile's
    // default for sound is true, and it has to survive the load.
    GetParam().plant(*store, directory.Path() / "data", "PlayerData", R"({"level": 12})");
    Profile loaded;
    ASSERT_TRUE(store->Load("PlayerData", loaded));
    EXPECT_EQ(loaded.level, 12);
    EXPECT_TRUE(loaded.sound);
}

TEST_P(SaveStoreContract, DamagedRecordIsTreatedAsAbsentAndSavingWorksAgain) {
    // The closing brace is missing, so the text does not parse at all.
    GetParam().plant(*store, directory.Path() / "data", "PlayerData", "{\"level\": 4");
    // Starts from a filled record, not a default one, so that a failed load which reset or partly
    // filled it would be noticed.
    Profile loaded = SampleProfile();
    EXPECT_FALSE(store->Load("PlayerData", loaded));
    EXPECT_EQ(loaded, SampleProfile());
    EXPECT_TRUE(sink.ContainsError(
        "Save store: \"PlayerData\" is not a readable JSON object; treating it as absent"));
    EXPECT_FALSE(store->HasKey("PlayerData"));

    ASSERT_TRUE(store->Save("PlayerData", Small{}));
    // Zeroed first, so the count of 1 checked below can come from nowhere but the saved record.
    Small small{0, 0.0f};
    ASSERT_TRUE(store->Load("PlayerData", small));
    EXPECT_EQ(small.count, 1);
}

void PlantInMemory(SaveStore& store, const std::filesystem::path&, const std::string& key,
                   const std::string& bytes) {
    // The cast holds because this function is paired with the Memory row alone, whose make
    // function creates a MemorySaveStore.
    static_cast<MemorySaveStore&>(store).PutBytes(key, bytes);
}

void PlantFile(SaveStore&, const std::filesystem::path& directory, const std::string& key,
               const std::string& bytes) {
    // The file store creates its folder on the first save, not on construction, so a file planted
    // before any save needs the folder made here.
    std::filesystem::create_directories(directory);
    TemporaryDirectory::WriteFile(directory / (key + ".json"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SaveStoreContract,
    ::testing::Values(
        StoreKind{"Memory",
                  [](const std::filesystem::path&, Log& log) -> std::unique_ptr<SaveStore> {
                      return std::make_unique<MemorySaveStore>(log);
                  },
                  PlantInMemory},
        StoreKind{"File",
                  [](const std::filesystem::path& path, Log& log) -> std::unique_ptr<SaveStore> {
                      return std::make_unique<FileSaveStore>(path, log);
                  },
                  PlantFile},
        StoreKind{"FileWrittenBehind",
                  [](const std::filesystem::path& path, Log& log) -> std::unique_ptr<SaveStore> {
                      // Passes null for the file system operations, as no failures are injected
                      // here. In this mode Save may return before the file is written, so the
                      // contract's HasKey and Load calls right after a Save check that queued
                      // records are visible.
                      return std::make_unique<FileSaveStore>(path, log, nullptr,
                                                             FileSaveStore::Writes::Behind);
                  },
                  PlantFile}),
    [](const ::testing::TestParamInfo<StoreKind>& param) { return param.param.name; });

class FileSaveStoreTest : public ::testing::Test {
protected:
    FileSaveStoreTest() { log.SetSink(&sink); }

    // A child of the temporary directory rather than the directory itself. Tests can then check
    // that the store did not even create its folder, or put files beside it that must stay
    // untouched.
    std::filesystem::path Data() const { return directory.Path() / "data"; }
    std::vector<std::string> DataFiles() const { return TemporaryDirectory::List(Data()); }

    TemporaryDirectory directory;
    CapturingLogSink sink;
    Log log;
};

TEST_F(FileSaveStoreTest, WritesOnePrettyPrintedFilePerKeyIntoANewFolder) {
    const std::filesystem::path nested = directory.Path() / "a" / "b" / "saves";
    FileSaveStore store(nested, log);
    // Constructing the store must not touch the disk; the first Save creates all three missing
    // folder levels.
    EXPECT_FALSE(std::filesystem::exists(nested));
    ASSERT_TRUE(store.Save("Settings 2", Small{}));
    EXPECT_EQ(store.PathOf("Settings 2"), nested / "Settings 2.json");
    EXPECT_EQ(TemporaryDirectory::ReadFile(nested / "Settings 2.json"),
              "{\n  \"count\": 1,\n  \"speed\": 0.1\n}\n");
    // The record being the one file listed also shows that no temporary file stays behind after a
    // successful save.
    EXPECT_THAT(TemporaryDirectory::List(nested), ElementsAre("Settings 2.json"));
}

TEST_F(FileSaveStoreTest, RecordsOutliveTheStore) {
    // Both stores here are temporaries that end with their statement, so the second has no memory
    // of the first and must read the record from disk.
    ASSERT_TRUE(FileSaveStore(Data(), log).Save("PlayerData", SampleProfile()));
    Profile loaded;
    ASSERT_TRUE(FileSaveStore(Data(), log).Load("PlayerData", loaded));
    EXPECT_EQ(loaded, SampleProfile());
}

struct KeyCase {
    // A std::string and not a C string, because one of the cases contains a NUL byte and would
    // otherwise be cut there.
    std::string key;
    bool valid;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << '"' << keyCase.key << '"';
}

class SaveStoreKeys : public FileSaveStoreTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SaveStoreKeys, OnlyPlainFileNamesAreAccepted) {
    const KeyCase& keyCase = GetParam();
    FileSaveStore store(Data(), log);
    const bool saved = store.Save(keyCase.key, Small{});
    EXPECT_EQ(saved, keyCase.valid);
    if (keyCase.valid) {
        // The key becomes the file name unchanged except for the extension; nothing is escaped or
        // shortened.
        EXPECT_THAT(DataFiles(), ElementsAre(keyCase.key + ".json"));
        Small loaded;
        EXPECT_TRUE(store.Load(keyCase.key, loaded));
        EXPECT_TRUE(store.HasKey(keyCase.key));
        EXPECT_EQ(sink.CountErrors(), 0u);
    } else {
        // Nothing was written anywhere, not even the data folder.
        EXPECT_THAT(TemporaryDirectory::List(directory.Path()), ::testing::IsEmpty());
        EXPECT_TRUE(sink.ContainsError("Save store: invalid key"));
        Small loaded;
        EXPECT_FALSE(store.Load(keyCase.key, loaded));
        EXPECT_FALSE(store.HasKey(keyCase.key));
        EXPECT_FALSE(store.DeleteKey(keyCase.key));
        // One error for each of the four refused calls: Save, Load, HasKey and DeleteKey.
        EXPECT_EQ(sink.CountErrors(), 4u);
    }
}

// The length limit is tested on both sides, with 128 characters accepted and 129 refused. Dots are
// fine inside a name, as in "a..b", but not at its start, which rules out ".", ".." and hidden
// files. The explicit length 8 keeps the NUL and the four characters after it in the key.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveStoreKeys,
    ::testing::Values(KeyCase{"PlayerData", true}, KeyCase{"a", true}, KeyCase{"Slot 1", true},
                      KeyCase{"v1.2_beta-3", true}, KeyCase{"a..b", true},
                      KeyCase{std::string(128, 'k'), true}, KeyCase{"", false}, KeyCase{".", false},
                      KeyCase{"..", false}, KeyCase{".hidden", false}, KeyCase{"../escape", false},
                      KeyCase{"a/b", false}, KeyCase{"a\\b", false}, KeyCase{"/etc/passwd", false},
                      KeyCase{"C:save", false}, KeyCase{"tab\there", false}, KeyCase{"caf\xC3\xA9", false},
                      KeyCase{std::string("nul\0byte", 8), false}, KeyCase{std::string(129, 'k'), false}));

TEST_F(FileSaveStoreTest, DamagedFileIsMovedAsideWithATimestamp) {
    FileSaveStore store(Data(), log);
    std::filesystem::create_directories(Data());
    // This is valid JSON, but a list at the top level. It counts as damaged just like text that
    // does not parse.
    TemporaryDirectory::WriteFile(store.PathOf("PlayerData"), "[\"not an object\"]");

    Profile loaded;
    EXPECT_FALSE(store.Load("PlayerData", loaded));
    const std::vector<std::string> files = DataFiles();
    // A single file means the damaged one was renamed, not copied. Its bytes are compared below
    // because the player's data must still be recoverable from it.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(files[0], MatchesRegex(R"(PlayerData\.json\.bad-[0-9]{8}T[0-9]{6}Z)"));
    EXPECT_EQ(TemporaryDirectory::ReadFile(Data() / files[0]), "[\"not an object\"]");
    EXPECT_TRUE(sink.Contains("Save store: moved the damaged file PlayerData.json aside to " + files[0]));
}

TEST_F(FileSaveStoreTest, EveryDamagedCopyIsKept) {
    FileSaveStore store(Data(), log);
    std::filesystem::create_directories(Data());
    Profile loaded;
    // Each failed load moves the file away, which frees the name for the next round. The timestamp
    // counts whole seconds, so these quick rounds would collide on one name; the optional "-" and
    // number in the pattern below keeps the copies apart.
    for (const std::string bytes : {"first", "second", "third"}) {
        TemporaryDirectory::WriteFile(store.PathOf("PlayerData"), bytes);
        EXPECT_FALSE(store.Load("PlayerData", loaded));
    }
    std::vector<std::string> contents;
    for (const std::string& file : DataFiles()) {
        EXPECT_THAT(file, MatchesRegex(R"(PlayerData\.json\.bad-[0-9]{8}T[0-9]{6}Z(-[0-9]+)?)"));
        contents.push_back(TemporaryDirectory::ReadFile(Data() / file));
    }
    EXPECT_THAT(contents, ::testing::UnorderedElementsAre("first", "second", "third"));
}

TEST_F(FileSaveStoreTest, SavingOverADamagedFileThatWasNeverLoadedKeepsACopy) {
    std::filesystem::create_directories(Data());
    TemporaryDirectory::WriteFile(Data() / "PlayerData.json", "garbage");
    FileSaveStore store(Data(), log);
    // No Load came first, so Save itself has to notice that the file it is about to replace is not
    // a readable record, and keep it.
    ASSERT_TRUE(store.Save("PlayerData", Small{}));
    const std::vector<std::string> files = DataFiles();
    ASSERT_EQ(files.size(), 2u);
    // Indexing into the list relies on the names arriving sorted: "PlayerData.json" comes before
    // the longer name of its copy.
    EXPECT_EQ(files[0], "PlayerData.json");
    EXPECT_EQ(TemporaryDirectory::ReadFile(Data() / files[1]), "garbage");
}

TEST_F(FileSaveStoreTest, DamagedFileThatCannotBeMovedAsideIsNotOverwritten) {
    std::filesystem::create_directories(Data());
    TemporaryDirectory::WriteFile(Data() / "PlayerData.json", "garbage");
    auto ops = std::make_unique<FailingFileSystemOps>();
    // With renames failing, the damaged file cannot be moved away. Save must then give up before
    // replacing it, since going on would destroy the last copy.
    ops->failAt = Step::Rename;
    FileSaveStore store(Data(), log, std::move(ops));
    EXPECT_FALSE(store.Save("PlayerData", Small{}));
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
    EXPECT_EQ(TemporaryDirectory::ReadFile(Data() / "PlayerData.json"), "garbage");
    EXPECT_TRUE(
        sink.ContainsError("Save store: \"PlayerData\" was not saved; the stored copy could neither"));
}

class FileSaveStoreFailures : public FileSaveStoreTest, public ::testing::WithParamInterface<Step> {};

TEST_P(FileSaveStoreFailures, FailedWriteLeavesTheOldFileWhole) {
    auto owned = std::make_unique<FailingFileSystemOps>();
    // Taken before the pointer is moved into the store. The object itself stays where it is on the
    // heap, so the reference remains valid for the store's lifetime and lets the test switch
    // failures on and off.
    FailingFileSystemOps& ops = *owned;
    FileSaveStore store(Data(), log, std::move(owned));
    ASSERT_TRUE(store.Save("PlayerData", SampleProfile()));
    const std::string before = TemporaryDirectory::ReadFile(store.PathOf("PlayerData"));

    Profile changed = SampleProfile();
    changed.level = 99;
    ops.failAt = GetParam();
    // The changed level makes the new text differ from the old, so the byte comparison below would
    // catch a file that was replaced or partly written.
    EXPECT_FALSE(store.Save("PlayerData", changed));
    EXPECT_EQ(TemporaryDirectory::ReadFile(store.PathOf("PlayerData")), before);
    // Whichever step failed, the temporary file must be gone as well.
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
    EXPECT_TRUE(sink.ContainsError("Save store: could not"));
    EXPECT_TRUE(sink.ContainsError("injected failure; PlayerData.json was not changed"));

    // The same store must work again once the fault is over; a failed save leaves nothing behind
    // that blocks the next one.
    ops.failAt = Step::None;
    ASSERT_TRUE(store.Save("PlayerData", changed));
    Profile loaded;
    ASSERT_TRUE(store.Load("PlayerData", loaded));
    EXPECT_EQ(loaded.level, 99);
}

// SyncDirectory is left out because it comes after the rename, when the old file can no longer be
// kept; the next test covers it. The default branch below names the Rename case.
INSTANTIATE_TEST_SUITE_P(Steps, FileSaveStoreFailures,
                         ::testing::Values(Step::Open, Step::Write, Step::Sync, Step::Close, Step::Rename),
                         [](const ::testing::TestParamInfo<Step>& param) {
                             switch (param.param) {
                                 case Step::Open:
                                     return "Open";
                                 case Step::Write:
                                     return "Write";
                                 case Step::Sync:
                                     return "Sync";
                                 case Step::Close:
                                     return "Close";
                                 default:
                                     return "Rename";
                             }
                         });

TEST_F(FileSaveStoreTest, FailedFolderSyncIsReportedThoughTheFileWasReplaced) {
    auto owned = std::make_unique<FailingFileSystemOps>();
    owned->failAt = Step::SyncDirectory;
    FileSaveStore store(Data(), log, std::move(owned));
    // A false result does not always mean that nothing changed. Here the new file is already in
    // place and the failure just says that its directory entry may not be durable.
    EXPECT_FALSE(store.Save("PlayerData", Small{}));
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
    EXPECT_TRUE(sink.ContainsError("Save store: could not sync the folder"));
    EXPECT_TRUE(sink.ContainsError("may not survive a power loss"));
}

TEST_F(FileSaveStoreTest, FolderThatCannotBeCreatedFailsTheSave) {
    // A regular file where a parent folder should be stops even root.
    const std::filesystem::path blocker = directory.Path() / "blocker";
    TemporaryDirectory::WriteFile(blocker, "x");
    FileSaveStore store(blocker / "data", log);
    // The store creates its folder during Save, so this is where the blocked path is found, not in
    // the constructor.
    EXPECT_FALSE(store.Save("PlayerData", Small{}));
    EXPECT_TRUE(sink.ContainsError("Save store: could not create the folder"));
    EXPECT_FALSE(store.HasKey("PlayerData"));
    EXPECT_EQ(TemporaryDirectory::ReadFile(blocker), "x");
}

// Written behind: the newest of a burst of saves reaches the disk whole, a load
// sees it at once, and Flush (or the store's end) leaves nothing unwritten.
TEST_F(FileSaveStoreTest, SavesWrittenBehindLandWholeAndTheNewestWins) {
    Profile last;
    {
        // The inner scope ends the store before the checks below, which depend on its destructor
        // having written the last queued save.
        FileSaveStore store(Data(), log, nullptr, FileSaveStore::Writes::Behind);
        for (int level = 1; level <= 200; ++level) {
            Profile profile = SampleProfile();
            profile.level = level;
            ASSERT_TRUE(store.Save("PlayerData", profile));
            if (level == 100) {
                Profile loaded;
                // Load goes through the same store, so it must return level 100 even if the write
                // of that save is still queued or running.
                ASSERT_TRUE(store.Load("PlayerData", loaded));
                EXPECT_EQ(loaded.level, 100) << "a load waits for the queued save";
            }
            last = profile;
        }
        store.Flush();
        Profile onDisk;
        // A second store on the same folder knows nothing of the first one's queue. What it loads
        // is on disk, which shows that Flush waited for the write.
        ASSERT_TRUE(FileSaveStore(Data(), log).Load("PlayerData", onDisk));
        EXPECT_EQ(onDisk, last);
        Small small;
        // Deliberately not flushed: the end of the scope has to write this one.
        ASSERT_TRUE(store.Save("Other", small));
    }
    EXPECT_THAT(DataFiles(), ElementsAre("Other.json", "PlayerData.json")) << "no temporary file left";
    Small other{0, 0};
    EXPECT_TRUE(FileSaveStore(Data(), log).Load("Other", other)) << "the store's end writes what is queued";
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(FileSaveStoreTest, AFailedWriteBehindIsLoggedOnTheCallersThread) {
    const std::filesystem::path blocker = directory.Path() / "blocker";
    TemporaryDirectory::WriteFile(blocker, "x");
    FileSaveStore store(blocker / "data", log, nullptr, FileSaveStore::Writes::Behind);
    // Writing behind, true means the save was accepted and not that it reached the disk. The
    // failure appears in the log after Flush, so a caller who needs to know must look there.
    EXPECT_TRUE(store.Save("PlayerData", Small{})) << "queued";
    store.Flush();
    EXPECT_TRUE(sink.ContainsError("Save store: could not create the folder"));
    EXPECT_EQ(TemporaryDirectory::ReadFile(blocker), "x");
}

TEST_F(FileSaveStoreTest, TemporaryFileThatCannotBeCreatedFailsTheSave) {
    FileSaveStore store(Data(), log);
    ASSERT_TRUE(store.Save("PlayerData", Small{}));
    const std::string before = TemporaryDirectory::ReadFile(store.PathOf("PlayerData"));
    // A folder squatting on the temporary file's name makes the real open fail.
    std::filesystem::create_directories(Data() / ".PlayerData.json.tmp" / "inside");
    EXPECT_FALSE(store.Save("PlayerData", Small{5, 1.0f}));
    EXPECT_EQ(TemporaryDirectory::ReadFile(store.PathOf("PlayerData")), before);
    EXPECT_TRUE(sink.ContainsError("Save store: could not create"));
}

TEST_F(FileSaveStoreTest, UnreadableStoredCopyIsNeitherLoadedNorOverwritten) {
    // A folder with the record's name cannot be read as a file. Unlike damaged text, it is neither
    // moved aside nor treated as absent: the store cannot tell what it holds, so the save below
    // has to be refused.
    std::filesystem::create_directories(Data() / "PlayerData.json" / "inside");
    FileSaveStore store(Data(), log);
    Small loaded;
    EXPECT_FALSE(store.Load("PlayerData", loaded));
    EXPECT_TRUE(sink.ContainsError("Save store: could not read"));
    EXPECT_FALSE(store.Save("PlayerData", Small{}));
    EXPECT_TRUE(std::filesystem::is_directory(Data() / "PlayerData.json" / "inside"));
}

// Hardening: what a hostile or unlucky data folder holds must neither crash, hang
// nor cost the player anything stored.
TEST_F(FileSaveStoreTest, LinkPlantedAtTheTemporaryPathIsNeverWrittenThrough) {
    std::filesystem::create_directories(Data());
    const std::filesystem::path victim = directory.Path() / "victim.txt";
    TemporaryDirectory::WriteFile(victim, "precious");
    // If the store opened the temporary path and followed the link, the record would land in
    // victim.txt. The checks below want that file unchanged and a readable record under the proper
    // name.
    std::filesystem::create_symlink(victim, Data() / ".PlayerData.json.tmp");
    FileSaveStore store(Data(), log);
    ASSERT_TRUE(store.Save("PlayerData", Small{}));
    EXPECT_EQ(TemporaryDirectory::ReadFile(victim), "precious");
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
    Small loaded{0, 0};
    EXPECT_TRUE(store.Load("PlayerData", loaded));
    EXPECT_EQ(loaded.count, 1);
}

TEST_F(FileSaveStoreTest, RecordWithABadFieldIsCopiedAsideBeforeTheFirstSave) {
    std::filesystem::create_directories(Data());
    // Both values are numbers, yet neither fits its field: 7.0 is a floating-point number in JSON,
    // which an integer field refuses, and 1e39 is beyond the largest float. Load still succeeds
    // with both fields at their defaults, so saving afterwards would wipe out the stored values
    // without a copy.
    const std::string found = R"({"count": 7.0, "speed": 1e39})";
    TemporaryDirectory::WriteFile(Data() / "PlayerData.json", found);
    FileSaveStore store(Data(), log);
    Small loaded;
    ASSERT_TRUE(store.Load("PlayerData", loaded));
    EXPECT_TRUE(sink.ContainsError("Save store: \"PlayerData\" field \"count\" has the wrong type"));
    EXPECT_TRUE(sink.ContainsError("Save store: \"PlayerData\" field \"speed\" is out of range"));
    // The file as found stays in place until the game saves...
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
    ASSERT_TRUE(store.Save("PlayerData", loaded));
    std::vector<std::string> files = DataFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_THAT(files[1], MatchesRegex(R"(PlayerData\.json\.bad-[0-9]{8}T[0-9]{6}Z)"));
    EXPECT_EQ(TemporaryDirectory::ReadFile(Data() / files[1]), found);
    // ...and only the first save of the session makes a copy.
    ASSERT_TRUE(store.Save("PlayerData", loaded));
    // The second save finds a record the store wrote itself, so there is nothing more to keep and
    // the count stays at two.
    EXPECT_EQ(DataFiles().size(), 2u);
}

TEST_F(FileSaveStoreTest, CleanRecordIsNotCopied) {
    FileSaveStore store(Data(), log);
    ASSERT_TRUE(store.Save("PlayerData", Small{}));
    Small loaded;
    ASSERT_TRUE(store.Load("PlayerData", loaded));
    // The counterpart of the test above: a load that refused no field leaves nothing to protect,
    // so the save replaces the file without a copy.
    ASSERT_TRUE(store.Save("PlayerData", loaded));
    EXPECT_THAT(DataFiles(), ElementsAre("PlayerData.json"));
}

TEST_F(FileSaveStoreTest, CallerCanAskForTheFoundCopyToBeKept) {
    FileSaveStore store(Data(), log);
    ASSERT_TRUE(store.Save("PlayerData", Small{5, 1}));
    // The stored record is valid, so the store would not keep it unasked. After this call the next
    // Save first copies the file as it stands, which is why the copy holds count 5 and not 1.
    store.KeepFoundCopy("PlayerData");
    ASSERT_TRUE(store.Save("PlayerData", Small{1, 1}));
    ASSERT_EQ(DataFiles().size(), 2u);
    EXPECT_NE(TemporaryDirectory::ReadFile(Data() / DataFiles()[1]).find("\"count\": 5"), std::string::npos);
}

TEST_F(FileSaveStoreTest, DeeplyNestedRecordIsMovedAsideNotCrashedOn) {
    std::filesystem::create_directories(Data());
    // The brackets are balanced, so the syntax is valid and only the depth is extreme. Parsing it
    // by plain recursion could exhaust the stack, hence the limit of 256 levels; beyond it the
    // file is handled like any damaged one.
    TemporaryDirectory::WriteFile(Data() / "PlayerData.json",
                                  std::string(100000, '[') + std::string(100000, ']'));
    FileSaveStore store(Data(), log);
    Small loaded;
    EXPECT_FALSE(store.Load("PlayerData", loaded));
    EXPECT_TRUE(sink.ContainsError("nested deeper than 256 levels"));
    ASSERT_EQ(DataFiles().size(), 1u);
    EXPECT_THAT(DataFiles()[0], MatchesRegex(R"(PlayerData\.json\.bad-.*)"));
}

TEST_F(FileSaveStoreTest, FifoInPlaceOfTheRecordIsRefusedWithoutHanging) {
    std::filesystem::create_directories(Data());
    // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a store that opened it like a plain file would hang the test.
    ASSERT_EQ(::mkfifo((Data() / "PlayerData.json").c_str(), 0600), 0);
    FileSaveStore store(Data(), log);
    Small loaded;
    EXPECT_FALSE(store.Load("PlayerData", loaded));
    EXPECT_TRUE(sink.ContainsError("not a regular file"));
    // Not readable, so not overwritten either.
    EXPECT_FALSE(store.Save("PlayerData", Small{}));
}

TEST_F(FileSaveStoreTest, NumberBeyondTheDoubleRangeIsADamagedRecord) {
    std::filesystem::create_directories(Data());
    // Unlike 1e39 in the test above, 1e400 does not even fit a double, whose largest value is
    // about 1.8e308. The number fails while the text is parsed, before any field is looked at, so
    // the whole record is rejected although count is fine.
    TemporaryDirectory::WriteFile(Data() / "PlayerData.json", R"({"count": 1, "speed": 1e400})");
    FileSaveStore store(Data(), log);
    Small loaded;
    EXPECT_FALSE(store.Load("PlayerData", loaded));
    EXPECT_TRUE(sink.ContainsError("out of range"));
    EXPECT_EQ(DataFiles().size(), 1u);
}

TEST_F(FileSaveStoreTest, NonFiniteNumberIsNeverWritten) {
    FileSaveStore store(Data(), log);
    ASSERT_TRUE(store.Save("PlayerData", Small{3, 0.5f}));
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Save refuses the record instead of writing null for the number, which a later load would
        // skip as a bad field. The count of 4 must not reach the store either, so the record saved
        // first is still the one loaded below.
        EXPECT_FALSE(store.Save("PlayerData", Small{4, bad}));
        EXPECT_TRUE(sink.ContainsError("Save store: \"PlayerData\" field \"speed\" is not a finite number"));
    }
    Small loaded;
    ASSERT_TRUE(store.Load("PlayerData", loaded));
    EXPECT_EQ(loaded.count, 3);
    EXPECT_EQ(loaded.speed, 0.5f);
}

TEST(MemorySaveStoreTest, RecordWithABadFieldIsCopiedBeforeTheFirstSave) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    MemorySaveStore store(log);
    // The bytes parse, but count holds text. Load succeeds and keeps the default, so the save that
    // follows would lose "seven".
    store.PutBytes("PlayerData", R"({"count": "seven"})");
    Small loaded;
    ASSERT_TRUE(store.Load("PlayerData", loaded));
    ASSERT_TRUE(store.Save("PlayerData", loaded));
    // The memory store has no files to set aside, so it keeps the bytes in a list. They must match
    // what was planted exactly, not a rewritten form of the record.
    EXPECT_THAT(store.KeptCopies(), ElementsAre(R"({"count": "seven"})"));
}

}  // namespace
}  // namespace epoch
