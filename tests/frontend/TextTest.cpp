// The glyph atlas and the text layout that draws from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/frontend/GlyphAtlas.h"
#include "app/frontend/QuadBatch.h"
#include "app/frontend/TextMesher.h"
#include "platform/base/Log.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/FontMetrics.h"

namespace epoch {
namespace {

class TextTest : public ::testing::Test {
protected:
    TextTest()
        : family(log),
          font(family.Regular()),
          atlas(log, font.FontData(), family.Bold().FontData()),
          mesher(family, atlas) {}

    std::uint8_t AlphaAt(Vec2 uv) const { return AlphaAt(atlas, uv); }
    // Reads the alpha of the texel that contains `uv`: scaling and truncating give the column and
    // row, and alpha is the last of a texel's four bytes. Both coordinates must stay below 1,
    // since exactly 1 would land in the next row or past the last one.
    static std::uint8_t AlphaAt(const GlyphAtlas& of, Vec2 uv) {
        const auto x = static_cast<std::size_t>(uv.x * GlyphAtlas::kWidth);
        const auto y = static_cast<std::size_t>(uv.y * GlyphAtlas::kHeight);
        return of.Pixels()[(y * GlyphAtlas::kWidth + x) * 4 + 3];
    }

    // Starts inside out, so the first vertex sets all four sides. With no vertices it stays that
    // way, left greater than right.
    struct Bounds {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    };
    // Each quad owns four vertices in a row, so firstQuad 1 with quads 1 reads vertices 4 to 7.
    // SIZE_MAX means "to the end" and is tested before the sum, because 1 + SIZE_MAX would wrap to
    // 0 and select nothing.
    static Bounds BoundsOf(const QuadBatch& batch, std::size_t firstQuad = 0, std::size_t quads = SIZE_MAX) {
        Bounds b;
        const auto& v = batch.Vertices();
        const std::size_t end = std::min(v.size(), quads == SIZE_MAX ? v.size() : (firstQuad + quads) * 4);
        for (std::size_t i = firstQuad * 4; i < end; ++i) {
            b.left = std::min(b.left, v[i].x);
            b.right = std::max(b.right, v[i].x);
            b.bottom = std::min(b.bottom, v[i].y);
            b.top = std::max(b.top, v[i].y);
        }
        return b;
    }

    // Members are built in this order, and each needs the ones above it: the family takes the log,
    // `font` refers into the family, the atlas takes both faces' data, and the mesher takes family
    // and atlas. Moving one up would hand its user something not yet constructed.
    Log log;
    FontFamily family;
    const FontMetrics& font;
    GlyphAtlas atlas;
    TextMesher mesher;
};

TEST_F(TextTest, AtlasBakesTheGameAlphabetAndItsShapes) {
    ASSERT_TRUE(font.IsLoaded()) << "the interface font is missing";
    ASSERT_TRUE(atlas.HasGlyphs());
    for (char32_t c :
         {U'0', U'9', U'A', U'z', U'+', U'\u0130' /* İ */, U'\u015F' /* ş */, U'\u20AC', U'\u2605'})
        EXPECT_TRUE(atlas.Contains(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    // A letter has ink; a space has a glyph but no box.
    const GlyphAtlas::Glyph& a = atlas.Find(U'A');
    EXPECT_FALSE(a.Empty());
    // Glyph boxes are in fractions of the font size, measured up from the baseline, so an A stands
    // on 0.
    EXPECT_GT(a.top, 0.5f);
    EXPECT_NEAR(a.bottom, 0.0f, 0.05f);
    EXPECT_TRUE(atlas.Find(U' ').Empty());
    EXPECT_EQ(AlphaAt((atlas.DotUvTopLeft() + atlas.DotUvBottomRight()) * 0.5f), 255);
    EXPECT_EQ(AlphaAt(atlas.DotUvTopLeft()), 0) << "the dot is round, not a square";
}

TEST_F(TextTest, CornerDiscIsSolidInsideWithARimOfOneTexelAtEveryLevel) {
    // The middle is the solid texel flat quads sample; the square's corner is clear.
    EXPECT_EQ(AlphaAt(GlyphAtlas::kDiscUvCenter), 255);
    EXPECT_EQ(AlphaAt(QuadBatch::kSolidUv), 255);
    EXPECT_EQ(AlphaAt(GlyphAtlas::kDiscUvTopLeft), 0) << "the disc is round, not a square";
    // Every mipmap level redrawn at its own size: partly covered texels only
    // within half a texel of the circle (the rim one texel wide, as box-filtered
    // levels would not keep it), solid inside, and the circle touching the
    // square's sides, where the corner quads meet the edges.
    std::vector<std::uint8_t> level(atlas.Pixels().size(), 0);
    // The buffer is sized for level 0 and reused for the smaller levels without being cleared.
    // Only the disc's own square is read back after each redraw.
    for (int mip = 0; mip <= 5; ++mip) {
        const int width = GlyphAtlas::kWidth >> mip;
        const int height = GlyphAtlas::kHeight >> mip;
        GlyphAtlas::RedrawDisc(mip, level.data(), width, height);
        const int size = (2 * GlyphAtlas::kDiscRadius) >> mip;
        const int left = GlyphAtlas::kDiscLeft >> mip;
        const int top = GlyphAtlas::kDiscTop >> mip;
        const float radius = static_cast<float>(size) * 0.5f;
        // Takes x and y from the corner of the disc's square. The row stride is this level's
        // width, not the full atlas width.
        auto alpha = [&](int x, int y) {
            return level[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(left + x)) *
                             4 +
                         3];
        };
        // Counted rather than expected texel by texel, so a bad level gives one failure and not
        // hundreds.
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distance from the texel's centre, hence the 0.5, to the centre of the circle.
                const float d =
                    std::hypot(static_cast<float>(x) + 0.5f - radius, static_cast<float>(y) + 0.5f - radius);
                const std::uint8_t a = alpha(x, y);
                // The extra 0.01 absorbs rounding. With a radius of 4, texel (0, 0) is 4.95 away,
                // beyond 4.51, and must be clear; texel (0, 4) is 3.54 away, between 3.49 and
                // 4.51, so it is rim and may have any value.
                const bool ok = d < radius - 0.51f ? a == 255 : d > radius + 0.51f ? a == 0 : true;
                wrong += ok ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0) << "level " << mip;
        // This texel is on the rim, where the loop accepts any value, so its coverage needs a
        // check of its own.
        EXPECT_GE(alpha(0, size / 2), 128) << "level " << mip << ": the circle reaches the square's side";
    }
}

TEST_F(TextTest, BoldHasGlyphsOfItsOwnLaidOutWithItsOwnAdvances) {
    // Without a bold face the atlas answers with regular glyphs, and the comparisons below would
    // mean nothing.
    ASSERT_TRUE(family.HasBold());
    ASSERT_TRUE(atlas.HasBold());
    {
        // Both faces fit the one picture.
        CapturingLogSink sink;
        // A separate log, so that the count covers this one atlas. The sink is declared first
        // because the log must not outlive it.
        Log checked;
        checked.SetSink(&sink);
        const GlyphAtlas both(checked, font.FontData(), family.Bold().FontData());
        EXPECT_EQ(sink.CountErrors(), 0u);
        EXPECT_GT(both.GlyphCount(), 600);
    }
    for (char32_t c : {U'0', U'A', U'\u0130', U'\u2605'})
        EXPECT_TRUE(atlas.Contains(c, FontWeight::Bold)) << "U+" << std::hex << static_cast<unsigned>(c);
    // Every regular and bold glyph has a place of its own in the picture.
    const GlyphAtlas::Glyph& regular = atlas.Find(U'M');
    const GlyphAtlas::Glyph& bold = atlas.Find(U'M', FontWeight::Bold);
    EXPECT_NE(regular.uvTopLeft, bold.uvTopLeft);
    EXPECT_GT(bold.right - bold.left, regular.right - regular.left) << "the bold M is wider";

    QuadBatch thin;
    QuadBatch thick;
    const float size = 40;
    // An empty box at the origin with a left alignment starts the pen at x = 0, so quad positions
    // can be compared directly with advances.
    mesher.Add(thin, "MM", size, {0, 0, 0, 0}, {0, 0.5f}, Color::White(), {});
    mesher.Add(thick, "MM", size, {0, 0, 0, 0}, {0, 0.5f}, Color::White(), {}, FontWeight::Bold);
    ASSERT_EQ(thick.QuadCount(), 2u);
    // The second M starts one bold advance after the first.
    const Bounds second = BoundsOf(thick, 1, 1);
    // The ink starts at the pen plus the glyph's own left offset, which is a fraction of the size.
    // Using the regular advance here would put the second M too far left.
    EXPECT_NEAR(second.left, family.Bold().Advance(U'M', size) + bold.left * size, 1e-3f);
    EXPECT_GT(BoundsOf(thick).right, BoundsOf(thin).right);
}

TEST_F(TextTest, AnAtlasWithoutBoldDrawsBoldWithTheRegularGlyphs) {
    const GlyphAtlas regularOnly(log, font.FontData());
    EXPECT_FALSE(regularOnly.HasBold());
    EXPECT_EQ(regularOnly.Find(U'M', FontWeight::Bold).uvTopLeft, regularOnly.Find(U'M').uvTopLeft);
    // Contains follows the same fallback as Find, so it is true for bold although no bold face was
    // given.
    EXPECT_TRUE(regularOnly.Contains(U'M', FontWeight::Bold));
}

TEST_F(TextTest, CodePointsThatWereNotBakedDrawAsQuestionMarks) {
    const GlyphAtlas::Glyph& question = atlas.Find(U'?');
    const GlyphAtlas::Glyph& han = atlas.Find(U'\u4E00');
    // Find still returns something to draw for a missing character, so only Contains tells that it
    // is missing.
    EXPECT_FALSE(atlas.Contains(U'\u4E00'));
    EXPECT_EQ(han.uvTopLeft, question.uvTopLeft);
    EXPECT_EQ(han.uvBottomRight, question.uvBottomRight);
}

TEST_F(TextTest, AtlasWithoutAFontStillHasItsDotAndSaysWhy) {
    CapturingLogSink sink;
    Log quiet;
    quiet.SetSink(&sink);
    const GlyphAtlas bare(quiet, {});
    EXPECT_FALSE(bare.HasGlyphs());
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_EQ(AlphaAt(bare, (bare.DotUvTopLeft() + bare.DotUvBottomRight()) * 0.5f), 255);
    EXPECT_TRUE(bare.Find(U'A').Empty());
    QuadBatch batch;
    // The metrics here come from a loaded font, so the text can be measured; no quads come out
    // because the atlas has only empty glyphs.
    TextMesher(font, bare).Add(batch, "Level 1", 40, {0, 0, 200, 50}, {0.5f, 0.5f}, Color::White(), {});
    EXPECT_TRUE(batch.Empty());
}

// `align` holds fractions of the free space: x runs from 0 at the left to 1 at the right, y from 0
// at the bottom to 1 at the top.
struct AlignCase {
    const char* name;
    Vec2 align;
};

class TextAlignmentTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignmentTest, LineSitsInTheBoxAsAligned) {
    const AlignCase c = GetParam();
    const UiRect box{100, 200, 400, 120};
    const float size = 40;
    QuadBatch batch;
    mesher.Add(batch, "Epoch 42", size, box, c.align, Color::White(), {});
    ASSERT_EQ(batch.QuadCount(), 7u) << "one quad per visible glyph, none for the space";

    const Bounds ink = BoundsOf(batch);
    const float width = font.MeasureWidth("Epoch 42", size);
    const float penStart = box.x + c.align.x * (box.width - width);
    // Ink starts within a side bearing of the pen and ends within one of the advance.
    EXPECT_NEAR(ink.left, penStart, size * 0.15f);
    EXPECT_NEAR(ink.right, penStart + width, size * 0.15f);
    // At y = 1 the block's top is the box's top, 320; at y = 0 it is one line height above the
    // box's bottom, 200. TextBox in ScreenLayoutTest.cpp places labels by the same rule.
    const float blockTop = box.y + c.align.y * box.height + (1 - c.align.y) * font.LineHeight(size);
    const float baseline = blockTop - font.Ascent(size);
    EXPECT_NEAR(ink.bottom, baseline + atlas.Find(U'p').bottom * size, 0.5f) << "the p's descender";
    EXPECT_LE(ink.top, blockTop);
    EXPECT_GT(ink.top, baseline + size * 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignmentTest,
                         ::testing::Values(AlignCase{"UpperLeft", {0, 1}},
                                           AlignCase{"MiddleCenter", {0.5f, 0.5f}},
                                           AlignCase{"LowerRight", {1, 0}}),
                         [](const ::testing::TestParamInfo<AlignCase>& param) {
                             // The name becomes part of the test's name, where GoogleTest allows
                             // no spaces or punctuation, so keep new cases to letters and digits,
                             // each name different.
                             return std::string(param.param.name);
                         });

TEST_F(TextTest, LinesStackDownwardsOneLineHeightApart) {
    QuadBatch batch;
    const float size = 30;
    mesher.Add(batch, "AB\nAB", size, {0, 0, 0, 0}, {0, 0.5f}, Color::White(), {});
    ASSERT_EQ(batch.QuadCount(), 4u);
    // The line break makes no quad, so quads 0 and 1 are the upper line and 2 and 3 the lower one.
    // Both hold the same letters, so their ink differs only by the line step.
    const Bounds first = BoundsOf(batch, 0, 2);
    const Bounds second = BoundsOf(batch, 2, 2);
    EXPECT_NEAR(first.bottom - second.bottom, font.LineHeight(size), 1e-3f);
    EXPECT_NEAR(first.left, second.left, 1e-4f);
    // The block of two lines is centred on the anchor.
    EXPECT_NEAR((first.top + second.bottom) * 0.5f, 0.0f, size * 0.3f);
}

TEST_F(TextTest, FramePlacesTheTextPlaneInTheWorld) {
    // A label reading along +Z, standing up along +Y, at (5, 0, 0).
    QuadBatch batch;
    // The frame gives the origin, the reading direction and the up direction. Neither direction
    // has an x part, so every vertex must keep the origin's x of 5, and the glyph's height shows
    // up in y.
    mesher.Add(batch, "1", 1, {}, {0.5f, 0.5f}, Color::White(), {{5, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    ASSERT_EQ(batch.QuadCount(), 1u);
    for (const QuadBatch::Vertex& v : batch.Vertices()) EXPECT_FLOAT_EQ(v.x, 5.0f);
    const Bounds b = BoundsOf(batch);
    EXPECT_GT(b.top - b.bottom, 0.3f);
}

}  // namespace
}  // namespace epoch
