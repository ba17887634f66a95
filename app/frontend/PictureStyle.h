#pragma once

#include <cstdint>
#include <string_view>

#include "platform/render/Color.h"

namespace epoch {

// How the interface draws a picture: the game ships no picture files yet, so a
// picture is drawn as a flat shape whose form and colour follow the words in its
// name ("ui/button_yellow" is a yellow rounded button, "ui/money_icon" a gold
// coin, "ui/button_round" a white disc). The colour multiplies the image's own.
// Names that match nothing are plain white rectangles, tinted by the image colour.
class PictureStyle {
public:
    enum class Shape : std::uint8_t { Rectangle, Rounded, Disc };

    Shape shape = Shape::Rectangle;
    Color tint = Color::White();

    static PictureStyle For(std::string_view pictureName);
};

}  // namespace epoch
