/*
 * Measures text with stb_truetype, from a font file read once in the constructor. Font units are
 * turned into ems by one stored scale, and the public methods multiply by the requested size at
 * the end. A null face means loading failed: the methods that would ask the font test it first and
 * use fixed values instead.
 */
#include "platform/ui/FontMetrics.h"

#include <algorithm>
#include <string>

#include "platform/base/RegularFile.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/Utf8Decoder.h"

// The font reader is compiled into this file only, with internal linkage, so
// that another part of the program may carry its own copy without a clash. It
// lives under the system include path, which keeps its warnings out of ours.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace epoch {

// Defined here so that the header needs no stb types.
struct FontMetrics::Face {
    stbtt_fontinfo info{};
};

FontMetrics::FontMetrics(Log& log, std::string fontPath) : path(std::move(fontPath)) {
    std::string bytes;
    std::string error;
    if (ReadRegularFile(path, kContentMaxBytes, bytes, error) == FileReadStatus::Ok)
        data.assign(bytes.begin(), bytes.end());
    // Kept local until the font is accepted, so a failed load leaves the face null and the
    // fallback metrics in place.
    auto loaded = std::make_unique<Face>();
    const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&loaded->info, data.data(), offset)) {
        log.Error("FontMetrics: cannot load the font '" + path + "'; text is measured with fixed metrics");
        data.clear();
        return;
    }
    // The font info points into the data bytes, so these must not change or move while the face is
    // in use.
    face = std::move(loaded);

    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
    // Scale for an em of 1 unit.
    emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    ascentEm = static_cast<float>(ascent) * emScale;
    descentEm = static_cast<float>(descent) * emScale;
    lineGapEm = static_cast<float>(lineGap) * emScale;
    for (std::size_t c = 0; c < asciiGlyphs.size(); ++c)
        asciiGlyphs[c] = stbtt_FindGlyphIndex(&face->info, static_cast<int>(c));
}

// Defined where Face is complete, as deleting it through the unique_ptr requires.
FontMetrics::~FontMetrics() = default;

const FontMetrics& FontMetrics::Of(Engine& engine, FontWeight weight) {
    return FontFamily::Of(engine).Get(weight);
}

// Reads the font info without a check, so callers must have made sure that a face is loaded.
int FontMetrics::GlyphIndex(char32_t codePoint) const {
    if (codePoint < asciiGlyphs.size()) return asciiGlyphs[codePoint];
    return stbtt_FindGlyphIndex(&face->info, static_cast<int>(codePoint));
}

float FontMetrics::AdvanceOfGlyph(int glyph) const {
    int advance = 0;
    int leftBearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &leftBearing);
    // With 2048 font units per em, an advance of 1024 becomes 0.5 em, or 20 units at size 40.
    return static_cast<float>(advance) * emScale;
}

float FontMetrics::Advance(char32_t codePoint, float size) const {
    if (!face) return FallbackAdvanceEm * size;
    return AdvanceOfGlyph(GlyphIndex(codePoint)) * size;
}

float FontMetrics::Kerning(char32_t left, char32_t right, float size) const {
    if (!face) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&face->info, GlyphIndex(left), GlyphIndex(right))) *
           emScale * size;
}

bool FontMetrics::HasGlyph(char32_t codePoint) const {
    // Index 0 is the font's missing-glyph entry.
    return face && GlyphIndex(codePoint) != 0;
}

// Sums in ems and scales once at the end. Without a font, "ab\nc" at size 40 is 2 x 0.55 x 40 = 44
// wide and 2 x 1.15 x 40 = 92 high.
Vec2 FontMetrics::Measure(std::string_view utf8, float size) const {
    if (utf8.empty()) return {};
    Utf8Decoder decoder(utf8);
    float widest = 0;
    float line = 0;  // in ems
    int lines = 1;
    int previousGlyph = -1;
    char32_t codePoint = 0;
    while (decoder.Next(codePoint)) {
        if (codePoint == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            // Stops kerning between the last glyph of one line and the first of the next.
            previousGlyph = -1;
            continue;
        }
        if (codePoint == U'\r') continue;
        if (!face) {
            line += FallbackAdvanceEm;
            continue;
        }
        const int glyph = GlyphIndex(codePoint);
        if (previousGlyph >= 0)
            line +=
                static_cast<float>(stbtt_GetGlyphKernAdvance(&face->info, previousGlyph, glyph)) * emScale;
        line += AdvanceOfGlyph(glyph);
        previousGlyph = glyph;
    }
    // The last line has no newline after it to record its width.
    widest = std::max(widest, line);
    return {widest * size, static_cast<float>(lines) * LineHeight(size)};
}

}  // namespace epoch
