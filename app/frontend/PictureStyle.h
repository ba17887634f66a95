#pragma once

#include <cstdint>
#include <string_view>

#include "platform/render/Color.h"

namespace epoch {

// How the interface draws a picture: pictures are vector shapes drawn by the
// renderer, whose form and colour follow the words in the picture's name
// ("ui/button_yellow" is a yellow rounded button, "ui/money_icon" a gold coin,
// "ui/icon_settings" a gear, "ui/toggle_on" a switch with its knob on the right).
// The colour multiplies the image's own. Names that match nothing are plain white
// rectangles, tinted by the image colour.
class PictureStyle {
public:
    // None draws no background: the icon alone.
    enum class Shape : std::uint8_t { Rectangle, Rounded, Disc, None };
    // Drawn over the shape, in the icon's own colours (ink by default, tinted).
    enum class Icon : std::uint8_t {
        None,
        Gear,
        Pause,
        SoundOn,
        SoundOff,
        Vibration,
        Close,
        Coin,
        Hand,
        FireRate,
        Range,
        Power,
        Age,
        Income,
        Play,
        Restart,
        Home,
        // An upward chevron in white (a weapon level to reach).
        LevelUp,
        // A switch: a pill track with a knob; ToggleOn has the knob on the right.
        ToggleOn,
        ToggleOff,
    };

    Shape shape = Shape::Rectangle;
    Color tint = Color::White();
    Icon icon = Icon::None;
    // A soft shadow under the shape (cards and dialogs).
    bool shadow = false;

    static PictureStyle For(std::string_view pictureName);
};

}  // namespace epoch
