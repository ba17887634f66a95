#include "app/frontend/MeshGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace epoch {
namespace {

struct ShapeCase {
    MeshKind kind;
    Vec3 extent;  // half size the shape reaches along each axis
    bool closed;  // a solid, whose faces all point away from its centre
};

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

void CheckShape(const ShapeCase& shape, const MeshGeometry& g);

TEST_P(PrimitiveShapes, FitTheUnitCubeWithValidOutwardWoundTriangles) {
    for (MeshGeometry::Detail detail : {MeshGeometry::Detail::Full, MeshGeometry::Detail::Coarse}) {
        SCOPED_TRACE(detail == MeshGeometry::Detail::Full ? "full detail" : "coarse detail");
        CheckShape(GetParam(), MeshGeometry::Primitive(GetParam().kind, detail));
    }
}

TEST(MeshGeometry, CoarseCutOfARoundShapeHasFewerTriangles) {
    for (MeshKind kind : {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule})
        EXPECT_LE(MeshGeometry::Primitive(kind, MeshGeometry::Detail::Coarse).IndexCount() * 3,
                  MeshGeometry::Primitive(kind, MeshGeometry::Detail::Full).IndexCount() * 2)
            << "at most two thirds of the triangles";
}

void CheckShape(const ShapeCase& shape, const MeshGeometry& g) {
    ASSERT_GT(g.IndexCount(), 0);
    ASSERT_EQ(g.IndexCount() % 3, 0);
    ASSERT_EQ(g.normals.size(), g.positions.size());
    ASSERT_EQ(g.uvs.size(), g.positions.size());

    Vec3 low{1e9f, 1e9f, 1e9f};
    Vec3 high{-1e9f, -1e9f, -1e9f};
    for (const Vec3& p : g.positions)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(high[axis], shape.extent[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(low[axis], -shape.extent[axis], 1e-4f) << "axis " << axis;
    }
    for (const Vec3& n : g.normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);

    for (int t = 0; t < g.IndexCount(); t += 3) {
        const std::uint32_t ia = g.indices[static_cast<std::size_t>(t)];
        const std::uint32_t ib = g.indices[static_cast<std::size_t>(t + 1)];
        const std::uint32_t ic = g.indices[static_cast<std::size_t>(t + 2)];
        ASSERT_LT(std::max({ia, ib, ic}), static_cast<std::uint32_t>(g.VertexCount()));
        const Vec3& a = g.positions[ia];
        const Vec3& b = g.positions[ib];
        const Vec3& c = g.positions[ic];
        const Vec3 cross = Vec3::Cross(b - a, c - a);
        ASSERT_GT(cross.Length(), 1e-7f) << "degenerate triangle " << t / 3;
        // Counter-clockwise seen from outside in a left-handed world: the edge cross
        // product points inwards, against the vertex normals (and for a solid,
        // towards its centre).
        const Vec3 normal = g.normals[ia] + g.normals[ib] + g.normals[ic];
        EXPECT_LT(Vec3::Dot(cross, normal), 0.0f) << "triangle " << t / 3 << " winds the wrong way";
        if (shape.closed) {
            EXPECT_LT(Vec3::Dot(cross, (a + b + c) / 3.0f), 1e-6f) << "triangle " << t / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrimitiveShapes,
                         ::testing::Values(ShapeCase{MeshKind::Box, {0.5f, 0.5f, 0.5f}, true},
                                           ShapeCase{MeshKind::Sphere, {0.5f, 0.5f, 0.5f}, true},
                                           ShapeCase{MeshKind::Cylinder, {0.5f, 0.5f, 0.5f}, true},
                                           ShapeCase{MeshKind::Capsule, {0.25f, 0.5f, 0.25f}, true},
                                           ShapeCase{MeshKind::Plane, {0.5f, 0.0f, 0.5f}, false},
                                           ShapeCase{MeshKind::Quad, {0.5f, 0.5f, 0.0f}, false}));

TEST(MeshGeometry, FlatShapesFaceWhereTheyAreSeenFrom) {
    // The plane is looked at from above, the quad by a camera looking down +Z.
    for (const Vec3& n : MeshGeometry::Primitive(MeshKind::Plane).normals) EXPECT_EQ(n, Vec3(0, 1, 0));
    for (const Vec3& n : MeshGeometry::Primitive(MeshKind::Quad).normals) EXPECT_EQ(n, Vec3(0, 0, -1));
}

TEST(MeshGeometry, DataMeshKeepsItsVertexOrderAndGetsOutwardNormals) {
    // A tetrahedron around the origin without normals; blend shapes index its vertices.
    std::vector<Vec3> positions{{0, 1, 0}, {-1, -1, -1}, {1, -1, -1}, {0, -1, 1}};
    std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    auto mesh = Mesh::FromData(positions, {}, indices);
    ASSERT_NE(mesh, nullptr);
    const MeshGeometry g = MeshGeometry::FromMesh(*mesh);
    EXPECT_EQ(g.positions, positions);
    EXPECT_EQ(g.indices, indices);
    ASSERT_EQ(g.normals.size(), positions.size());
    // Whichever way the author wound it, each smooth normal points along its vertex or against it everywhere.
    const float first = Vec3::Dot(g.normals[0], positions[0]);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_NEAR(g.normals[i].Length(), 1.0f, 1e-4f);
        EXPECT_GT(Vec3::Dot(g.normals[i], positions[i]) * first, 0.0f) << "vertex " << i;
    }
}

TEST(MeshGeometry, DataMeshWithNormalsKeepsThem) {
    std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Vec3> normals{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    auto mesh = Mesh::FromData(positions, normals, {0, 1, 2});
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(MeshGeometry::FromMesh(*mesh).normals, normals);
}

TEST(MeshGeometry, VertexOutsideEveryTriangleGetsAnUpNormal) {
    std::vector<Vec3> normals;
    MeshGeometry::SmoothNormals({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2}, normals);
    ASSERT_EQ(normals.size(), 4u);
    EXPECT_EQ(normals[3], Vec3::Up());
}

// Built-in boxes are drawn with back faces culled, so they are the reference for a
// closed shape facing out; a model mesh is culled only when it is one as well (or
// one wound inwards that is turned over).
MeshGeometry Reversed(MeshGeometry g) {
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) std::swap(g.indices[t + 1], g.indices[t + 2]);
    return g;
}

MeshGeometry Scaled(MeshGeometry g, float factor) {
    for (Vec3& p : g.positions) p = p * factor;
    return g;
}

// `first` with `second` moved by `offset` added as a second part of the same mesh.
MeshGeometry TwoParts(const MeshGeometry& first, const MeshGeometry& second, Vec3 offset) {
    MeshGeometry g = first;
    const auto base = static_cast<std::uint32_t>(g.positions.size());
    for (const Vec3& p : second.positions) g.positions.push_back(p + offset);
    g.normals.insert(g.normals.end(), second.normals.begin(), second.normals.end());
    g.uvs.insert(g.uvs.end(), second.uvs.begin(), second.uvs.end());
    for (std::uint32_t i : second.indices) g.indices.push_back(base + i);
    return g;
}

TEST(MeshGeometry, ClosingTellsHowTheTrianglesCloseRoundVolumes) {
    using Closure = MeshGeometry::Closure;
    const MeshGeometry box = MeshGeometry::Primitive(MeshKind::Box);
    auto withoutLastFace = [](MeshGeometry g) {
        g.indices.resize(g.indices.size() - 6);
        return g;
    };
    struct Case {
        const char* name;
        MeshGeometry geometry;
        Closure closure;
    };
    const Case cases[] = {
        {"box", box, Closure::Outward},
        {"box wound inwards", Reversed(box), Closure::Inward},
        {"box missing a face", withoutLastFace(box), Closure::Open},
        {"two boxes apart, facing out", TwoParts(box, box, {5, 0, 0}), Closure::Outward},
        {"two boxes apart, wound inwards", TwoParts(Reversed(box), Reversed(box), {5, 0, 0}),
         Closure::Inward},
        {"a box facing out and one inwards", TwoParts(box, Reversed(box), {5, 0, 0}), Closure::Mixed},
        // Side by side, face to face: the hidden faces lie in the planes of visible ones.
        {"two boxes face to face", TwoParts(box, Scaled(box, 0.5f), {0.75f, 0, 0}), Closure::Touching},
        {"two boxes face to face, wound inwards",
         TwoParts(Reversed(box), Reversed(Scaled(box, 0.5f)), {0, 0.75f, 0}), Closure::Touching},
        // Sharing a face's corners, the touching faces' edges are met twice each way.
        {"two boxes sharing a face", TwoParts(box, box, {1, 0, 0}), Closure::Open},
        {"plane", MeshGeometry::Primitive(MeshKind::Plane), Closure::Open},
        {"sphere", MeshGeometry::Primitive(MeshKind::Sphere), Closure::Outward},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.geometry.Closing(), c.closure) << c.name;
        EXPECT_EQ(c.geometry.IsClosedOutward(), c.closure == Closure::Outward) << c.name;
    }
}

TEST(MeshGeometry, DataMeshesClosedInwardsAreTurnedOutwardKeepingTheirVertices) {
    const MeshGeometry box = MeshGeometry::Primitive(MeshKind::Box);
    auto meshOf = [](const MeshGeometry& g) { return Mesh::FromData(g.positions, g.normals, g.indices); };
    const MeshGeometry inward = Reversed(box);
    const MeshGeometry turned = MeshGeometry::FromMesh(*meshOf(inward));
    EXPECT_TRUE(turned.IsClosedOutward());
    EXPECT_EQ(turned.positions, inward.positions) << "vertex order kept for blend shapes";
    EXPECT_EQ(turned.indices, box.indices);
    // What is not closed inwards keeps its winding.
    for (const MeshGeometry& kept : {TwoParts(box, Reversed(box), {5, 0, 0}),
                                     TwoParts(Reversed(box), Reversed(Scaled(box, 0.5f)), {0.75f, 0, 0})})
        EXPECT_EQ(MeshGeometry::FromMesh(*meshOf(kept)).indices, kept.indices);
    // A model without normals of its own gets them from its winding; turned over, they face out.
    const MeshGeometry made = MeshGeometry::FromMesh(*Mesh::FromData(inward.positions, {}, inward.indices));
    ASSERT_EQ(made.normals.size(), made.positions.size());
    for (std::size_t v = 0; v < made.positions.size(); ++v)
        EXPECT_GT(Vec3::Dot(made.normals[v], made.positions[v]), 0.0f) << "vertex " << v;
}

}  // namespace
}  // namespace epoch
