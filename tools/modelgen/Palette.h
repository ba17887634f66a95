#pragma once

#include "platform/render/Color.h"

namespace epoch::modelgen {

// The one palette of the shipped models (docs/ART.md shows it): bright, saturated
// colours with one lighter and one darker step where a part needs depth.
namespace palette {
inline constexpr Color Skin = Color::FromHex(0xF4C7A1FF);
inline constexpr Color SkinShade = Color::FromHex(0xDDA27CFF);
inline constexpr Color Wood = Color::FromHex(0xC08552FF);
inline constexpr Color WoodDark = Color::FromHex(0x8D5A34FF);
inline constexpr Color Stone = Color::FromHex(0xB4ADA3FF);
inline constexpr Color StoneDark = Color::FromHex(0x857F77FF);
inline constexpr Color Metal = Color::FromHex(0x5D6875FF);
inline constexpr Color MetalLight = Color::FromHex(0xA9B6C4FF);
inline constexpr Color Leather = Color::FromHex(0x7A4A2AFF);
inline constexpr Color String = Color::FromHex(0xF2EBD9FF);
inline constexpr Color Gold = Color::FromHex(0xFFC83DFF);
inline constexpr Color GoldDark = Color::FromHex(0xE09A1FFF);
inline constexpr Color Positive = Color::FromHex(0x2FC46BFF);
inline constexpr Color Negative = Color::FromHex(0xEF4444FF);
inline constexpr Color Brick = Color::FromHex(0xC8553DFF);
inline constexpr Color Mortar = Color::FromHex(0xE9D8C4FF);
inline constexpr Color Glass = Color::FromHex(0xA8E8FFA0);
inline constexpr Color Rubber = Color::FromHex(0x3B3B4AFF);
inline constexpr Color Drum = Color::FromHex(0x3E7CE0FF);
inline constexpr Color Paper = Color::FromHex(0xFFFFFFFF);
inline constexpr Color CalendarRed = Color::FromHex(0xE23B3BFF);
inline constexpr Color Portal = Color::FromHex(0x8A5CF6FF);
inline constexpr Color PortalGlow = Color::FromHex(0xC9B5FF99);
inline constexpr Color Ink = Color::FromHex(0x2B2D42FF);
inline constexpr Color Foliage = Color::FromHex(0x4F9A6BFF);
inline constexpr Color FoliageLight = Color::FromHex(0x7CC46EFF);
inline constexpr Color Roof = Color::FromHex(0xD9583BFF);
inline constexpr Color Wall = Color::FromHex(0xF3E3C3FF);
inline constexpr Color Window = Color::FromHex(0x7FC8F8FF);
inline constexpr Color Concrete = Color::FromHex(0x9AA3AEFF);
inline constexpr Color Straw = Color::FromHex(0xE2B857FF);
inline constexpr Color Fire = Color::FromHex(0xFF8A2AFF);
inline constexpr Color Laser = Color::FromHex(0x4DE8FFFF);
inline constexpr Color Sleeve = Color::FromHex(0x3D6FB6FF);
inline constexpr Color Sand = Color::FromHex(0xE3C58AFF);
inline constexpr Color Marble = Color::FromHex(0xF4F1E6FF);
inline constexpr Color Soot = Color::FromHex(0x4A4A4FFF);
// The clothes of each age's stickmen, in age order: stone age hide, bronze-age linen,
// iron-age green, classical white, knight blue, town purple, factory brown, city grey.
inline constexpr Color AgeCloth[8] = {Color::FromHex(0xC98B4BFF), Color::FromHex(0xD8B46AFF),
                                      Color::FromHex(0x5E8C4AFF), Color::FromHex(0xEDE6D6FF),
                                      Color::FromHex(0x4A6FD1FF), Color::FromHex(0x8E5CC7FF),
                                      Color::FromHex(0x8B4A3AFF), Color::FromHex(0x39455CFF)};
}  // namespace palette

}  // namespace epoch::modelgen
