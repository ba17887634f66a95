#include "app/frontend/MeshBatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/camera/RenderTexture.h"
#include "platform/render/Material.h"

#include "platform/render/RenderWorld.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

// A camera at the origin looking down +Z, as the batcher sees it.
class MeshBatcherTest : public ::testing::Test {
protected:
    MeshBatcher::View View(std::uint32_t mask = 0xFFFFFFFFu) const {
        const Mat4 projection = Mat4::Perspective(60, 0.5625f, 0.3f, 500);
        return {projection, Vec3::Zero(), Vec3::Forward(), mask};
    }
    const MeshBatcher& Build(std::uint32_t mask = 0xFFFFFFFFu) {
        batcher.Build(RenderWorld::Of(scene.engine), View(mask));
        return batcher;
    }

    test::SceneFixture scene;
    MeshBatcher batcher;
};

TEST_F(MeshBatcherTest, RepeatedShapesBecomeOneInstancedDrawEachWhateverTheirColour) {
    const Color colors[] = {Color::Red(), Color::Green(), Color::Blue()};
    for (int i = 0; i < 300; ++i)
        scene.AddMesh(MeshKind::Box, colors[i % 3],
                      {static_cast<float>(i % 10) - 5, 0, 20.0f + static_cast<float>(i / 10)});
    for (int i = 0; i < 200; ++i)
        scene.AddMesh(MeshKind::Sphere, Color::White(),
                      {0, static_cast<float>(i % 10) - 5, 30.0f + static_cast<float>(i / 10)});
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.OpaqueDraws().size(), 2u);
    EXPECT_TRUE(b.TransparentDraws().empty());
    EXPECT_EQ(b.Instances().size(), 500u);
    std::uint32_t boxes = 0;
    for (const MeshBatcher::Draw& draw : b.OpaqueDraws()) {
        if (draw.kind == MeshKind::Box) boxes = draw.instanceCount;
        // Each instance carries its own renderer's colour.
        for (std::uint32_t i = draw.firstInstance; i < draw.firstInstance + draw.instanceCount; ++i)
            if (draw.kind == MeshKind::Sphere) {
                EXPECT_EQ(b.Instances()[i].color[0], 1.0f);
            }
    }
    EXPECT_EQ(boxes, 300u);
}

TEST_F(MeshBatcherTest, FarRoundShapesUseTheCoarseCutAndBoxesNeverSplit) {
    // Enough boxes for one instanced draw (too many vertices to merge), near and far.
    for (int i = 0; i < 100; ++i) {
        scene.AddMesh(MeshKind::Box, Color::White(), {static_cast<float>(i % 10) - 5, 0, 30});
        scene.AddMesh(MeshKind::Box, Color::White(), {static_cast<float>(i % 10) - 5, 0, 200});
    }
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 0, 3});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 0, 200});
    MeshBatcher::View view = View();
    view.pixelsPerUnit = 480 * 0.5f * view.viewProjection.m[1][1];
    batcher.Build(RenderWorld::Of(scene.engine), view);
    ASSERT_EQ(batcher.OpaqueDraws().size(), 2u) << "the two spheres merged, the boxes instanced";
    const MeshBatcher::Draw& spheres = batcher.OpaqueDraws()[0];
    const MeshBatcher::Draw& boxes = batcher.OpaqueDraws()[1];
    ASSERT_TRUE(spheres.merged);
    EXPECT_FALSE(boxes.merged);
    EXPECT_EQ(boxes.kind, MeshKind::Box);
    EXPECT_EQ(boxes.instanceCount, 200u);
    // The near sphere in the full cut, then the far one in the coarse cut.
    const int full = MeshGeometry::Primitive(MeshKind::Sphere, MeshGeometry::Detail::Full).VertexCount();
    const int coarse = MeshGeometry::Primitive(MeshKind::Sphere, MeshGeometry::Detail::Coarse).VertexCount();
    ASSERT_LT(coarse, full);
    const auto& vertices = batcher.MergedVertices();
    ASSERT_EQ(vertices.size(), static_cast<std::size_t>(full + coarse));
    EXPECT_NEAR(vertices[0].position[2], 3, 0.51f);
    EXPECT_NEAR(vertices.back().position[2], 200, 0.51f) << "only the far one";
}

// A data mesh too large to merge (with a blend shape lifting it when asked).
std::shared_ptr<const Mesh> LargeMesh(bool morphing = false) {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < MeshBatcher::kMergeMeshVertices + 3; i += 3) {
        const float x = static_cast<float>(i) * 0.001f;
        positions.insert(positions.end(), {{x, 0, 0}, {x + 0.1f, 0, 0}, {x, 0.1f, 0}});
        indices.insert(indices.end(), {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
                                       static_cast<std::uint32_t>(i + 2)});
    }
    std::vector<Mesh::BlendShape> shapes;
    if (morphing) shapes.push_back({"lift", std::vector<Vec3>(positions.size(), Vec3{0, 1, 0})});
    return Mesh::FromData(std::move(positions), {}, std::move(indices), std::move(shapes));
}

TEST_F(MeshBatcherTest, TransparentMeshesDrawFarToNearAndShareOnlyWithNeighbours) {
    const auto glass = [](Color c) { return c.WithAlpha(0.5f); };
    scene.AddMesh(MeshKind::Box, glass(Color::Red()), {0, 0, 10}, Vec3::One(), RenderMode::Transparent);
    scene.AddMesh(MeshKind::Box, glass(Color::Red()), {0, 0, 30}, Vec3::One(), RenderMode::Transparent);
    scene.AddMesh(MeshKind::Sphere, glass(Color::Blue()), {0, 0, 20}, Vec3::One(), RenderMode::Transparent);
    scene.AddMesh(MeshKind::Box, Color::Green(), {0, 0, 40});
    {
        const MeshBatcher& b = Build();
        ASSERT_EQ(b.OpaqueDraws().size(), 1u);
        ASSERT_EQ(b.TransparentDraws().size(), 1u) << "three neighbours of two shapes merge into one draw";
        const MeshBatcher::Draw& draw = b.TransparentDraws()[0];
        ASSERT_TRUE(draw.merged);
        EXPECT_TRUE(draw.doubleSided);
        // Their triangles keep the far to near order: the box at 30, the sphere, the box at 10.
        const auto& vertices = b.MergedVertices();
        const int box = MeshGeometry::Primitive(MeshKind::Box).VertexCount();
        ASSERT_EQ(draw.indexCount, b.MergedIndices().size());
        EXPECT_NEAR(vertices.front().position[2], 30, 0.51f);
        EXPECT_NEAR(vertices[static_cast<std::size_t>(box)].position[2], 20, 0.51f);
        EXPECT_NEAR(vertices.back().position[2], 10, 0.51f);
        EXPECT_GE(b.MergedIndices().back(), vertices.size() - static_cast<std::size_t>(box))
            << "the last triangles are the near box's";
        EXPECT_FLOAT_EQ(vertices.front().color[3], 0.5f);
    }
    // A mesh that may not merge between them keeps them apart, and a run of one shape stays instanced.
    scene.AddMesh(LargeMesh(), test::SceneFixture::Flat(glass(Color::White()), RenderMode::Transparent),
                  {0, 0, 25});
    scene.AddMesh(MeshKind::Box, glass(Color::Red()), {1, 0, 35}, Vec3::One(), RenderMode::Transparent);
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.TransparentDraws().size(), 3u);
    const MeshBatcher::Draw& far = b.TransparentDraws()[0];
    EXPECT_FALSE(far.merged);
    EXPECT_EQ(far.kind, MeshKind::Box);
    EXPECT_EQ(far.instanceCount, 2u) << "the boxes at 35 and 30";
    EXPECT_EQ(b.Instances()[far.firstInstance].model[14], 35);
    EXPECT_FALSE(b.TransparentDraws()[1].merged) << "the large mesh at 25";
    EXPECT_EQ(b.TransparentDraws()[1].kind, MeshKind::Custom);
    EXPECT_TRUE(b.TransparentDraws()[2].merged) << "the sphere at 20 and the box at 10";
}

// A painted triangle facing -Z whose first corner is (1, 1, 1), offset by `shift` so
// every call makes a distinct mesh.
std::shared_ptr<const Mesh> PaintedTriangle(float shift) {
    return Mesh::FromData({{1, 1, 1}, {shift, 0, 1}, {0, 1 + shift, 1}}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
                          {{1, 0.5f, 0.25f, 1}, Color::White(), Color::White()}, {0, 1, 2}, {}, nullptr);
}

TEST_F(MeshBatcherTest, DistinctSmallMeshesMergeIntoOneDrawPlacedAndColouredInTheWorld) {
    auto tinted = std::make_shared<Material>();
    tinted->color = {0.5f, 1, 1, 1};
    tinted->emission = {0.1f, 0.2f, 0.3f, 1};
    // Three models of one mesh each (drawn from both sides) and two closed shapes (culled).
    scene.AddMesh(PaintedTriangle(0.1f), tinted, {0, 0, 10}, {2, 1, 0.5f});
    scene.AddMesh(PaintedTriangle(0.2f), tinted, {3, 0, 10});
    scene.AddMesh(PaintedTriangle(0.3f), tinted, {-3, 0, 10});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 2, 10});
    scene.AddMesh(MeshKind::Capsule, Color::White(), {0, -2, 10});
    const MeshBatcher& b = Build();
    EXPECT_TRUE(b.Instances().empty());
    EXPECT_EQ(b.MergedCount(), 5u);
    ASSERT_EQ(b.OpaqueDraws().size(), 2u) << "one merged draw per sidedness";
    EXPECT_FALSE(b.OpaqueDraws()[0].doubleSided);
    EXPECT_TRUE(b.OpaqueDraws()[1].doubleSided);
    const std::size_t shapes =
        static_cast<std::size_t>(MeshGeometry::Primitive(MeshKind::Sphere).VertexCount() +
                                 MeshGeometry::Primitive(MeshKind::Capsule).VertexCount());
    ASSERT_EQ(b.MergedVertices().size(), shapes + 9);
    EXPECT_EQ(b.OpaqueDraws()[1].firstIndex, b.OpaqueDraws()[0].indexCount);
    EXPECT_EQ(b.OpaqueDraws()[1].indexCount, 9u);
    // Every index points into the vertices of its own draw.
    for (std::uint32_t i = 0; i < b.OpaqueDraws()[0].indexCount; ++i) ASSERT_LT(b.MergedIndices()[i], shapes);
    for (std::uint32_t i = b.OpaqueDraws()[1].firstIndex; i < b.MergedIndices().size(); ++i)
        ASSERT_GE(b.MergedIndices()[i], shapes);

    // The scaled triangle's painted corner: placed, its normal by the inverse
    // transpose, its paint times the material's colour, the material's emission.
    const MeshBatcher::MergedVertex* corner = nullptr;
    for (const MeshBatcher::MergedVertex& v : b.MergedVertices())
        if (std::fabs(v.position[0] - 2) < 1e-5f && std::fabs(v.position[1] - 1) < 1e-5f &&
            std::fabs(v.position[2] - 10.5f) < 1e-5f)
            corner = &v;
    ASSERT_NE(corner, nullptr) << "(1, 1, 1) scaled by (2, 1, 0.5) and moved to (0, 0, 10)";
    EXPECT_FLOAT_EQ(corner->normal[0], 0);
    EXPECT_FLOAT_EQ(corner->normal[2], -2);
    EXPECT_FLOAT_EQ(corner->color[0], 0.5f);
    EXPECT_FLOAT_EQ(corner->color[1], 0.5f);
    EXPECT_FLOAT_EQ(corner->color[2], 0.25f);
    EXPECT_FLOAT_EQ(corner->color[3], 1);
    EXPECT_FLOAT_EQ(corner->emission[2], 0.3f);
}

// The terrain and the road under everything: drawn after the rest, the road first
// (the smaller), so what stands on them and the road over the terrain are in the
// depth buffer before their hidden pixels would be filled. Neither is merged, though
// the terrain's plane alone is small enough.
TEST_F(MeshBatcherTest, TheBackdropDrawsLastSmallerFirstAndIsNeverMerged) {
    // The terrain's centre is nearer than the road's, so near to far alone would draw it first.
    MeshRenderer* terrain = scene.AddMesh(MeshKind::Plane, Color::Green(), {0, -1, 60}, {400, 1, 400});
    MeshRenderer* road = scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 150}, {8, 0.3f, 200});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 1, 10});
    scene.AddMesh(MeshKind::Capsule, Color::White(), {1, 1, 12});
    scene.AddMesh(MeshKind::Quad, Color::White(), {-1, 1, 12});
    scene.AddMesh(MeshKind::Plane, Color::White(), {-2, 1, 14});
    scene.AddMesh(MeshKind::Box, Color::White(), {2, 1, 20});
    const MeshBatcher& b = Build();
    EXPECT_EQ(b.VisibleCount(), 7u);
    const std::vector<MeshBatcher::Draw>& draws = b.OpaqueDraws();
    ASSERT_GE(draws.size(), 3u);
    const MeshBatcher::Draw& last = draws.back();
    const MeshBatcher::Draw& beforeLast = draws[draws.size() - 2];
    EXPECT_EQ(last.renderer, terrain);
    EXPECT_FALSE(last.merged);
    EXPECT_EQ(last.instanceCount, 1u);
    EXPECT_EQ(beforeLast.renderer, road);
    EXPECT_FALSE(beforeLast.merged);
    EXPECT_EQ(beforeLast.instanceCount, 1u) << "the small box stays out of the road's draw";
    EXPECT_EQ(b.MergedCount(), 5u)
        << "the small shapes merge (one draw per sidedness), the backdrop does not";
    for (std::size_t i = 0; i + 2 < draws.size(); ++i) EXPECT_NE(draws[i].renderer, terrain);
}

// Which side is drawn: models wound inwards (as the shipped ones load) are turned
// over and culled with the closed shapes; a renderer placed mirrored, whose winding
// the placement turns over, is drawn from both sides, merged or instanced.
TEST_F(MeshBatcherTest, ClosedModelsAreCulledAndMirroredRenderersDrawnFromBothSides) {
    auto inwardBox = [](float size) {
        MeshGeometry g = MeshGeometry::Primitive(MeshKind::Box);
        for (Vec3& p : g.positions) p = p * size;
        for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3)
            std::swap(g.indices[t + 1], g.indices[t + 2]);
        return Mesh::FromData(g.positions, g.normals, g.indices);
    };
    const auto white = test::SceneFixture::Flat(Color::White());
    scene.AddMesh(inwardBox(1), white, {-2, 0, 10});
    scene.AddMesh(inwardBox(0.5f), white, {2, 0, 10});
    scene.AddMesh(inwardBox(0.8f), white, {0, 2, 10}, {-1, 1, 1});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, -2, 10});
    scene.AddMesh(MeshKind::Capsule, Color::White(), {0, -2, 12}, {1, -1, 1});
    {
        const MeshBatcher& b = Build();
        ASSERT_EQ(b.OpaqueDraws().size(), 2u) << "one merged draw per sidedness";
        EXPECT_FALSE(b.OpaqueDraws()[0].doubleSided);
        EXPECT_TRUE(b.OpaqueDraws()[1].doubleSided);
        const auto box = static_cast<std::size_t>(MeshGeometry::Primitive(MeshKind::Box).IndexCount());
        const auto sphere = static_cast<std::size_t>(MeshGeometry::Primitive(MeshKind::Sphere).IndexCount());
        const auto capsule =
            static_cast<std::size_t>(MeshGeometry::Primitive(MeshKind::Capsule).IndexCount());
        EXPECT_EQ(b.OpaqueDraws()[0].indexCount, 2 * box + sphere) << "the two models and the sphere";
        EXPECT_EQ(b.OpaqueDraws()[1].indexCount, box + capsule) << "the mirrored model and capsule";
    }
    // Instanced boxes: the mirrored ones in a draw of their own, from both sides.
    for (int i = 0; i < 300; ++i)
        scene.AddMesh(MeshKind::Box, Color::White(), {static_cast<float>(i % 10) - 5, 0, 20},
                      {i % 3 == 0 ? -1.0f : 1.0f, 1, 1});
    const MeshBatcher& b = Build();
    int mirrored = 0;
    int culled = 0;
    for (const MeshBatcher::Draw& draw : b.OpaqueDraws())
        if (!draw.merged) (draw.doubleSided ? mirrored : culled) += static_cast<int>(draw.instanceCount);
    EXPECT_EQ(mirrored, 100);
    EXPECT_EQ(culled, 200);
}

TEST_F(MeshBatcherTest, WhatMergingWouldNotSaveOrMayNotTakeStaysInstanced) {
    // A lone small group (the sphere) beside a group too large to merge (the boxes).
    for (int i = 0; i < 300; ++i)
        scene.AddMesh(MeshKind::Box, Color::White(),
                      {static_cast<float>(i % 10) - 5, 0, 20.0f + static_cast<float>(i / 10)});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 0, 10});
    {
        const MeshBatcher& b = Build();
        EXPECT_EQ(b.OpaqueDraws().size(), 2u);
        EXPECT_TRUE(b.MergedVertices().empty());
        EXPECT_EQ(b.Instances().size(), 301u);
    }
    // Two small models and a morphed one merge; a mesh showing a camera's picture never does.
    auto picture = std::make_shared<RenderTexture>(64, 64);
    ASSERT_TRUE(picture->Create());
    auto screen = std::make_shared<Material>();
    screen->renderTexture = picture;
    Mesh::BlendShape lift{"lift", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};
    auto morphing = Mesh::FromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 1, 2}, {lift});
    const MeshRenderer* pictured = scene.AddMesh(PaintedTriangle(0.1f), screen, {0, 1, 10});
    scene.AddMesh(morphing, test::SceneFixture::Flat(Color::White()), {1, 1, 10})->SetBlendShapeWeight(0, 50);
    scene.AddMesh(PaintedTriangle(0.2f), test::SceneFixture::Flat(Color::White()), {2, 1, 10});
    scene.AddMesh(PaintedTriangle(0.3f), test::SceneFixture::Flat(Color::White()), {3, 1, 10});
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.OpaqueDraws().size(), 4u) << "the three models merged; the pictured, boxes, sphere";
    EXPECT_TRUE(b.OpaqueDraws()[0].merged);
    EXPECT_EQ(b.MergedCount(), 3u);
    int pictures = 0;
    int morphs = 0;
    for (const MeshBatcher::Draw& draw : b.OpaqueDraws()) {
        if (draw.texture) {
            ++pictures;
            EXPECT_EQ(draw.renderer, pictured);
            EXPECT_FALSE(draw.merged);
        }
        morphs += draw.morphed ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(morphs, 0);
}

TEST_F(MeshBatcherTest, KeepsAMeshsGeometryUntilTheMeshIsGone) {
    MeshRenderer* first =
        scene.AddMesh(PaintedTriangle(0.1f), test::SceneFixture::Flat(Color::White()), {0, 0, 10});
    scene.AddMesh(PaintedTriangle(0.2f), test::SceneFixture::Flat(Color::White()), {1, 0, 10});
    Build();
    EXPECT_EQ(batcher.KeptGeometryCount(), 2u);
    Build();
    EXPECT_EQ(batcher.KeptGeometryCount(), 2u) << "kept across frames";
    scene.engine.GetWorld().Destroy(&first->Object());
    scene.engine.Tick(1.0f / 60);  // destroyed at the end of the frame, its mesh with it
    batcher.Sweep();
    EXPECT_EQ(batcher.KeptGeometryCount(), 1u);
    EXPECT_EQ(Build().MergedCount(), 0u) << "one model left: nothing to merge it with";
}

TEST_F(MeshBatcherTest, SkipsWhatTheCameraCannotSee) {
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 10});
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, -10});            // behind the camera
    scene.AddMesh(MeshKind::Box, Color::White(), {400, 0, 10});           // far outside the side
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 900});            // past the far plane
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 10}, {1, 0, 1});  // flattened to nothing
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 10})->Object().SetLayer(3);
    // A large box whose centre is off screen still shows its near part.
    scene.AddMesh(MeshKind::Box, Color::White(), {12, 0, 10}, {20, 1, 1});
    EXPECT_EQ(Build().VisibleCount(), 3u);
    EXPECT_EQ(Build(~(1u << 3)).VisibleCount(), 2u) << "the layer-3 box is masked out";
}

TEST_F(MeshBatcherTest, MeshesWhollyPastTheFogsEndAreSkipped) {
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 100});
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 200});  // 0.87 across: all past 150
    // A model is kept while the sphere holding its vertices (1.73 round its origin) reaches in.
    scene.AddMesh(PaintedTriangle(0.1f), test::SceneFixture::Flat(Color::White()), {0, 0, 151});
    // Its near part reaches in from 300 to about 127.
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 300}, {200, 200, 200});
    EXPECT_EQ(Build().VisibleCount(), 4u) << "no fog, nothing hidden";
    MeshBatcher::View view = View();
    view.hiddenBeyond = 150;
    batcher.Build(RenderWorld::Of(scene.engine), view);
    EXPECT_EQ(batcher.VisibleCount(), 3u) << "only the small box at 200 is wholly in the fog";
}

TEST_F(MeshBatcherTest, DataMeshesAreCulledByTheirReachAndMorphedOnesMergeWithTheirShapesMixedIn) {
    Mesh::BlendShape lift{"lift", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};
    auto morphing = Mesh::FromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 1, 2}, {lift});
    ASSERT_NE(morphing, nullptr);
    EXPECT_FLOAT_EQ(morphing->BoundingRadius(), 2.0f) << "the farthest vertex plus the shape's offset";
    // A strip whose origin stands behind the camera but whose far end reaches in front.
    auto strip = Mesh::FromData({{-1, 0, 0}, {1, 0, 0}, {0, 0, 40}}, {}, {0, 1, 2});
    ASSERT_NE(strip, nullptr);
    auto material = test::SceneFixture::Flat(Color::White());
    scene.AddMesh(morphing, material, {0, 0, -50});                        // behind: culled
    MeshRenderer* reaching = scene.AddMesh(strip, material, {0, 0, -20});  // reaches into view
    MeshRenderer* a = scene.AddMesh(morphing, material, {0, 0, 5});
    MeshRenderer* b2 = scene.AddMesh(morphing, material, {1, 0, 5});
    a->SetBlendShapeWeight(0, 50);
    b2->SetBlendShapeWeight(0, 100);
    {
        const MeshBatcher& b = Build();
        EXPECT_EQ(b.VisibleCount(), 3u);
        ASSERT_EQ(b.OpaqueDraws().size(), 1u) << "the strip and the two morphed renderers in one draw";
        EXPECT_TRUE(b.OpaqueDraws()[0].merged);
        EXPECT_EQ(b.MergedCount(), 3u);
        // The lifted corners: half the shape at (0, 0, 5), all of it at (1, 0, 5).
        int lifted = 0;
        for (const MeshBatcher::MergedVertex& v : b.MergedVertices()) {
            if (v.position[0] == 0 && v.position[1] == 1.5f && v.position[2] == 5) ++lifted;
            if (v.position[0] == 1 && v.position[1] == 2 && v.position[2] == 5) ++lifted;
        }
        EXPECT_EQ(lifted, 2);
        EXPECT_NE(reaching, nullptr);
    }
    // A morphed mesh too large to merge draws alone.
    scene.AddMesh(LargeMesh(true), material, {0, -1, 6})->SetBlendShapeWeight(0, 30);
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.OpaqueDraws().size(), 2u);
    const MeshBatcher::Draw& alone = b.OpaqueDraws()[1];
    EXPECT_TRUE(alone.morphed);
    EXPECT_FALSE(alone.merged);
    EXPECT_EQ(alone.instanceCount, 1u);
}

TEST_F(MeshBatcherTest, NormalMatrixUndoesNonUniformScale) {
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 10}, {4, 1, 0.5f});
    const MeshBatcher::Instance& instance = Build().Instances().at(0);
    // The inverse transpose of diag(4, 1, 0.5).
    EXPECT_FLOAT_EQ(instance.normal[0], 0.25f);
    EXPECT_FLOAT_EQ(instance.normal[4], 1.0f);
    EXPECT_FLOAT_EQ(instance.normal[8], 2.0f);
    EXPECT_FLOAT_EQ(instance.model[0], 4.0f);
    EXPECT_FLOAT_EQ(instance.model[14], 10.0f);
}

TEST_F(MeshBatcherTest, RendererWithoutMaterialDrawsWhiteAndOneWithItsOwnColourKeepsIt) {
    scene.AddMesh(Mesh::Primitive(MeshKind::Box), nullptr, {0, 0, 10});
    MeshRenderer* tinted = scene.AddMesh(MeshKind::Box, Color::Red(), {1, 0, 10});
    tinted->SetColor(Color::Yellow());
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.Instances().size(), 2u);
    bool sawWhite = false;
    bool sawYellow = false;
    for (const MeshBatcher::Instance& i : b.Instances()) {
        sawWhite = sawWhite || (i.color[0] == 1 && i.color[1] == 1 && i.color[2] == 1);
        sawYellow = sawYellow || (i.color[0] == 1 && i.color[1] == Color::Yellow().g);
    }
    EXPECT_TRUE(sawWhite);
    EXPECT_TRUE(sawYellow);
}

}  // namespace
}  // namespace epoch
