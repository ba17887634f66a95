// The preference file as the store reads it when made, then one change persisted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/store/FilePreferenceStore.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    Log log;
    log.SetSink(&sink);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FilePreferenceStore store("/nonexistent-fuzz-data", log,
                              std::make_unique<fuzz::InMemoryFileSystemOps>(bytes));
    for (const auto& [key, value] : store.All()) store.GetInt(key, value);
    store.SetInt("fuzz", 1);
    return 0;
}
