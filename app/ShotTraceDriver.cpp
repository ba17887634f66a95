/*
 * Puts a ShotTrace into the engine's services at session start that formats each shot reported to
 * it as one information line in the engine's log; the driver keeps the default Frame and End, so
 * it neither stops nor fails a session.
 */
#include <cstdio>
#include <memory>

#include "app/SessionDriver.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "player/ShotTrace.h"

namespace epoch {

namespace {

// Prints one line per shot: "shot: frame F, weapon level L, head H, projectile P".
class LoggingShotTrace final : public ShotTrace {
public:
    explicit LoggingShotTrace(Log& traceLog) : log(traceLog) {}
    void Shot(long long frame, std::int32_t weaponLevel, float headValue,
              std::uint64_t projectileId) override {
        // The fixed text takes 47 characters and the widest numbers 63 (20, 11, 12 and 20), so 110
        // and the terminator fit.
        char line[128];
        std::snprintf(line, sizeof line, "shot: frame %lld, weapon level %d, head %g, projectile %llu", frame,
                      static_cast<int>(weaponLevel), static_cast<double>(headValue),
                      static_cast<unsigned long long>(projectileId));
        log.Info(line);
    }

private:
    Log& log;
};

class ShotTraceDriver final : public SessionDriver {
public:
    void Begin(Engine& engine) override {
        engine.Services().Add<ShotTrace>(std::make_unique<LoggingShotTrace>(engine.GetLog()));
    }
};

}  // namespace

std::unique_ptr<SessionDriver> MakeShotTraceDriver(const RunOptions&) {
    return std::make_unique<ShotTraceDriver>();
}

}  // namespace epoch
