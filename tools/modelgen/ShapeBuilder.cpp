/*
 * Builds boxes, tapered prisms, balls and rings out of flat polygons and appends them to one mesh.
 * Each solid method computes its corners in world units and hands them face by face to Face, with
 * a point inside the solid. Face is the only place that writes positions, normals, colours and
 * indices, so the three vertex arrays stay equal in length. The solid methods return the builder,
 * so calls can be chained, and later solids go after the earlier ones.
 */
#include "tools/modelgen/ShapeBuilder.h"

#include <cmath>
#include <vector>

namespace epoch::modelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Rotates about the solid's own centre first and moves it afterwards; the other order would swing
// the solid around the origin.
Vec3 Place(const Vec3& local, const Vec3& center, const Quat& rotation) {
    return center + rotation * local;
}

}  // namespace

void ShapeBuilder::Face(std::initializer_list<Vec3> corners, Color color, Vec3 inside) {
    Face(corners.begin(), static_cast<int>(corners.size()), color, inside);
}

// Takes the normal from the first three corners alone, so these must not lie on one line or
// coincide. Fewer than three corners add nothing. The corners must not point into the mesh's own
// positions, which grow while they are read.
void ShapeBuilder::Face(const Vec3* corners, int count, Color color, Vec3 inside) {
    if (count < 3) return;
    Vec3 centroid = Vec3::Zero();
    for (int i = 0; i < count; ++i) centroid += corners[i];
    centroid = centroid * (1.0f / static_cast<float>(count));
    Vec3 normal = Vec3::Cross(corners[1] - corners[0], corners[2] - corners[0]);
    // Corners may come in either turn: the normal points away from the solid's inside,
    // and the triangles are wound to agree with it.
    const bool flip = Vec3::Dot(normal, centroid - inside) < 0;
    if (flip) normal = normal * -1.0f;
    normal = normal.Normalized();
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i < count; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.colors.push_back(color);
    }
    // A fan from the first corner: a quad starting at vertex 8 gives 8,9,10 and 8,10,11, or 8,10,9
    // and 8,11,10 when flipped. Swapping the last two turns the winding to match the reversed
    // normal.
    for (int i = 1; i + 1 < count; ++i) {
        const std::uint32_t b = first + static_cast<std::uint32_t>(flip ? i + 1 : i);
        const std::uint32_t c = first + static_cast<std::uint32_t>(flip ? i : i + 1);
        mesh.indices.insert(mesh.indices.end(), {first, b, c});
    }
}

ShapeBuilder& ShapeBuilder::Box(Vec3 center, Vec3 size, Color color, Vec3 euler) {
    const Quat r = Quat::Euler(euler);
    const Vec3 h = size * 0.5f;
    // Takes signs, not lengths: -1 and 1 pick the two ends of each half extent. Six faces with
    // their own four corners make 24 vertices.
    auto p = [&](float x, float y, float z) { return Place({x * h.x, y * h.y, z * h.z}, center, r); };
    Face({p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)}, color, center);  // front (-Z)
    Face({p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1)}, color, center);      // back (+Z)
    Face({p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1)}, color, center);  // left
    Face({p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)}, color, center);      // right
    Face({p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)}, color, center);      // top
    Face({p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1)}, color, center);  // bottom
    return *this;
}

// The centre is at half height, so it lies inside a cone too and serves as the inside point for
// sides and caps. The diameter runs through the corners, the first of which is on local +X: with 4
// sides and diameter 1, the corners are 0.5 from the axis but the flat sides only about 0.35.
ShapeBuilder& ShapeBuilder::Cylinder(Vec3 center, float diameter, float height, int sides, Color color,
                                     Vec3 euler, float topScale) {
    const Quat r = Quat::Euler(euler);
    const float radius = diameter * 0.5f;
    std::vector<Vec3> bottom;
    std::vector<Vec3> top;
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        bottom.push_back(Place({radius * std::cos(a), -height * 0.5f, radius * std::sin(a)}, center, r));
        top.push_back(Place({radius * topScale * std::cos(a), height * 0.5f, radius * topScale * std::sin(a)},
                            center, r));
    }
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        // At scale 0 all top corners coincide, and a quad's first three corners would give a zero
        // normal. A triangle avoids that, and the top cap is left out.
        if (topScale > 0)
            Face({bottom[static_cast<std::size_t>(i)], top[static_cast<std::size_t>(i)],
                  top[static_cast<std::size_t>(j)], bottom[static_cast<std::size_t>(j)]},
                 color, center);
        else
            Face({bottom[static_cast<std::size_t>(i)], top[static_cast<std::size_t>(i)],
                  bottom[static_cast<std::size_t>(j)]},
                 color, center);
    }
    if (topScale > 0) Face(top.data(), sides, color, center);
    Face(bottom.data(), sides, color, center);
    return *this;
}

// Rings run from the bottom pole to the top one along Y. With the default 5 rings none falls on
// the equator: the widest is at 72 degrees, so the ball is about 0.95 of size.x wide.
ShapeBuilder& ShapeBuilder::Ball(Vec3 center, Vec3 size, Color color, int sides, int rings) {
    auto point = [&](int ring, int side) {
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float a = 2 * kPi * static_cast<float>(side) / static_cast<float>(sides);
        return center + Vec3{std::sin(polar) * std::cos(a) * size.x * 0.5f, -std::cos(polar) * size.y * 0.5f,
                             std::sin(polar) * std::sin(a) * size.z * 0.5f};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const Vec3 a = point(ring, side);
            const Vec3 b = point(ring + 1, side);
            const Vec3 c = point(ring + 1, side + 1);
            const Vec3 d = point(ring, side + 1);
            // At the poles one edge shrinks to a point, so the bands there are triangles. In the
            // last band b and c coincide, hence d is the third corner.
            if (ring == 0)
                Face({a, b, c}, color, center);
            else if (ring == rings - 1)
                Face({a, b, d}, color, center);
            else
                Face({a, b, c, d}, color, center);
        }
    return *this;
}

ShapeBuilder& ShapeBuilder::Ring(Vec3 center, float outer, float inner, float depth, int sides, Color color,
                                 Vec3 euler) {
    const Quat r = Quat::Euler(euler);
    auto p = [&](float radius, int i, float z) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        return Place({radius * 0.5f * std::cos(a), radius * 0.5f * std::sin(a), z}, center, r);
    };
    const float f = -depth * 0.5f;
    const float b = depth * 0.5f;
    for (int i = 0; i < sides; ++i) {
        // The ring's centre is in the hole, so using it would turn the inner faces' normals into
        // the body. With diameters 2 and 1 and 8 sides, this point is 0.75 out, between the inner
        // face at about 0.46 and the outer at 0.92.
        const int j = i + 1;
        // A point inside the ring's body, beside these faces.
        const Vec3 in = Place({(outer + inner) * 0.25f * std::cos(2 * kPi * (i + 0.5f) / sides),
                               (outer + inner) * 0.25f * std::sin(2 * kPi * (i + 0.5f) / sides), 0},
                              center, r);
        Face({p(inner, i, f), p(outer, i, f), p(outer, j, f), p(inner, j, f)}, color, in);  // front
        Face({p(inner, j, b), p(outer, j, b), p(outer, i, b), p(inner, i, b)}, color, in);  // back
        Face({p(outer, i, f), p(outer, i, b), p(outer, j, b), p(outer, j, f)}, color, in);  // outside
        Face({p(inner, j, f), p(inner, j, b), p(inner, i, b), p(inner, i, f)}, color, in);  // inside
    }
    return *this;
}

}  // namespace epoch::modelgen
