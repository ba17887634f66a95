#include "app/frontend/PictureStyle.h"

namespace epoch {

namespace {

constexpr Color kGold = Color::FromHex(0xFFC83DFF);
constexpr Color kGreen = Color::FromHex(0x4CC46AFF);
constexpr Color kRed = Color::FromHex(0xE5584FFF);
constexpr Color kInk = Color::FromHex(0x2B2F3AFF);
constexpr Color kGrey = Color::FromHex(0x9AA0A6FF);

struct Rule {
    std::string_view word;
    PictureStyle style;
};

// First match wins, so the specific words come before the general ones.
constexpr Rule kRules[] = {
    {"button_yellow", {PictureStyle::Shape::Rounded, kGold}},
    {"button_green", {PictureStyle::Shape::Rounded, kGreen}},
    {"button_red", {PictureStyle::Shape::Rounded, kRed}},
    {"button_purple", {PictureStyle::Shape::Rounded, Color::FromHex(0x8E5BD6FF)}},
    {"button_blue", {PictureStyle::Shape::Rounded, Color::FromHex(0x3E8EDEFF)}},
    {"button_orange", {PictureStyle::Shape::Rounded, Color::FromHex(0xF08A32FF)}},
    {"button_close", {PictureStyle::Shape::Disc, kRed}},
    {"button_round", {PictureStyle::Shape::Disc, Color::White()}},
    {"button", {PictureStyle::Shape::Rounded, Color::White()}},
    {"money", {PictureStyle::Shape::Disc, kGold}},
    {"coin", {PictureStyle::Shape::Disc, kGold}},
    {"toggle_off", {PictureStyle::Shape::Rounded, kGrey}},
    {"toggle", {PictureStyle::Shape::Rounded, kGreen}},
    {"slider_fill", {PictureStyle::Shape::Rounded, kGold}},
    {"slider", {PictureStyle::Shape::Rounded, Color{0.1f, 0.1f, 0.14f, 0.55f}}},
    {"icon", {PictureStyle::Shape::Disc, kInk}},
    {"hand", {PictureStyle::Shape::Disc, Color{1, 1, 1, 0.9f}}},
    {"glow", {PictureStyle::Shape::Disc, Color::White()}},
    // Dimmers laid over the whole screen stay square.
    {"backdrop", {PictureStyle::Shape::Rectangle, Color::White()}},
    {"panel_dark", {PictureStyle::Shape::Rectangle, Color::White()}},
    {"panel", {PictureStyle::Shape::Rounded, Color::White()}},
    {"box", {PictureStyle::Shape::Rounded, Color::White()}},
};

}  // namespace

PictureStyle PictureStyle::For(std::string_view pictureName) {
    for (const Rule& rule : kRules)
        if (pictureName.find(rule.word) != std::string_view::npos) return rule.style;
    return {};
}

}  // namespace epoch
