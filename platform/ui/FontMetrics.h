#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/math/Vec2.h"
#include "platform/ui/FontWeight.h"

namespace epoch {

class Engine;

// Glyph measurements of one face of the interface font, so that labels know their
// preferred size before anything is drawn. The engine keeps one per weight in its
// FontFamily (a service): the front-end bakes its glyph atlas from FontData(), the
// same bytes that measure here, so what is measured is what is drawn.
//
// Sizes are em sizes in interface units: a font size of 40 maps the font's em
// square to 40 units. When the font cannot be loaded, one error is logged and
// fixed metrics stand in (every glyph FallbackAdvanceEm wide), so layout goes on.
class FontMetrics {
public:
    static constexpr const char* DefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float FallbackAdvanceEm = 0.55f;
    static constexpr float FallbackAscentEm = 0.9f;
    static constexpr float FallbackDescentEm = -0.25f;

    explicit FontMetrics(Log& log, std::string path = DefaultFontPath);
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    // The engine's face of a weight (its FontFamily's, loaded on first use).
    static const FontMetrics& Of(Engine& engine, FontWeight weight = FontWeight::Regular);

    bool IsLoaded() const { return face != nullptr; }
    const std::string& Path() const { return path; }
    // The font file's bytes (empty when it could not be loaded).
    const std::vector<unsigned char>& FontData() const { return data; }

    // Vertical metrics at an em size; the descent is negative (below the baseline).
    float Ascent(float size) const { return ascentEm * size; }
    float Descent(float size) const { return descentEm * size; }
    float LineGap(float size) const { return lineGapEm * size; }
    // Baseline to baseline: ascent − descent + line gap.
    float LineHeight(float size) const { return (ascentEm - descentEm + lineGapEm) * size; }

    // Horizontal advance of one code point (a missing glyph measures as the
    // font's placeholder glyph).
    float Advance(char32_t codePoint, float size) const;
    // Extra advance between a pair (negative: closer), 0 without kerning data.
    float Kerning(char32_t left, char32_t right, float size) const;
    bool HasGlyph(char32_t codePoint) const;

    // Width of the widest line of UTF-8 text (lines split at '\n'): the sum of
    // advances plus kerning. Height: the number of lines times the line height;
    // empty text measures 0 × 0.
    Vec2 Measure(std::string_view utf8, float size) const;
    float MeasureWidth(std::string_view utf8, float size) const { return Measure(utf8, size).x; }

private:
    struct Face;

    // In font units; ASCII is looked up once at load because labels are mostly digits.
    int GlyphIndex(char32_t codePoint) const;
    float AdvanceOfGlyph(int glyph) const;

    std::string path;
    std::vector<unsigned char> data;
    std::unique_ptr<Face> face;
    float ascentEm = FallbackAscentEm;
    float descentEm = FallbackDescentEm;
    float lineGapEm = 0;
    float emScale = 1;  // em per font unit
    std::array<int, 128> asciiGlyphs{};
};

}  // namespace epoch
