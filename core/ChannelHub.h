#pragma once

#include <memory>

#include "platform/scene/Engine.h"

namespace epoch {

// The game's event channels live once per engine, not in process-wide statics, so
// that two engines never hear each other. Like static channels they outlive scene
// loads. A channel group is any default-constructible struct of signals; it is
// made on first use.
template <class Group>
Group& ChannelsOf(Engine& engine) {
    if (Group* group = engine.Services().Get<Group>()) return *group;
    return engine.Services().Add(std::make_unique<Group>());
}

}  // namespace epoch
