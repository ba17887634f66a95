#pragma once

#include <initializer_list>
#include <string>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "tools/modelgen/GlbWriter.h"

namespace epoch::modelgen {

// Low-poly solids appended to one mesh, each face flat-shaded (its own corners and
// normal) and painted one colour, so a model of many parts is still one mesh.
// Sizes are full extents in world units; rotations are Euler degrees in the engine's order.
class ShapeBuilder {
public:
    explicit ShapeBuilder(std::string name) { mesh.name = std::move(name); }

    ShapeBuilder& Box(Vec3 center, Vec3 size, Color color, Vec3 euler = {});
    // An n-sided prism along Y; topScale < 1 tapers it (0 makes a cone or a pyramid).
    ShapeBuilder& Cylinder(Vec3 center, float diameter, float height, int sides, Color color, Vec3 euler = {},
                           float topScale = 1.0f);
    // A faceted ball: `rings` bands of `sides` faces.
    ShapeBuilder& Ball(Vec3 center, Vec3 size, Color color, int sides = 8, int rings = 5);
    // A flat ring in XY (facing -Z) of the given outer and inner diameters and depth along Z.
    ShapeBuilder& Ring(Vec3 center, float outer, float inner, float depth, int sides, Color color,
                       Vec3 euler = {});

    int VertexCount() const { return static_cast<int>(mesh.positions.size()); }
    GlbWriter::MeshData& Data() { return mesh; }
    GlbWriter::MeshData Take() { return std::move(mesh); }

private:
    // A flat convex polygon; `inside` is a point inside the solid, so the face's normal
    // points away from it whichever way round the corners come.
    void Face(std::initializer_list<Vec3> corners, Color color, Vec3 inside);
    void Face(const Vec3* corners, int count, Color color, Vec3 inside);

    GlbWriter::MeshData mesh;
};

}  // namespace epoch::modelgen
