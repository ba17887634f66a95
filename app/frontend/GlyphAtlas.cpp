/*
 * Bakes two font faces and two round shapes into one RGBA picture and answers which box and
 * texture coordinates a code point has. The constructor works in a fixed order: clear the picture,
 * draw the shapes into its bottom rows, pack both faces into a one-byte coverage picture for the
 * rows above, then copy that coverage into alpha. BakeFace fills a direct table for code points
 * below 128 and a sorted list for the rest. Contains and Find search these without changing them,
 * and use the regular face when bold has no glyphs.
 */
#include "app/frontend/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

// The font baker and its rectangle packer are compiled into this file only, with
// internal linkage, so they cannot clash with the copy that measures text in the
// engine. They live under the system include path, which keeps their warnings out.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace epoch {

namespace {

// Rows at the bottom of the atlas kept for the round dot and the corner disc, with
// a gap above the disc so that its small mipmap levels stay clear of glyphs.
constexpr int kShapeRows = 2 * GlyphAtlas::kDiscRadius + 16;
constexpr int kDotSize = 64;
// Room around each glyph, so that the smaller mipmap levels do not bleed.
constexpr int kPadding = 4;

constexpr char32_t kSparseCodePoints[] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022,
    0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2713,
};

struct Range {
    char32_t first;
    int count;
};
constexpr Range kRanges[] = {{0x20, 0x7F - 0x20}, {0xA0, 0x180 - 0xA0}};

}  // namespace

GlyphAtlas::GlyphAtlas(Log& log, const std::vector<unsigned char>& regularData,
                       const std::vector<unsigned char>& boldData)
    : pixels(static_cast<std::size_t>(kWidth) * kHeight * 4, 0) {
    // White and clear everywhere, so that filtering next to a shape's square (and
    // its box-filtered mipmaps) never pulls in a dark colour.
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    // Done before the font is looked at, so the dot and the disc exist even when the constructor
    // returns early without glyphs.
    BakeShapes();
    if (regularData.empty()) {
        log.Error("GlyphAtlas: no font data; text is not drawn");
        return;
    }
    // 1024 - 144 leaves 880 rows for glyphs. The packer is told of those rows alone, so it cannot
    // place a glyph over the shapes.
    const int glyphRows = kHeight - kShapeRows;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(kWidth) * glyphRows, 0);
    stbtt_pack_context pack{};
    if (!stbtt_PackBegin(&pack, coverage.data(), kWidth, glyphRows, kWidth, kPadding, nullptr)) {
        log.Error("GlyphAtlas: cannot start packing the font; text is not drawn");
        return;
    }
    // Both faces pack into the one coverage picture, regular first.
    const std::vector<unsigned char>* data[2] = {&regularData, &boldData};
    // The one pack context remembers the space already taken, so bold lands beside regular. Empty
    // bold bytes leave faces[1].baked false, which sends FaceOf back to the regular face.
    for (std::size_t f = 0; f < faces.size(); ++f)
        if (!data[f]->empty()) BakeFace(log, pack, *data[f], faces[f]);
    stbtt_PackEnd(&pack);

    // The coverage has the atlas's width and starts at its top row, so texel i of one is texel i
    // of the other. The loop ends with the glyph rows and leaves the shapes below untouched.
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        std::uint8_t* texel = &pixels[i * 4];
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = coverage[i];
    }
    baked = faces[0].baked;
}

void GlyphAtlas::BakeFace(Log& log, stbtt_pack_context& pack, const std::vector<unsigned char>& fontData,
                          Face& face) {
    stbtt_fontinfo info{};
    const int offset = stbtt_GetFontOffsetForIndex(fontData.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, fontData.data(), offset)) {
        log.Error("GlyphAtlas: the font data cannot be read; its text is not drawn");
        return;
    }
    std::vector<int> sparse(std::begin(kSparseCodePoints), std::end(kSparseCodePoints));
    constexpr int kRangeCount = static_cast<int>(std::size(kRanges));
    std::vector<std::vector<stbtt_packedchar>> packed(kRangeCount + 1);
    // The ranges hold raw pointers into packed and sparse, so once a pointer is taken its vector
    // must keep its size until the packing call returns.
    std::vector<stbtt_pack_range> ranges(kRangeCount + 1);
    for (int r = 0; r < kRangeCount; ++r) {
        packed[static_cast<std::size_t>(r)].resize(static_cast<std::size_t>(kRanges[r].count));
        stbtt_pack_range& range = ranges[static_cast<std::size_t>(r)];
        // STBTT_POINT_SIZE makes the size count pixels per em. A plain number would mean the
        // height from ascender to descender, and toGlyph's division by the em would no longer fit.
        range.font_size = STBTT_POINT_SIZE(static_cast<float>(kEmPixels));
        range.first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
        range.num_chars = kRanges[r].count;
        range.chardata_for_range = packed[static_cast<std::size_t>(r)].data();
    }
    packed.back().resize(sparse.size());
    stbtt_pack_range& sparseRange = ranges.back();
    sparseRange.font_size = STBTT_POINT_SIZE(static_cast<float>(kEmPixels));
    sparseRange.array_of_unicode_codepoints = sparse.data();
    sparseRange.num_chars = static_cast<int>(sparse.size());
    sparseRange.chardata_for_range = packed.back().data();
    const bool fitted = stbtt_PackFontRanges(&pack, fontData.data(), 0, ranges.data(), kRangeCount + 1) != 0;
    if (!fitted) log.Error("GlyphAtlas: the font does not fit the atlas; some glyphs are missing");

    const float em = static_cast<float>(kEmPixels);
    // Packed offsets are pixels from the pen with y down, hence the sign change: a yoff of -36
    // becomes a top of 36 / 48 = 0.75 em. Texture coordinates divide by the full atlas height, not
    // by the glyph rows, because the coverage is the top part of the atlas.
    auto toGlyph = [&](const stbtt_packedchar& c) {
        Glyph g;
        g.left = c.xoff / em;
        g.right = c.xoff2 / em;
        g.top = -c.yoff / em;
        g.bottom = -c.yoff2 / em;
        g.uvTopLeft = {static_cast<float>(c.x0) / kWidth, static_cast<float>(c.y0) / kHeight};
        g.uvBottomRight = {static_cast<float>(c.x1) / kWidth, static_cast<float>(c.y1) / kHeight};
        return g;
    };
    int kept = 0;
    auto keep = [&](char32_t codePoint, const stbtt_packedchar& c) {
        // A code point the font lacks packs as its placeholder glyph; draw '?' instead.
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint)) == 0) return;
        ++kept;
        if (codePoint < face.ascii.size()) {
            face.ascii[codePoint] = toGlyph(c);
            face.asciiBaked[codePoint] = true;
        } else {
            face.others.push_back({codePoint, toGlyph(c)});
        }
    };
    for (int r = 0; r < kRangeCount; ++r)
        for (int i = 0; i < kRanges[r].count; ++i)
            keep(kRanges[r].first + static_cast<char32_t>(i),
                 packed[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)]);
    for (std::size_t i = 0; i < sparse.size(); ++i) keep(static_cast<char32_t>(sparse[i]), packed.back()[i]);
    // Contains and Find use a binary search, which needs this order.
    std::sort(face.others.begin(), face.others.end(),
              [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
    glyphCount += kept;
    face.baked = kept > 0;
}

void GlyphAtlas::BakeShapes() {
    // 880 + (144 - 64) / 2 = 920, so the dot fills rows 920 to 983 and, with dotX, columns 4 to
    // 67, clear of the disc that begins at column 128.
    const int top = kHeight - kShapeRows + (kShapeRows - kDotSize) / 2;
    auto set = [&](int x, int y, std::uint8_t alpha) {
        std::uint8_t* texel =
            &pixels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = alpha;
    };
    const int dotX = 4;
    // 31 for the 64-texel square: alpha is full up to 29 texels from the centre and zero from 31.
    // The outermost texel centres lie at least 31.5 away, so the square's border stays clear.
    const float radius = kDotSize * 0.5f - 1.0f;
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kDotSize * 0.5f;
            const float dy = static_cast<float>(y) + 0.5f - kDotSize * 0.5f;
            // A solid disc with a soft rim two texels wide.
            const float alpha = std::clamp((radius - std::sqrt(dx * dx + dy * dy)) * 0.5f, 0.0f, 1.0f);
            set(dotX + x, top + y, static_cast<std::uint8_t>(std::lround(alpha * 255.0f)));
        }
    RedrawDisc(0, pixels.data(), kWidth, kHeight);
    dotTopLeft = {static_cast<float>(dotX) / kWidth, static_cast<float>(top) / kHeight};
    dotBottomRight = {static_cast<float>(dotX + kDotSize) / kWidth,
                      static_cast<float>(top + kDotSize) / kHeight};
}

void GlyphAtlas::RedrawDisc(int level, std::uint8_t* levelPixels, int width, int height) {
    // Size and position halve with each level: at level 3 the square is 16 texels wide at column
    // 16, row 112. By level 8 the size has shifted down to 0, and the check below leaves that
    // level alone.
    const int size = (2 * kDiscRadius) >> level;
    const int left = kDiscLeft >> level;
    const int top = kDiscTop >> level;
    if (size < 1 || left + size > width || top + size > height) return;
    // Centred on a texel corner, so that its four quarters are alike.
    const float radius = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - radius;
            const float dy = static_cast<float>(y) + 0.5f - radius;
            // Coverage is full half a texel inside the circle, one half on it and zero half a
            // texel outside, whatever the level.
            const float alpha = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            std::uint8_t* texel =
                &levelPixels[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(left + x)) *
                             4];
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
}

bool GlyphAtlas::Contains(char32_t codePoint, FontWeight weight) const {
    const Face& face = FaceOf(weight);
    if (codePoint < face.ascii.size()) return face.asciiBaked[codePoint];
    auto found = std::lower_bound(face.others.begin(), face.others.end(), codePoint,
                                  [](const Entry& e, char32_t c) { return e.codePoint < c; });
    return found != face.others.end() && found->codePoint == codePoint;
}

// Returns a reference into the atlas. The '?' comes from the same face as the request, and the
// empty box covers a face that has no '?' either.
const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t codePoint, FontWeight weight) const {
    const Face& face = FaceOf(weight);
    if (codePoint < face.ascii.size()) {
        if (face.asciiBaked[codePoint]) return face.ascii[codePoint];
    } else {
        auto found = std::lower_bound(face.others.begin(), face.others.end(), codePoint,
                                      [](const Entry& e, char32_t c) { return e.codePoint < c; });
        if (found != face.others.end() && found->codePoint == codePoint) return found->glyph;
    }
    return face.asciiBaked['?'] ? face.ascii['?'] : empty;
}

}  // namespace epoch
