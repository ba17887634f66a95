// remote-config.json as the game reads it at every start, then every key read each way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/RemoteConfig.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("epoch-fuzz-remote-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Log log;
    log.SetSink(&sink);
    RemoteConfig config(log);
    config.LoadFromFile(file);
    // Keys a game reads, and the first bytes of the input as a key of its own.
    const std::string own(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    for (const std::string& key : {std::string("wait"), std::string("level_index_array"), own}) {
        config.GetInt(key, 1);
        config.GetBool(key, false);
        config.GetString(key, "x");
    }
    return 0;
}
