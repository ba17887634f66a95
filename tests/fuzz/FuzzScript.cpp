// Both script readers: the input-script text (ScriptedInputSource) and the
// --script session file (read when the session begins, on a fresh engine).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/scene/Engine.h"
#include "tests/fuzz/InMemoryFileSystemOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace epoch;
    static fuzz::QuietSink sink;
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("epoch-fuzz-script-" + std::to_string(::getpid()) + ".json");
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        Log log;
        log.SetSink(&sink);
        auto script = ScriptedInputSource::FromJson(text, log, "fuzz");
        std::vector<PointerEvent> events;
        script->Poll(1e9, events);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    Engine engine;
    engine.GetLog().SetSink(&sink);
    RunOptions options;
    options.scriptFile = file.string();
    auto driver = MakeScriptDriver(options);
    // Its problems go to stderr as one line; keep the fuzzer's output readable.
    std::FILE* saved = stderr;
    static std::FILE* quiet = std::fopen("/dev/null", "w");
    stderr = quiet;
    driver->Begin(engine);
    driver->End(engine);
    stderr = saved;
    return 0;
}
