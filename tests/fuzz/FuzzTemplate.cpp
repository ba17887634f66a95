// A template file as the content library reads it: each input is the only file
// in a templates/ folder, read and built on a fresh engine with the game's components.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentLibrary.h"
#include "content/TemplateLoader.h"
#include "content/templates/CoreTemplates.h"
#include "platform/scene/Engine.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    static const std::filesystem::path root = [] {
        const auto made =
            std::filesystem::temp_directory_path() / ("epoch-fuzz-template-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made / "templates");
        return made;
    }();
    std::ofstream(root / "templates" / "Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Engine engine;
    engine.GetLog().SetSink(&sink);
    ContentLibrary& library = ContentLibrary::Of(engine);
    RegisterCoreTemplates(library);
    ContentReport report;
    TemplateLoader(library, engine.GetWorld(), root).LoadAll(report);
    return 0;
}
