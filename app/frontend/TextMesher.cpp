/*
 * Lays text out line by line and adds a textured quad to the batch for each visible glyph. Add
 * places the block of lines in the box and finds each line's start; AddLine then walks the code
 * points with a pen and maps the corners through the frame.
 */
#include "app/frontend/TextMesher.h"

#include "platform/ui/Utf8Decoder.h"

namespace epoch {

void TextMesher::Add(QuadBatch& batch, std::string_view utf8, float fontSize, const UiRect& box, Vec2 align,
                     const Color& color, const Frame& frame, FontWeight weight) const {
    const FontMetrics& font = Font(weight);
    if (utf8.empty() || fontSize <= 0 || color.a <= 0) return;
    // A trailing newline counts as one more, empty line, which the loop below also steps through.
    int lines = 1;
    for (char c : utf8)
        if (c == '\n') ++lines;
    const float lineHeight = font.LineHeight(fontSize);
    const float blockHeight = static_cast<float>(lines) * lineHeight;
    // With a box from 0 to 100 and a block 40 high, align.y 0 puts the top at 40, 0.5 at 70 and 1
    // at 100.
    const float blockTop = box.y + align.y * box.height + (1.0f - align.y) * blockHeight;
    float baseline = blockTop - font.Ascent(fontSize);
    std::size_t start = 0;
    // The test includes equality so that the empty line after a final newline is visited; for
    // "a\n" start goes 0, 2, 3.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        const std::string_view line = utf8.substr(start, end - start);
        const float width = font.MeasureWidth(line, fontSize);
        // A line wider than the box has negative free space, so it overhangs: on the right at
        // align.x 0, on both sides equally at 0.5.
        AddLine(batch, line, fontSize, box.x + align.x * (box.width - width), baseline, color, frame, weight);
        baseline -= lineHeight;
        start = end + 1;
    }
}

void TextMesher::AddLine(QuadBatch& batch, std::string_view line, float fontSize, float x, float baseline,
                         const Color& color, const Frame& frame, FontWeight weight) const {
    const FontMetrics& font = Font(weight);
    Utf8Decoder decoder(line);
    char32_t codePoint = 0;
    char32_t previous = 0;
    bool first = true;
    float pen = x;
    while (decoder.Next(codePoint)) {
        // Skipped before previous is updated, so a carriage return neither moves the pen nor
        // breaks a kerning pair.
        if (codePoint == U'\r') continue;
        if (!first) pen += font.Kerning(previous, codePoint, fontSize);
        const GlyphAtlas::Glyph& glyph = atlas.Find(codePoint, weight);
        // A glyph without a picture adds no quad but still advances the pen below.
        if (!glyph.Empty()) {
            const float left = pen + glyph.left * fontSize;
            const float right = pen + glyph.right * fontSize;
            const float bottom = baseline + glyph.bottom * fontSize;
            const float top = baseline + glyph.top * fontSize;
            batch.Add(
                {frame.At(left, bottom), frame.At(left, top), frame.At(right, top), frame.At(right, bottom)},
                glyph.uvTopLeft, glyph.uvBottomRight, color);
        }
        pen += font.Advance(codePoint, fontSize);
        previous = codePoint;
        first = false;
    }
}

}  // namespace epoch
