#include "app/frontend/QuadBatch.h"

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
                            ToByte(colors[i].g), ToByte(colors[i].b), ToByte(colors[i].a), 0, 0,
                            kSquareCorner, kSquareCorner});
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    runs.back().indexCount += 6;
}

void QuadBatch::AddRounded(const std::array<Vec3, 4>& corners, Vec2 halfSize, float radius,
                           const Color& color) {
    if (color.a <= 0) return;
    Add(corners, kSolidUv, kSolidUv, color);
    if (radius <= 0) return;
    // Corners bottom left, top left, top right, bottom right, as Add wrote them.
    const float x = halfSize.x / radius;
    const float y = halfSize.y / radius;
    const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    Vertex* quad = &vertices[vertices.size() - 4];
    for (std::size_t i = 0; i < 4; ++i) {
        quad[i].rx = signs[i][0] * x;
        quad[i].ry = signs[i][1] * y;
        quad[i].hx = x - 1;
        quad[i].hy = y - 1;
    }
}

}  // namespace epoch
