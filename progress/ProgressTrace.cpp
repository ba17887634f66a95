/*
 * Looks the trace up in the engine's services on each call, without caching.
 */
#include "progress/ProgressTrace.h"

#include "platform/scene/Engine.h"

namespace epoch {

ProgressTrace* ProgressTrace::Of(Engine& engine) {
    return engine.Services().Get<ProgressTrace>();
}

}  // namespace epoch
