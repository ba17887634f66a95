// The player's record as the file store reads it at start: load, repair the
// ranges, save (which copies aside or refuses as the store decides).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PlayerData.h"
#include "core/UpgradeVariable.h"
#include "platform/store/FileSaveStore.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    Log log;
    log.SetSink(&sink);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FileSaveStore store("/nonexistent-fuzz-data", log, std::make_unique<fuzz::InMemoryFileSystemOps>(bytes));
    std::vector<UpgradeVariable> definitions(2);
    definitions[0].UpgradeName = "FireRate";
    definitions[1].UpgradeName = "Income";
    definitions[1].UpgradeMaxLevel = 20;
    PlayerData record(definitions);
    if (store.Load("PlayerData", record)) {
        if (record.RepairRanges(definitions, log) > 0) store.KeepFoundCopy("PlayerData");
        record.ReconcileUpgrades(definitions);
        record.IncrementLevel();
        for (const UpgradeVariable& definition : definitions)
            record.IncrementUpgradeLevel(definition.UpgradeName);
    }
    store.Save("PlayerData", record);
    return 0;
}
