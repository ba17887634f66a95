#include <memory>

#include "app/SessionDriver.h"
#include "platform/scene/Engine.h"
#include "player/ContactTrace.h"

namespace epoch {

namespace {

// --trace contacts: one line per projectile contact and per routed player contact.
class ContactTraceDriver final : public SessionDriver {
public:
    void Begin(Engine& engine) override { engine.Services().Add(std::make_unique<ContactTrace>()); }
};

}  // namespace

std::unique_ptr<SessionDriver> MakeContactTraceDriver(const RunOptions&) {
    return std::make_unique<ContactTraceDriver>();
}

}  // namespace epoch
