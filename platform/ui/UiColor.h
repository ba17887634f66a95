#pragma once

namespace epoch {

// A colour of the interface: red, green, blue and opacity, each from 0 to 1.
struct UiColor {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    static constexpr UiColor White() { return {1, 1, 1, 1}; }
    static constexpr UiColor Black() { return {0, 0, 0, 1}; }
    static constexpr UiColor Clear() { return {0, 0, 0, 0}; }
    constexpr bool operator==(const UiColor&) const = default;
};

}  // namespace epoch
