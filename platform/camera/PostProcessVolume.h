#pragma once

#include <cstdint>

#include "platform/camera/Vignette.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"

namespace epoch {

// Screen-wide post-processing settings (for now the vignette) that apply while the
// volume is enabled on an active object. With several, the front-end applies the
// RenderWorld's ActiveVolume(): the highest priority, the one enabled last on a tie.
class PostProcessVolume : public Component {
public:
    EPOCH_COMPONENT(PostProcessVolume)

    PostProcessVolume() = default;
    PostProcessVolume(const PostProcessVolume&) = default;

    Vignette vignette;
    int priority = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    ListSlot listSlot;
    std::uint64_t enableOrder = 0;
};

}  // namespace epoch
