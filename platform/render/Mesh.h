#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch {

// The built-in shapes the front-end generates itself; Custom carries its own data.
enum class MeshKind : std::uint8_t { Box, Cylinder, Sphere, Capsule, Plane, Quad, Custom };

// Geometry as an immutable asset shared by the renderers that draw it: either a
// built-in shape, each of unit size centred on the origin (the object's scale sizes
// it), or a small triangle mesh from data with optional blend shapes (per-vertex
// position offsets that a renderer's weights mix in).
class Mesh {
public:
    // A morph target: one position offset per vertex, applied in full at weight 100.
    struct BlendShape {
        std::string name;
        std::vector<Vec3> deltas;
    };

    // Weights are in percent, like the art tools author them.
    static constexpr float kMaxBlendWeight = 100.0f;

    static std::shared_ptr<const Mesh> Primitive(MeshKind kind);
    // A triangle list. normals is empty or one per position; indices come in threes,
    // each below the number of positions; every blend shape has one delta per position.
    // On a violation it returns nullptr and, when `problem` is given, says what is wrong.
    static std::shared_ptr<const Mesh> FromData(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                                std::vector<std::uint32_t> indices,
                                                std::vector<BlendShape> blendShapes = {},
                                                std::string* problem = nullptr);
    // The same with one colour per vertex (multiplied with the material's colour), as
    // models painted per vertex bring them; an empty list means white everywhere.
    static std::shared_ptr<const Mesh> FromData(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                                std::vector<Color> colors, std::vector<std::uint32_t> indices,
                                                std::vector<BlendShape> blendShapes, std::string* problem);

    MeshKind Kind() const { return kind; }
    const std::vector<Vec3>& Positions() const { return positions; }
    const std::vector<Vec3>& Normals() const { return normals; }
    // Empty or one per position.
    const std::vector<Color>& Colors() const { return colors; }
    const std::vector<std::uint32_t>& Indices() const { return indices; }
    int VertexCount() const { return static_cast<int>(positions.size()); }
    int BlendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // The radius about the mesh's origin that holds every vertex, blend shapes applied
    // in full (0 for the built-in shapes, which have unit size).
    float BoundingRadius() const { return boundingRadius; }
    const BlendShape& GetBlendShape(int index) const { return blendShapes[static_cast<std::size_t>(index)]; }
    // Index of the blend shape with this name, or -1.
    int BlendShapeIndex(std::string_view shapeName) const;

    // Positions with the blend shapes mixed in by weight (percent; missing weights
    // count as 0), for a front-end that morphs on the CPU. `out` is resized, so a
    // caller that keeps it allocates once.
    void MorphedPositions(const float* weights, int weightCount, std::vector<Vec3>& out) const;

private:
    Mesh() = default;

    MeshKind kind = MeshKind::Custom;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    std::vector<BlendShape> blendShapes;
    float boundingRadius = 0;
};

}  // namespace epoch
