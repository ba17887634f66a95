#pragma once

#include <cstdint>

#include "platform/render/ScreenBurst.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// A screen particle burst on an interface element: each time the element is
// enabled, sprites spring out of its place on screen and are drawn into the
// attractor (an element of a screen canvas); disabling it stops the burst.
class ScreenBurstEmitter : public Component {
public:
    EPOCH_COMPONENT(ScreenBurstEmitter)

    // Authored: count, colour, duration, scatter and sprite size. The start, the
    // target and its space are set when the burst starts.
    ScreenBurst burst;

    void SetAttractor(ObjectHandle target) { attractor = target; }
    const ObjectHandle& Attractor() const { return attractor; }
    // The burst in flight (0 when none was started or it was stopped).
    std::uint32_t BurstId() const { return burstId; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ObjectHandle attractor;
    std::uint32_t burstId = 0;
};

}  // namespace epoch
