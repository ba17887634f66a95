#include <memory>

#include "app/SessionDriver.h"
#include "platform/scene/Engine.h"
#include "track/TargetTrace.h"

namespace epoch {

namespace {

// --trace targets: the targets print one line per hit, break, death and payment.
class TargetTraceDriver final : public SessionDriver {
public:
    void Begin(Engine& engine) override { engine.Services().Add(std::make_unique<TargetTrace>()); }
};

}  // namespace

std::unique_ptr<SessionDriver> MakeTargetTraceDriver(const RunOptions&) {
    return std::make_unique<TargetTraceDriver>();
}

}  // namespace epoch
