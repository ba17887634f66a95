#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/frontend/GlyphAtlas.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch {

// Textured, coloured quads gathered for one draw: the interface, labels, particles,
// trails and sprites. Consecutive quads on the same texture form one run, so a
// batch costs one draw call per texture change (normally one: everything but a
// camera's picture lives in the glyph atlas). The arrays keep their capacity
// across Clear(), so a steady frame allocates nothing.
class QuadBatch {
public:
    // The glyph atlas; any other value names a texture of the renderer.
    static constexpr std::uint32_t kAtlas = 0;
    // A texture coordinate in the solid middle of the atlas's corner disc: a quad
    // that samples only it (the same point at every corner) is its colour alone.
    // Every quad pixel costs the one fetch and a multiply, nothing more: on a
    // software renderer the interface's cost is its pixels times that.
    static constexpr Vec2 kSolidUv = GlyphAtlas::kDiscUvCenter;

    struct Vertex {
        float x, y, z;
        float u, v;
        std::uint8_t r, g, b, a;
    };
    struct Run {
        std::uint32_t texture = kAtlas;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    void Clear();
    bool Empty() const { return runs.empty(); }

    // Corners in the order bottom left, top left, top right, bottom right; the
    // texture coordinates span uvTopLeft..uvBottomRight. A fully transparent quad is dropped.
    void Add(const std::array<Vec3, 4>& corners, Vec2 uvTopLeft, Vec2 uvBottomRight, const Color& color,
             std::uint32_t texture = kAtlas);
    // A flat rectangle with rounded corners of `radius` (the units of `halfSize`,
    // the half width and height of the rectangle the corners span; at most the
    // shorter half side, which makes a disc or a pill). Drawn as a nine-part
    // rectangle cut from the atlas's corner disc: four corner quads of radius x
    // radius that sample a quarter of the disc each, the edges between them its
    // rim straight across and the middle its solid centre, so the shape's coverage
    // comes from the texture and not from per-pixel math. Parts of no size are left
    // out (a disc is its four corners). Neighbouring parts share their vertices
    // exactly, so no seam shows and a translucent shape covers each pixel once.
    void AddRounded(const std::array<Vec3, 4>& corners, Vec2 halfSize, float radius, const Color& color);
    // The same with one colour and texture coordinate per corner (trail ribbons fade along).
    void Add(const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uvs,
             const std::array<Color, 4>& colors, std::uint32_t texture = kAtlas);

    const std::vector<Vertex>& Vertices() const { return vertices; }
    const std::vector<std::uint32_t>& Indices() const { return indices; }
    const std::vector<Run>& Runs() const { return runs; }
    std::size_t QuadCount() const { return vertices.size() / 4; }

private:
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Run> runs;
};

}  // namespace epoch
