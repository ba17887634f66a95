/*
 * Turns a picture's name into the look the interface draws for it, by searching the name for known
 * words in a constant table. Each table row pairs a word with a complete style, and the lookup
 * walks the rows in order and returns a copy of the style it hits. No state is kept between calls,
 * so the same name gives the same style each time.
 */
#include "app/frontend/PictureStyle.h"

namespace epoch {

namespace {

// The hex digits run red, green, blue, alpha, so the final FF makes each of these colours opaque.
constexpr Color kGold = Color::FromHex(0xFFC83DFF);
constexpr Color kGreen = Color::FromHex(0x4CC46AFF);
constexpr Color kRed = Color::FromHex(0xE5584FFF);
constexpr Color kInk = Color::FromHex(0x2B2F3AFF);

// Rows fill the style by position (shape, tint, icon, shadow), so reordering those fields in
// PictureStyle would break the table; fields left out keep their member defaults, as in the "icon"
// row, which gets no icon and no shadow.
struct Rule {
    // Matched case-sensitively anywhere in the name, even inside a longer word.
    std::string_view word;
    PictureStyle style;
};

using Shape = PictureStyle::Shape;
using Icon = PictureStyle::Icon;

// First match wins, so the specific words come before the general ones.
constexpr Rule kRules[] = {
    {"button_yellow", {Shape::Rounded, kGold}},
    {"button_green", {Shape::Rounded, kGreen}},
    {"button_red", {Shape::Rounded, kRed}},
    {"button_purple", {Shape::Rounded, Color::FromHex(0x8E5BD6FF)}},
    {"button_blue", {Shape::Rounded, Color::FromHex(0x3E8EDEFF)}},
    {"button_orange", {Shape::Rounded, Color::FromHex(0xF08A32FF)}},
    {"button_close", {Shape::Disc, kRed, Icon::Close}},
    {"button_round", {Shape::Disc, Color::White()}},
    {"button", {Shape::Rounded, Color::White()}},
    {"money", {Shape::None, Color::White(), Icon::Coin}},
    {"coin", {Shape::None, Color::White(), Icon::Coin}},
    {"toggle_off", {Shape::None, Color::White(), Icon::ToggleOff}},
    {"toggle", {Shape::None, Color::White(), Icon::ToggleOn}},
    {"slider_fill", {Shape::Rounded, kGold}},
    {"slider", {Shape::Rounded, Color{0.1f, 0.1f, 0.14f, 0.55f}}},
    {"icon_settings", {Shape::None, kInk, Icon::Gear}},
    {"icon_pause", {Shape::None, kInk, Icon::Pause}},
    {"icon_sound_off", {Shape::None, kInk, Icon::SoundOff}},
    {"icon_sound", {Shape::None, kInk, Icon::SoundOn}},
    {"icon_vibration", {Shape::None, kInk, Icon::Vibration}},
    {"icon_close", {Shape::None, kInk, Icon::Close}},
    {"icon_fire", {Shape::None, kInk, Icon::FireRate}},
    {"icon_range", {Shape::None, kInk, Icon::Range}},
    {"icon_power", {Shape::None, kInk, Icon::Power}},
    {"icon_age", {Shape::None, kInk, Icon::Age}},
    {"icon_year", {Shape::None, kInk, Icon::Age}},
    // A checkpoint on the year gauge: the next weapon level, a gold badge with a chevron.
    {"icon_weapon", {Shape::Disc, kGold, Icon::LevelUp}},
    {"icon_income", {Shape::None, kInk, Icon::Income}},
    {"icon_play", {Shape::None, kInk, Icon::Play}},
    {"icon_continue", {Shape::None, kInk, Icon::Play}},
    {"icon_restart", {Shape::None, kInk, Icon::Restart}},
    {"icon_home", {Shape::None, kInk, Icon::Home}},
    {"icon", {Shape::Disc, kInk}},
    {"glow", {Shape::Disc, Color::White()}},
    {"hand", {Shape::None, Color{1, 1, 1, 0.92f}, Icon::Hand}},
    // Dimmers laid over the whole screen stay square.
    {"backdrop", {Shape::Rectangle, Color::White()}},
    {"panel_dark", {Shape::Rectangle, Color::White()}},
    // Cards cast a soft shadow.
    {"panel", {Shape::Rounded, Color::White(), Icon::None, true}},
    {"box", {Shape::Rounded, Color::White(), Icon::None, true}},
};

}  // namespace

// "ui/money_icon" contains both "money" and "icon"; the "money" row stands earlier, so it gets the
// coin without a disc behind it.
PictureStyle PictureStyle::For(std::string_view pictureName) {
    for (const Rule& rule : kRules)
        if (pictureName.find(rule.word) != std::string_view::npos) return rule.style;
    // An empty name also ends here, since no word in the table is empty.
    return {};
}

}  // namespace epoch
