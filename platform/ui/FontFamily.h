#pragma once

#include <memory>
#include <string>

#include "platform/base/Log.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/FontWeight.h"

namespace epoch {

class Engine;

// The interface's font family: one face per weight, each measured by its own
// FontMetrics. One per engine (a service); the front-end bakes both faces into its
// glyph atlas from the same bytes, so what is measured is what is drawn.
//
// A bold face that cannot be loaded is logged (by its FontMetrics) and the regular
// face stands in for it, so bold labels are measured and drawn alike, only thinner.
class FontFamily {
public:
    static constexpr const char* DefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit FontFamily(Log& log, std::string regularPath = FontMetrics::DefaultFontPath,
                        std::string boldPath = DefaultBoldFontPath);

    // The engine's family, loaded from the default paths on first use. Install a
    // FontFamily with other paths in the services before that to change it.
    static FontFamily& Of(Engine& engine);

    // The face of a weight (the regular one for bold when bold did not load).
    const FontMetrics& Get(FontWeight weight) const {
        return weight == FontWeight::Bold && boldLoaded ? *bold : *regular;
    }
    const FontMetrics& Regular() const { return *regular; }
    const FontMetrics& Bold() const { return Get(FontWeight::Bold); }
    // Whether the bold face is a face of its own.
    bool HasBold() const { return boldLoaded; }

private:
    std::unique_ptr<FontMetrics> regular;
    std::unique_ptr<FontMetrics> bold;
    bool boldLoaded = false;
};

}  // namespace epoch
