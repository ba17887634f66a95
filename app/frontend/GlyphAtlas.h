#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/Log.h"
#include "platform/math/Vec2.h"
#include "platform/ui/FontWeight.h"

struct stbtt_pack_context;

namespace epoch {

// The interface font in both its weights baked into one RGBA picture, plus the
// round dot that particles and screen bursts are drawn with and the disc that
// rounded corners are cut with, so that text, sprites and the interface's shapes
// draw from one texture (one batch). Colour channels are white everywhere and
// alpha is the coverage, so filtering never darkens glyph edges.
//
// Glyphs are baked from the same font bytes that the engine measures text with
// (FontMetrics::FontData of each face of the FontFamily), at kEmPixels to the em.
// Their boxes are given in em units from the pen on the baseline (y up), so a
// caller scales them by the font size and advances the pen with the engine's own
// metrics. Baked: ASCII, Latin-1,
// Latin Extended-A (Turkish and the other European letters), typographic quotes,
// dashes, the ellipsis, the euro sign, arrows, stars and the check mark. Any other
// code point draws as '?'. Without a bold face of its own, bold draws regular.
class GlyphAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 1024;
    static constexpr int kEmPixels = 48;
    // The corner disc: solid white, kDiscRadius texels in radius, its rim a ramp
    // of one texel (half covered on the circle). A rounded rectangle's corner
    // quads each sample a quarter of it, and its mipmap levels keep that rim about
    // a pixel wide at every corner size. Its square is aligned to its own size in
    // the bottom rows, so the box-filtered levels never mix it with a glyph.
    static constexpr int kDiscRadius = 64;
    static constexpr int kDiscLeft = 2 * kDiscRadius;
    static constexpr int kDiscTop = kHeight - 2 * kDiscRadius;
    static constexpr Vec2 kDiscUvTopLeft{static_cast<float>(kDiscLeft) / kWidth,
                                         static_cast<float>(kDiscTop) / kHeight};
    static constexpr Vec2 kDiscUvCenter{static_cast<float>(kDiscLeft + kDiscRadius) / kWidth,
                                        static_cast<float>(kDiscTop + kDiscRadius) / kHeight};

    struct Glyph {
        // Em units, relative to the pen on the baseline, y up.
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
        // Texture coordinates of the glyph's top-left and bottom-right corners.
        Vec2 uvTopLeft;
        Vec2 uvBottomRight;
        bool Empty() const { return right <= left || top <= bottom; }
    };

    // Redraws the corner disc into mipmap level `level` (width x height texels,
    // RGBA) at that level's size. Box-filtered levels would widen its one-texel
    // rim; redrawn, a corner's rim stays one texel of whichever level it is drawn
    // from, about a pixel on the screen.
    static void RedrawDisc(int level, std::uint8_t* levelPixels, int width, int height);

    // Bakes the faces (empty regular bytes give an atlas without glyphs; empty bold
    // bytes, bold drawn with the regular glyphs); problems are logged once.
    GlyphAtlas(Log& log, const std::vector<unsigned char>& regularData,
               const std::vector<unsigned char>& boldData = {});

    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    int GlyphCount() const { return glyphCount; }
    bool HasGlyphs() const { return baked; }

    // The glyph of a code point ('?' for one that was not baked, an empty box when nothing was).
    const Glyph& Find(char32_t codePoint, FontWeight weight = FontWeight::Regular) const;
    // Whether the code point has its own glyph in the atlas.
    bool Contains(char32_t codePoint, FontWeight weight = FontWeight::Regular) const;
    // Whether bold has glyphs of its own.
    bool HasBold() const { return faces[1].baked; }
    // The round dot's corners (top left, bottom right).
    Vec2 DotUvTopLeft() const { return dotTopLeft; }
    Vec2 DotUvBottomRight() const { return dotBottomRight; }

private:
    struct Entry {
        char32_t codePoint;
        Glyph glyph;
    };

    struct Face {
        std::array<Glyph, 128> ascii{};
        std::array<bool, 128> asciiBaked{};
        // Sorted by code point, for a binary search that allocates nothing.
        std::vector<Entry> others;
        bool baked = false;
    };

    void BakeShapes();
    void BakeFace(Log& log, stbtt_pack_context& pack, const std::vector<unsigned char>& fontData, Face& face);
    const Face& FaceOf(FontWeight weight) const {
        return weight == FontWeight::Bold && faces[1].baked ? faces[1] : faces[0];
    }

    std::vector<std::uint8_t> pixels;
    std::array<Face, 2> faces;
    int glyphCount = 0;
    Glyph empty;
    bool baked = false;
    Vec2 dotTopLeft;
    Vec2 dotBottomRight;
};

}  // namespace epoch
