/*
 * Checks how text is measured from a font and how UTF-8 bytes turn into code points. The fixture
 * runs an engine on an empty scene with a capturing log sink, so a test can compare a Text label's
 * preferred size with what FontMetrics reports for the same string and size, and count the errors
 * logged on the way. Tests that need a face to be absent add their own FontFamily to the engine's
 * services before asking for metrics. The decoder is tested without an engine, from a table of
 * byte strings and the code points they must give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8Decoder.h"

namespace epoch {
namespace {

class FontMetricsTest : public ::testing::Test {
protected:
    // The sink goes in before the scene is loaded and before a test asks for a font, so errors
    // logged from then on are counted.
    FontMetricsTest() {
        engine.GetLog().SetSink(&sink);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }
    // Returns a pointer to a component owned by the engine's world, so it is valid only while the
    // engine lives. The object is named "Label", the name a later test looks for in a logged
    // message.
    Text* Label(const std::string& text, float size = 40) {
        auto* label = engine.GetWorld().CreateObject("Label")->AddComponent<Text>(text);
        label->SetFontSize(size);
        return label;
    }

    // Declared before the engine because members are destroyed in reverse order: the engine's log
    // holds a pointer to this sink, which must outlive it.
    CapturingLogSink sink;
    Engine engine;
};

TEST_F(FontMetricsTest, LoadsTheInterfaceFontAndScalesItsMetrics) {
    const FontMetrics& font = FontMetrics::Of(engine);
    ASSERT_TRUE(font.IsLoaded()) << "the font package should be installed";
    EXPECT_EQ(sink.CountErrors(), 0u);
    EXPECT_FALSE(font.FontData().empty());
    EXPECT_GT(font.Ascent(40), 0);
    EXPECT_LT(font.Descent(40), 0);
    // Descent is negative, below the baseline, so subtracting it adds its depth to the ascent.
    EXPECT_FLOAT_EQ(font.LineHeight(40), font.Ascent(40) - font.Descent(40) + font.LineGap(40));
    EXPECT_FLOAT_EQ(font.Advance(U'W', 80), 2 * font.Advance(U'W', 40));
    EXPECT_GT(font.Advance(U'W', 40), font.Advance(U'i', 40));  // proportional, not fixed metrics
    EXPECT_TRUE(font.HasGlyph(U'\u0130'));                      // İ
    EXPECT_FALSE(font.HasGlyph(U'\u4E2D'));                     // no CJK in this font
}

TEST_F(FontMetricsTest, PreferredWidthGrowsWithTheTextAndMatchesTheFont) {
    const FontMetrics& font = FontMetrics::Of(engine);
    EXPECT_LT(Label("Level 1")->PreferredWidth(), Label("Level 12")->PreferredWidth());
    EXPECT_DOUBLE_EQ(Label("Level 12")->PreferredWidth(), font.MeasureWidth("Level 12", 40));

    // UTF-8: "HİT" is three glyphs, measured with their pair kerning.
    const float expected = font.Advance(U'H', 40) + font.Kerning(U'H', U'\u0130', 40) +
                           font.Advance(U'\u0130', 40) + font.Kerning(U'\u0130', U'T', 40) +
                           font.Advance(U'T', 40);
    // The escape \xB0 ends at T because T is not a hex digit. The sum above may round differently
    // from the label's own, hence the tolerance.
    EXPECT_NEAR(Label("H\xC4\xB0T")->PreferredWidth(), expected, 1e-3f);
    EXPECT_NEAR(Label("H\xC4\xB0T", 80)->PreferredWidth(), 2 * expected, 1e-3f);
}

TEST_F(FontMetricsTest, PreferredHeightCountsLinesAndTheWidestLineWins) {
    const FontMetrics& font = FontMetrics::Of(engine);
    Text* label = Label("Level 12\n2000");
    EXPECT_NEAR(label->PreferredHeight(), 2 * font.LineHeight(40), 1e-3f);
    EXPECT_NEAR(label->PreferredWidth(), font.MeasureWidth("Level 12", 40), 1e-3f);
    EXPECT_NEAR(Label("2000")->PreferredHeight(), font.LineHeight(40), 1e-3f);
    // Empty text counts as no lines, not as one empty line, so its height is 0 while "2000" above
    // is one full line high.
    EXPECT_EQ(Label("")->PreferredWidth(), 0);
    EXPECT_EQ(Label("")->PreferredHeight(), 0);
}

TEST_F(FontMetricsTest, KerningPullsPairsTogether) {
    const FontMetrics& font = FontMetrics::Of(engine);
    EXPECT_LT(font.Kerning(U'A', U'V', 40), 0);
    // Ties the kerning value to the measurement: a MeasureWidth that merely added up advances
    // would give equal widths here.
    EXPECT_LT(font.MeasureWidth("AV", 40), font.Advance(U'A', 40) + font.Advance(U'V', 40));
}

TEST_F(FontMetricsTest, AMissingFontIsLoggedOnceAndFixedMetricsStandIn) {
    // Must come before the first FontMetrics::Of, so that the lookup finds this family with its
    // two unreadable paths.
    engine.Services().Add(
        std::make_unique<FontFamily>(engine.GetLog(), "/nonexistent/Font.ttf", "/nonexistent/Font-Bold.ttf"));
    const FontMetrics& font = FontMetrics::Of(engine);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_TRUE(font.FontData().empty());
    Text* label = Label("H\xC4\xB0T", 40);
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 3 * FontMetrics::FallbackAdvanceEm * 40);
    EXPECT_FLOAT_EQ(Label("ab\nc")->PreferredHeight(),
                    2 * (FontMetrics::FallbackAscentEm - FontMetrics::FallbackDescentEm) * 40);
    // Changing the weight makes the label measure with the bold face, which cannot load either and
    // falls back to the same fixed advance.
    label->SetWeight(FontWeight::Bold);
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 3 * FontMetrics::FallbackAdvanceEm * 40);
    // Both faces have been measured by now, the regular one several times, yet each path accounts
    // for a single error.
    EXPECT_EQ(sink.CountErrors(), 2u) << "one line per face";
    EXPECT_TRUE(sink.ContainsError("cannot load the font '/nonexistent/Font.ttf'"));
    EXPECT_TRUE(sink.ContainsError("cannot load the font '/nonexistent/Font-Bold.ttf'"));
}

TEST_F(FontMetricsTest, BoldIsAFaceOfItsOwnThatMeasuresWider) {
    const FontFamily& family = FontFamily::Of(engine);
    // Stops the test early, since without a bold file Bold() is the regular face and the
    // comparisons below would mean nothing.
    ASSERT_TRUE(family.HasBold()) << "the bold face should come with the font package";
    EXPECT_NE(&family.Bold(), &family.Regular());
    EXPECT_EQ(&FontMetrics::Of(engine, FontWeight::Bold), &family.Bold());
    Text* label = Label("LEVEL 12");
    const float regular = label->PreferredWidth();
    EXPECT_FLOAT_EQ(regular, family.Regular().MeasureWidth("LEVEL 12", 40));
    label->SetWeight(FontWeight::Bold);
    EXPECT_FLOAT_EQ(label->PreferredWidth(), family.Bold().MeasureWidth("LEVEL 12", 40));
    // The 5% margin shows that a really different face was measured, not just a rounding
    // difference.
    EXPECT_GT(label->PreferredWidth(), regular * 1.05f);
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(FontMetricsTest, WithoutABoldFaceBoldMeasuresAsRegular) {
    // Only the bold path is unreadable. The regular face loads as usual, so exactly one error is
    // expected at the end.
    engine.Services().Add(std::make_unique<FontFamily>(engine.GetLog(), FontMetrics::DefaultFontPath,
                                                       "/nonexistent/Font-Bold.ttf"));
    const FontFamily& family = FontFamily::Of(engine);
    EXPECT_FALSE(family.HasBold());
    EXPECT_EQ(&family.Bold(), &family.Regular());
    Text* label = Label("LEVEL 12");
    const float regular = label->PreferredWidth();
    label->SetWeight(FontWeight::Bold);
    EXPECT_FLOAT_EQ(label->PreferredWidth(), regular);
    EXPECT_EQ(sink.CountErrors(), 1u);
}

TEST_F(FontMetricsTest, ANonPositiveFontSizeIsLoggedAndIgnored) {
    Text* label = Label("x", 30);
    label->SetFontSize(0);
    // The rejected 0 leaves the earlier size of 30 in place, and the message names the object that
    // carries the text.
    EXPECT_EQ(label->FontSize(), 30);
    EXPECT_TRUE(sink.ContainsError("Text 'Label': the font size must be positive"));
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string codePoints;
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

// Malformed input must not end the loop early: Next keeps returning true with a replacement for
// each bad byte and returns false only once the bytes are used up.
TEST_P(Utf8Decoding, ReadsCodePointsAndReplacesMalformedBytes) {
    Utf8Decoder decoder(GetParam().bytes);
    std::u32string decoded;
    char32_t c = 0;
    while (decoder.Next(c)) decoded += c;
    EXPECT_EQ(decoded, GetParam().codePoints);
}

constexpr char32_t R = Utf8Decoder::Replacement;

// Each malformed byte gives its own replacement. In BrokenSequence, E2 opens a three-byte sequence
// but '(' cannot continue it, so E2 is replaced, '(' is read normally and A1 is a stray. C0 AF and
// E0 80 AF are overlong spellings of '/', ED A0 80 would be the surrogate D800, and F4 90 80 80
// would be 110000, just past the last code point 10FFFF. The literal "a\x80" "b" is split because
// b is a hex digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(Ui, Utf8Decoding,
                         ::testing::Values(Utf8Case{"Ascii", "AC 2000", U"AC 2000"},
                                           Utf8Case{"TwoBytes", "H\xC4\xB0T", U"H\u0130T"},
                                           Utf8Case{"ThreeBytes", "\xE2\x82\xAC", U"\u20AC"},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                                           Utf8Case{"StrayContinuation",
                                                    "a\x80"
                                                    "b",
                                                    {U'a', R, U'b'}},
                                           Utf8Case{"CutOff", "\xE2\x82", {R, R}},
                                           Utf8Case{"BrokenSequence", "\xE2(\xA1", {R, U'(', R}},
                                           Utf8Case{"Overlong", "\xC0\xAF", {R, R}},
                                           Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", {R, R, R}},
                                           Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", {R, R, R, R}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace epoch
