#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "progress/ProgressTrace.h"

namespace epoch {

namespace {

// Writes each era-progress step as an information line with the game time:
// "progress 12.350: portal fill unit Portal Gate".
class LogProgressTrace final : public ProgressTrace {
public:
    explicit LogProgressTrace(Engine& tracedEngine) : engine(tracedEngine) {}
    void Write(std::string_view line) override {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "progress %.3f: ", engine.GetTime().GameTime());
        engine.GetLog().Info(std::string(stamp).append(line));
    }

private:
    Engine& engine;
};

class ProgressTraceDriver final : public SessionDriver {
public:
    void Begin(Engine& engine) override {
        engine.Services().Add<ProgressTrace>(std::make_unique<LogProgressTrace>(engine));
    }
};

}  // namespace

std::unique_ptr<SessionDriver> MakeProgressTraceDriver(const RunOptions&) {
    return std::make_unique<ProgressTraceDriver>();
}

}  // namespace epoch
