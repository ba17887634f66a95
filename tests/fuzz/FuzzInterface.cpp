// The interface files as validate and the scene read them. The first byte picks
// the file the rest of the input replaces: 'P' for ui/panels.json, anything else
// for ui/layout.json; the other file is the shipped one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentReader.h"
#include "content/scenes/InterfaceSetup.h"
#include "platform/scene/Engine.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

namespace {

nlohmann::json Shipped(const char* name) {
    nlohmann::json json;
    epoch::ContentReport report;
    epoch::ContentReader::ReadFile(std::filesystem::path(EPOCH_SHIPPED_CONTENT_DIR) / "ui" / name, name, json,
                                   report);
    return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    static const nlohmann::json layout = Shipped("layout.json");
    static const nlohmann::json panels = Shipped("panels.json");
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("epoch-fuzz-ui-" + std::to_string(::getpid()) + ".json");
    if (size == 0) return 0;
    const bool fuzzPanels = data[0] == 'P';
    // Through the file reader, as the game reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    nlohmann::json input;
    ContentReport report;
    if (!ContentReader::ReadFile(file, "fuzz.json", input, report)) return 0;
    Engine engine;
    engine.GetLog().SetSink(&sink);
    BuildInterfaceTemplates(engine, fuzzPanels ? layout : input, fuzzPanels ? input : panels, report);
    return 0;
}
