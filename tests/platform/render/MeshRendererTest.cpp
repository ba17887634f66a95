/*
 * Tests how a mesh renderer picks the material it draws with, how it keeps blend shape weights,
 * and how mesh data is checked when a mesh is built. A renderer draws with a shared material until
 * its colour or its own instance is asked for; from then on it draws with a private copy, which
 * lasts until another material is set. Weights are percentages tied to the current mesh and are
 * handed to the mesh to compute morphed positions. Bad indices are logged, while bad mesh data
 * yields no mesh and a reason.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Gives each test an engine with an empty loaded scene, and one blue material that the renderers
// it makes share.
class MeshRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        auto material = std::make_shared<Material>();
        material->name = "GatePositive";
        material->color = Color::Blue();
        gateMaterial = material;
    }
    MeshRenderer* MakeRenderer(const std::string& name, std::shared_ptr<const Mesh> mesh) {
        return engine.GetWorld().CreateObject(name)->AddComponent<MeshRenderer>(std::move(mesh),
                                                                                gateMaterial);
    }
    // A quad whose two blend shapes lift it and push it forward.
    static std::shared_ptr<const Mesh> MorphQuad() {
        // A blend shape stores one offset for each position, hence four equal vectors for the four
        // corners.
        std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::vector<Mesh::BlendShape> shapes{{"Lift", std::vector<Vec3>(4, {0, 2, 0})},
                                             {"Push", std::vector<Vec3>(4, {0, 0, 4})}};
        return Mesh::FromData(positions, {}, {0, 1, 2, 0, 2, 3}, shapes);
    }

    // Declared before the engine, so it is destroyed after it: the engine holds a pointer to this
    // sink and must not outlive it.
    CapturingLogSink log;
    Engine engine;
    std::shared_ptr<const Material> gateMaterial;
};

TEST_F(MeshRendererTest, OwnColourLeavesTheSharedAssetAndOtherRenderersAlone) {
    MeshRenderer* first = MakeRenderer("GateA", Mesh::Primitive(MeshKind::Box));
    MeshRenderer* second = MakeRenderer("GateB", Mesh::Primitive(MeshKind::Box));
    EXPECT_EQ(first->DrawnMaterial(), gateMaterial.get()) << "drawn with the shared asset until changed";

    // The first change of colour makes the private copy. The checks that follow compare addresses
    // as well as colours, since an equal colour alone would not show which material is drawn.
    first->SetColor({1, 1, 1, 0.5f});
    EXPECT_EQ(first->DrawnMaterial()->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(first->DrawnMaterial()->name, "GatePositive") << "the copy starts from the asset";
    EXPECT_EQ(first->SharedMaterial(), gateMaterial);
    EXPECT_EQ(second->DrawnMaterial(), gateMaterial.get());
    EXPECT_EQ(gateMaterial->color, Color::Blue());

    // Later changes go to the same copy.
    Material& instance = first->MaterialInstance();
    instance.emission = Color::Red();
    EXPECT_EQ(&first->MaterialInstance(), &instance);
    EXPECT_EQ(first->DrawnMaterial()->color, Color(1, 1, 1, 0.5f));
}

TEST_F(MeshRendererTest, SettingAMaterialDropsTheOwnCopy) {
    MeshRenderer* renderer = MakeRenderer("Gate", Mesh::Primitive(MeshKind::Box));
    renderer->SetColor(Color::Red());
    Material authored;
    authored.name = "GateNegative";
    authored.color = Color::Red();
    auto negative = std::make_shared<const Material>(authored);
    // The old copy was red and so is the new asset, so the colour could not tell them apart; the
    // address can.
    renderer->SetMaterial(negative);
    EXPECT_FALSE(renderer->HasMaterialInstance());
    EXPECT_EQ(renderer->DrawnMaterial(), negative.get());

    // With no asset and no copy there is nothing to draw with, yet asking for the instance must
    // still return a usable material.
    renderer->SetMaterial(nullptr);
    EXPECT_EQ(renderer->DrawnMaterial(), nullptr);
    EXPECT_EQ(renderer->MaterialInstance().color, Color::White()) << "no asset: a default copy";
}

TEST_F(MeshRendererTest, CopiedRendererGetsACopyOfTheOwnMaterial) {
    MeshRenderer* original = MakeRenderer("Gate", Mesh::Primitive(MeshKind::Box));
    original->SetColor(Color::Green());
    SceneObject* copy = engine.GetWorld().Instantiate(original->Object());
    auto* copied = copy->GetComponent<MeshRenderer>();
    // Changing the copy afterwards is what exposes a shared instance: had both renderers pointed
    // at one material, the original would turn yellow too.
    copied->SetColor(Color::Yellow());
    EXPECT_EQ(original->DrawnMaterial()->color, Color::Green());
    EXPECT_EQ(copied->DrawnMaterial()->color, Color::Yellow());
}

struct WeightCase {
    const char* name;
    float set;
    float read;
};
// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const WeightCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the engine fixture with the parameter interface, so that TEST_P can use both MakeRenderer
// and GetParam.
class BlendWeightTest : public MeshRendererTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(BlendWeightTest, WeightsAreClampedToPercent) {
    MeshRenderer* renderer = MakeRenderer("Rubber", MorphQuad());
    renderer->SetBlendShapeWeight(1, GetParam().set);
    // NaN compares unequal to everything, itself included, so a NaN that slipped past the clamp
    // would fail here instead of matching by chance.
    EXPECT_EQ(renderer->BlendShapeWeight(1), GetParam().read);
    EXPECT_EQ(renderer->BlendShapeWeight(0), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendWeightTest,
                         ::testing::Values(WeightCase{"Inside", 37.5f, 37.5f}, WeightCase{"Negative", -5, 0},
                                           WeightCase{"AboveFull", 150, 100}, WeightCase{"Full", 100, 100},
                                           WeightCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const ::testing::TestParamInfo<WeightCase>& param) {
                             // These become parts of test names, where GoogleTest accepts letters,
                             // digits and underscores, so the case names have no spaces and must
                             // differ.
                             return std::string(param.param.name);
                         });

TEST_F(MeshRendererTest, BlendShapeIndexOutsideTheMeshIsLoggedAndIgnored) {
    MeshRenderer* renderer = MakeRenderer("Rubber", MorphQuad());
    EXPECT_EQ(renderer->BlendShapeCount(), 2);
    // With two shapes the valid indices are 0 and 1, so 2 is the first one past the end. This
    // write and the read of -1 below log one error each.
    renderer->SetBlendShapeWeight(2, 50);
    EXPECT_EQ(renderer->BlendShapeWeight(-1), 0.0f);
    EXPECT_EQ(log.CountErrors(), 2u);
    EXPECT_TRUE(
        log.Contains("MeshRenderer on 'Rubber': weight set of blend shape 2, but the mesh has 2; ignored"));

    // A new mesh brings its own set of weights, all 0.
    renderer->SetBlendShapeWeight(0, 80);
    // Going through a mesh without shapes and back to an equal quad shows that the weight of 80 is
    // not remembered.
    renderer->SetMesh(Mesh::Primitive(MeshKind::Capsule));
    EXPECT_EQ(renderer->BlendShapeCount(), 0);
    renderer->SetMesh(MorphQuad());
    EXPECT_EQ(renderer->BlendShapeWeight(0), 0.0f);
}

TEST_F(MeshRendererTest, MorphedPositionsMixShapesByWeight) {
    MeshRenderer* renderer = MakeRenderer("Rubber", MorphQuad());
    renderer->SetBlendShapeWeight(0, 50);
    renderer->SetBlendShapeWeight(1, 25);
    std::vector<Vec3> morphed;
    const std::vector<float>& weights = renderer->BlendShapeWeights();
    renderer->GetMesh()->MorphedPositions(weights.data(), static_cast<int>(weights.size()), morphed);
    ASSERT_EQ(morphed.size(), 4u);
    // Corner 2 starts at (1, 1, 0). Half of the lift adds 1 to y and a quarter of the push adds 1
    // to z, which gives (1, 2, 1).
    EXPECT_EQ(morphed[2], Vec3(1, 2, 1));
    EXPECT_EQ(renderer->GetMesh()->BlendShapeIndex("Push"), 1);
    EXPECT_EQ(renderer->GetMesh()->BlendShapeIndex("Twist"), -1);
}

// Each case breaks one rule and keeps the others, so the reported problem can have just one cause.
struct BadMeshCase {
    const char* name;
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> indices;
    std::vector<Mesh::BlendShape> shapes;
    const char* problem;
};
void PrintTo(const BadMeshCase& c, std::ostream* out) {
    *out << c.name;
}

class BadMeshTest : public ::testing::TestWithParam<BadMeshCase> {};

TEST_P(BadMeshTest, IsRefusedWithTheReason) {
    const BadMeshCase& c = GetParam();
    std::string problem;
    // Three positions make one valid triangle, so index 3 is already out of range. Empty normals
    // are accepted, while a list of the wrong length is not.
    auto mesh = Mesh::FromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, c.normals, c.indices, c.shapes, &problem);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(problem, c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshTest,
    ::testing::Values(
        BadMeshCase{"Normals", {{0, 0, 1}}, {0, 1, 2}, {}, "mesh has 1 normals for 3 positions"},
        BadMeshCase{"PartialTriangle", {}, {0, 1}, {}, "mesh index count 2 is not a multiple of 3"},
        BadMeshCase{"IndexRange", {}, {0, 1, 3}, {}, "mesh index 3 is out of range for 3 positions"},
        BadMeshCase{"ShapeDeltas",
                    {},
                    {0, 1, 2},
                    {{"Stretch", {{0, 1, 0}}}},
                    "blend shape 'Stretch' has 1 deltas for 3 positions"}),
    [](const ::testing::TestParamInfo<BadMeshCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace epoch
