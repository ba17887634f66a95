#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/tween/Easing.h"

namespace epoch {

// How long the main camera takes to move from one virtual camera to the next, and
// along which curve: a default for every change and authored overrides for pairs
// of cameras, named by their objects' names. An empty name matches any camera.
class CameraBlendTable {
public:
    struct Blend {
        // 0 or less: a cut.
        float seconds = 1.0f;
        Ease ease = Ease::InOutSine;
    };

    const Blend& Default() const { return fallback; }
    void SetDefault(const Blend& blend) { fallback = blend; }

    // Sets (or replaces) the blend used from `from` to `to`.
    void SetBlend(std::string from, std::string to, const Blend& blend);
    void Clear() { entries.clear(); }

    // The most specific match: the exact pair, then any camera to `to`, then `from`
    // to any camera, then the default.
    const Blend& Find(std::string_view from, std::string_view to) const;

private:
    struct Entry {
        std::string from;
        std::string to;
        Blend blend;
    };
    const Entry* Match(std::string_view from, std::string_view to) const;

    Blend fallback;
    std::vector<Entry> entries;
};

}  // namespace epoch
