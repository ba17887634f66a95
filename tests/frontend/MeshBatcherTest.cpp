#include "app/frontend/MeshBatcher.h"

#include <gtest/gtest.h>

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
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 0, 3});
    scene.AddMesh(MeshKind::Sphere, Color::White(), {0, 0, 200});
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 3});
    scene.AddMesh(MeshKind::Box, Color::White(), {0, 0, 200});
    MeshBatcher::View view = View();
    view.pixelsPerUnit = 480 * 0.5f * view.viewProjection.m[1][1];
    batcher.Build(RenderWorld::Of(scene.engine), view);
    ASSERT_EQ(batcher.OpaqueDraws().size(), 3u);
    int coarseSpheres = 0;
    for (const MeshBatcher::Draw& draw : batcher.OpaqueDraws()) {
        if (draw.kind == MeshKind::Box) {
            EXPECT_EQ(draw.instanceCount, 2u);
        } else {
            EXPECT_EQ(draw.instanceCount, 1u);
            if (draw.detail == MeshGeometry::Detail::Coarse) {
                ++coarseSpheres;
                EXPECT_EQ(batcher.Instances()[draw.firstInstance].model[14], 200) << "only the far one";
            }
        }
    }
    EXPECT_EQ(coarseSpheres, 1);
}

TEST_F(MeshBatcherTest, TransparentMeshesDrawFarToNearAndShareOnlyWithNeighbours) {
    scene.AddMesh(MeshKind::Box, Color::Red().WithAlpha(0.5f), {0, 0, 10}, Vec3::One(),
                  RenderMode::Transparent);
    scene.AddMesh(MeshKind::Box, Color::Red().WithAlpha(0.5f), {0, 0, 30}, Vec3::One(),
                  RenderMode::Transparent);
    scene.AddMesh(MeshKind::Sphere, Color::Blue().WithAlpha(0.5f), {0, 0, 20}, Vec3::One(),
                  RenderMode::Transparent);
    scene.AddMesh(MeshKind::Box, Color::Green(), {0, 0, 40});
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.OpaqueDraws().size(), 1u);
    ASSERT_EQ(b.TransparentDraws().size(), 3u) << "the sphere between them keeps the two boxes apart";
    const auto depthOf = [&](const MeshBatcher::Draw& d) { return b.Instances()[d.firstInstance].model[14]; };
    EXPECT_EQ(depthOf(b.TransparentDraws()[0]), 30);
    EXPECT_EQ(depthOf(b.TransparentDraws()[1]), 20);
    EXPECT_EQ(depthOf(b.TransparentDraws()[2]), 10);
    EXPECT_EQ(b.TransparentDraws()[1].kind, MeshKind::Sphere);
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

TEST_F(MeshBatcherTest, DataMeshesAreCulledByTheirReachAndMorphedOnesDrawAlone) {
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
    const MeshBatcher& b = Build();
    ASSERT_EQ(b.OpaqueDraws().size(), 3u);
    int morphed = 0;
    for (const MeshBatcher::Draw& draw : b.OpaqueDraws()) {
        if (draw.morphed) {
            ++morphed;
            EXPECT_EQ(draw.mesh, morphing.get());
            EXPECT_EQ(draw.instanceCount, 1u);
        } else {
            EXPECT_EQ(draw.renderer, reaching);
        }
    }
    EXPECT_EQ(morphed, 2);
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
