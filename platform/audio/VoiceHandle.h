#pragma once

#include <cstdint>

namespace epoch {

// Names one voice of an AudioMixer. The generation changes every time the slot
// is released, so a handle kept after Release reads as invalid instead of
// steering whichever sound reuses the slot. A default handle is never valid.
struct VoiceHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

}  // namespace epoch
