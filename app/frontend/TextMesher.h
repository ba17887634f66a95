#pragma once

#include <array>
#include <string_view>

#include "app/frontend/GlyphAtlas.h"
#include "app/frontend/QuadBatch.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiRect.h"

namespace epoch {

// Turns UTF-8 text into glyph quads from the atlas, laid out with the engine's
// font metrics of the label's weight (the same advances and kerning that measured
// the text), so a label sits where the layout expects it. Lines break at '\n';
// nothing wraps.
//
// Layout happens in a flat text plane (x right, y up) that a Frame places in the
// world or on the screen, so interface labels, world canvases and 3D labels share
// one path.
class TextMesher {
public:
    // Where the text plane lies: point (x, y) goes to origin + xAxis * x + yAxis * y.
    struct Frame {
        Vec3 origin;
        Vec3 xAxis{1, 0, 0};
        Vec3 yAxis{0, 1, 0};
        Vec3 At(float x, float y) const { return origin + xAxis * x + yAxis * y; }
    };

    TextMesher(const FontFamily& family, const GlyphAtlas& glyphAtlas)
        : fonts{&family.Regular(), &family.Bold()}, atlas(glyphAtlas) {}
    // One face for both weights.
    TextMesher(const FontMetrics& fontMetrics, const GlyphAtlas& glyphAtlas)
        : fonts{&fontMetrics, &fontMetrics}, atlas(glyphAtlas) {}

    // Lays out the text in `box` (text-plane units). `align` is the fraction of the
    // free space left of each line (0 left, 0.5 centred, 1 right) and the height at
    // which the block of lines sits (0 bottom, 0.5 middle, 1 top).
    void Add(QuadBatch& batch, std::string_view utf8, float fontSize, const UiRect& box, Vec2 align,
             const Color& color, const Frame& frame, FontWeight weight = FontWeight::Regular) const;

    const FontMetrics& Font(FontWeight weight = FontWeight::Regular) const {
        return *fonts[weight == FontWeight::Bold ? 1 : 0];
    }
    const GlyphAtlas& Atlas() const { return atlas; }

private:
    void AddLine(QuadBatch& batch, std::string_view line, float fontSize, float x, float baseline,
                 const Color& color, const Frame& frame, FontWeight weight) const;

    std::array<const FontMetrics*, 2> fonts;
    const GlyphAtlas& atlas;
};

}  // namespace epoch
