#pragma once

#include <string>

#include "platform/math/Vec2.h"
#include "platform/ui/FontWeight.h"
#include "platform/ui/UiColor.h"
#include "platform/ui/UiElement.h"

namespace epoch {

// Where a label's text sits in its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Where an alignment puts a text block within its rectangle, as fractions of the
// rectangle on each axis (0 left/bottom, 1 right/top). The renderer places labels by
// it, and layout checks use it to know where a label's text really lies.
Vec2 AlignmentFractions(TextAlignment alignment);

// A label on an interface rectangle: UTF-8 text, colour, font size (an em size
// in interface units), weight and alignment. Its preferred size is what the text
// needs with the engine's face of that weight (FontFamily), one line per '\n';
// nothing wraps. It is measured once per change of the text, size or weight.
class Text : public UiElement {
public:
    EPOCH_COMPONENT(Text)

    static constexpr float DefaultFontSize = 40;

    Text() = default;
    explicit Text(std::string initialText) : text(std::move(initialText)) {}

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    const UiColor& Color() const { return color; }
    void SetColor(const UiColor& value) { color = value; }
    float FontSize() const { return fontSize; }
    // Must be positive; anything else is logged and ignored.
    void SetFontSize(float size);
    FontWeight Weight() const { return weight; }
    void SetWeight(FontWeight value);
    TextAlignment Alignment() const { return alignment; }
    void SetAlignment(TextAlignment value) { alignment = value; }

    // The width of the widest line and the height of all lines, in interface
    // units; 0 for empty text.
    float PreferredWidth() const;
    float PreferredHeight() const;

private:
    // The text's size as measured, kept until the text, size or weight changes.
    Vec2 Measured() const;

    std::string text;
    UiColor color = UiColor::Black();
    float fontSize = DefaultFontSize;
    FontWeight weight = FontWeight::Regular;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    mutable Vec2 measured;
    mutable bool measuredCurrent = false;
};

}  // namespace epoch
