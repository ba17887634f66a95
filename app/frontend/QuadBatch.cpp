#include "app/frontend/QuadBatch.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace epoch {

namespace {

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(math::Clamp01(channel) * 255.0f));
}

}  // namespace

void QuadBatch::Clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
}

void QuadBatch::Add(const std::array<Vec3, 4>& corners, Vec2 uvTopLeft, Vec2 uvBottomRight,
                    const Color& color, std::uint32_t texture) {
    const std::array<Vec2, 4> uvs{Vec2{uvTopLeft.x, uvBottomRight.y}, uvTopLeft,
                                  Vec2{uvBottomRight.x, uvTopLeft.y}, uvBottomRight};
    Add(corners, uvs, {color, color, color, color}, texture);
}

void QuadBatch::Add(const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uvs,
                    const std::array<Color, 4>& colors, std::uint32_t texture) {
    if (colors[0].a <= 0 && colors[1].a <= 0 && colors[2].a <= 0 && colors[3].a <= 0) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < 4; ++i)
        vertices.push_back({corners[i].x, corners[i].y, corners[i].z, uvs[i].x, uvs[i].y, ToByte(colors[i].r),
                            ToByte(colors[i].g), ToByte(colors[i].b), ToByte(colors[i].a)});
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    runs.back().indexCount += 6;
}

void QuadBatch::AddRounded(const std::array<Vec3, 4>& corners, Vec2 halfSize, float radius,
                           const Color& color) {
    if (color.a <= 0) return;
    radius = std::min(radius, std::min(halfSize.x, halfSize.y));
    if (!(radius > 0)) {
        Add(corners, kSolidUv, kSolidUv, color);
        return;
    }
    // The cuts across the rectangle, as fractions of its width (s) and height (t).
    const float fx = radius / (2 * halfSize.x);
    const float fy = radius / (2 * halfSize.y);
    const float s[4] = {0, fx, 1 - fx, 1};
    const float t[4] = {0, fy, 1 - fy, 1};
    // Corners bottom left, top left, top right, bottom right: the bottom edge runs
    // from 0 to 3, the top edge from 1 to 2.
    Vec3 grid[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const Vec3 bottom = corners[0] + (corners[3] - corners[0]) * s[column];
            const Vec3 top = corners[1] + (corners[2] - corners[1]) * s[column];
            grid[row][column] = bottom + (top - bottom) * t[row];
        }
    // The parts map the cuts onto the disc's top left quarter: the rectangle's
    // outline to the disc's square, the inner cuts to its middle (the disc is
    // symmetric, so the other corners mirror the same quarter; the square's bottom
    // edge is the texture's, where clamping would cover what lies below it). So
    // the corners take the disc's rim, the edges its rim straight across (their
    // outermost pixels covered as the corners' are) and the middle its solid
    // centre.
    const Vec2 lo = GlyphAtlas::kDiscUvTopLeft;
    const Vec2 mid = GlyphAtlas::kDiscUvCenter;
    const float u[4] = {lo.x, mid.x, mid.x, lo.x};
    const float v[4] = {lo.y, mid.y, mid.y, lo.y};
    const std::array<Color, 4> colors{color, color, color, color};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (!(s[column + 1] > s[column]) || !(t[row + 1] > t[row])) continue;
            Add({grid[row][column], grid[row + 1][column], grid[row + 1][column + 1], grid[row][column + 1]},
                {Vec2{u[column], v[row]}, Vec2{u[column], v[row + 1]}, Vec2{u[column + 1], v[row + 1]},
                 Vec2{u[column + 1], v[row]}},
                colors);
        }
}

}  // namespace epoch
