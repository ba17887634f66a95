// A level layout file as the content library reads it (validate and play):
// the shipped content is loaded once, then each input is read as levels/fuzz.json.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

namespace {

struct Loaded {
    std::filesystem::path root;
    epoch::fuzz::QuietSink sink;
    std::unique_ptr<epoch::Engine> engine;
};

Loaded& Content() {
    static Loaded loaded = [] {
        Loaded made;
        made.root =
            std::filesystem::temp_directory_path() / ("epoch-fuzz-level-" + std::to_string(::getpid()));
        std::filesystem::remove_all(made.root);
        std::filesystem::copy(EPOCH_SHIPPED_CONTENT_DIR, made.root, std::filesystem::copy_options::recursive);
        return made;
    }();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    Loaded& content = Content();
    // A fresh engine now and then keeps the templates of earlier inputs from piling up.
    static int uses = 0;
    if (!content.engine || ++uses % 512 == 0) {
        content.engine = std::make_unique<Engine>();
        content.engine->GetLog().SetSink(&content.sink);
        ContentLibrary& library = ContentLibrary::Of(*content.engine);
        RegisterCoreTemplates(library);
        ContentReport ignored;
        library.Load(content.root, ignored);
    }
    std::ofstream(content.root / "levels" / "fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ContentReport report;
    const ObjectHandle layout = ContentLibrary::Of(*content.engine).LoadLevel("fuzz", report);
    if (SceneObject* made = layout.Get()) {
        content.engine->GetWorld().Destroy(made);
        content.engine->GetWorld().RunEndOfFrame();
    }
    return 0;
}
