/*
 * Loads the gate templates from the shipped content directory into an engine, places copies of
 * them and checks what a player would see: label, frame, panel colour and the state after hits.
 * The fixture's setup has to load the content before a copy can be made, and the engine and log it
 * prepares are shared by the helpers and test bodies. The layer gate test runs once per layer kind
 * and waits between hits. The last two tests leave the shipped templates aside: one writes faulty
 * JSON to a temporary directory and searches the load report, the other builds a bad group in code
 * and searches the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "tests/track/GateFixture.h"
#include "track/DoubleGateManager.h"

namespace epoch::test {
namespace {

// The gate templates as shipped in content/templates, loaded by the content library.
class ShippedGatesTest : public GateFixture {
protected:
    // A problem in the content becomes a failure of its own without ending the setup, so one run
    // names them all and the test body still runs. Both registrations come before Load.
    void SetUp() override {
        GateFixture::SetUp();
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        for (const std::string& problem : report.Problems()) ADD_FAILURE() << problem;
    }
    // An ASSERT can't be used here because the method returns a value, so an unknown name is
    // recorded as a failure and null goes back. Callers assert on the result before using it.
    SceneObject* Copy(const std::string& name) {
        SceneObject* source = ContentLibrary::Of(engine).Template(name);
        EXPECT_NE(source, nullptr) << name;
        return source ? world().Instantiate(*source) : nullptr;
    }
};

TEST_F(ShippedGatesTest, EveryPlainGateReadsItsSignedAmountAndStatistic) {
    const struct {
        const char* name;
        const char* label;
        bool positive;
    } gates[] = {{"Gate Power +", "+5\nPower", true},          {"Gate Power -", "-5\nPower", false},
                 {"Gate Range +", "+5\nRange", true},          {"Gate Range -", "-5\nRange", false},
                 {"Gate Fire Rate +", "+10\nFire Rate", true}, {"Gate Fire Rate -", "-10\nFire Rate", false}};
    for (const auto& g : gates) {
        SceneObject* object = Copy(g.name);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->CompareTag("Gate"));
        auto* gate = object->GetComponent<NormalGateController>();
        ASSERT_NE(gate, nullptr) << g.name;
        EXPECT_EQ(Text(*gate), g.label);
        EXPECT_EQ(Shows(gate->PositiveModel), g.positive) << g.name;
        EXPECT_EQ(Shows(gate->NegativeModel), !g.positive) << g.name;
        ASSERT_TRUE(gate->GradientMeshRenderer);
        EXPECT_EQ(gate->GradientMeshRenderer->SharedMaterial(),
                  g.positive ? gate->GatePositiveGradientMaterial : gate->GateNegativeGradientMaterial);
        // Keeps the comparison above meaningful: if both signs shared one material, it would pass
        // whichever sign the gate had picked.
        EXPECT_NE(gate->GatePositiveGradientMaterial, gate->GateNegativeGradientMaterial) << g.name;
        EXPECT_TRUE(gate->GateParticle);
    }
}

// The frames are models painted in their colours (green with a plus, red with a minus):
// a gate whose amount changes sign shows the other frame in its own paint, untinted, and
// tints its white panel with the new sign's colour.
TEST_F(ShippedGatesTest, AGateThatChangesSignShowsTheOtherFrameInItsOwnColours) {
    SceneObject* object = Copy("Gate Power -");
    ASSERT_NE(object, nullptr);
    auto* gate = object->GetComponent<NormalGateController>();
    ASSERT_NE(gate, nullptr);
    auto frameOf = [](const ObjectHandle& model) -> MeshRenderer* {
        return model ? model->GetComponent<MeshRenderer>() : nullptr;
    };
    MeshRenderer* positive = frameOf(gate->PositiveModel);
    MeshRenderer* negative = frameOf(gate->NegativeModel);
    ASSERT_TRUE(positive && negative && gate->GradientMeshRenderer);
    EXPECT_NE(positive->GetMesh(), negative->GetMesh()) << "each sign has a frame of its own";
    // The amounts alternate in sign and grow in size so that the gate should cross zero in each
    // round: counted from the -5 on its label they make 15, -15 and 25. The expected side is still
    // read from BuffAmount after the call, not from the argument.
    for (const float amount : {20.0f, -30.0f, 40.0f}) {
        gate->BuffGateAmount(amount);
        const bool good = gate->BuffAmount >= 0;
        SCOPED_TRACE(gate->BuffAmount);
        MeshRenderer* shown = good ? positive : negative;
        EXPECT_TRUE(Shows(good ? gate->PositiveModel : gate->NegativeModel));
        EXPECT_FALSE(Shows(good ? gate->NegativeModel : gate->PositiveModel));
        ASSERT_TRUE(shown->DrawnMaterial());
        EXPECT_EQ(shown->DrawnMaterial()->color, Color::White()) << "a tint would darken the frame's paint";
        const Material* panel = gate->GradientMeshRenderer->DrawnMaterial();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->color,
                  (good ? gate->GatePositiveGradientMaterial : gate->GateNegativeGradientMaterial)->color);
        EXPECT_EQ(panel->renderMode, RenderMode::Transparent);
        // The sign's own channel must be more than twice the opposite one: with green at 0.8, red
        // has to stay below 0.4. The strict comparison also rejects a black panel, as 0 is not
        // above 0.
        EXPECT_GT(good ? panel->color.g : panel->color.r, 2 * (good ? panel->color.r : panel->color.g));
    }
}

TEST_F(ShippedGatesTest, TheGroupTakesItsOtherGateAlong) {
    SceneObject* object = Copy("Gate Group");
    ASSERT_NE(object, nullptr);
    auto* group = object->GetComponent<DoubleGateManager>();
    // Asserted before the indexing below, so a group with fewer gates fails here instead of
    // reading past the end.
    ASSERT_EQ(group->Gates.size(), 2u);
    auto* left = group->Gates[0]->GetComponent<GateController>();
    auto* right = group->Gates[1]->GetComponent<GateController>();
    // Only the left gate is told; the right one is merely read afterwards, so its change has to
    // come through the link between the two.
    left->DeactivateGate(true);
    EXPECT_TRUE(right->IsDeactivated());
}

TEST_F(ShippedGatesTest, LevelFilesOverrideGateFields) {
    SceneObject* tutorial = ContentLibrary::Of(engine).Tutorial().Get();
    ASSERT_NE(tutorial, nullptr);
    auto* plain = tutorial->FindChild("gate72a")->GetComponent<NormalGateController>();
    // The plain templates show amounts of 5 or 10, so a 3 can only have come from the level's own
    // fields.
    EXPECT_FLOAT_EQ(plain->BuffAmount, 3);
    EXPECT_TRUE(plain->shouldIncreaseAmountPerLevel);
    auto* layer = tutorial->FindChild("gate58b")->GetComponent<LayerGateController>();
    EXPECT_FLOAT_EQ(layer->layerStepCount, 2);
    EXPECT_EQ(layer->layerType, LayerGateController::LayerType::multipleBulletLayer) << "the rest stays";
}

// WithParamInterface adds GetParam without a second test base class. The inherited setup runs for
// each parameter, so the content is loaded afresh for each kind.
class ShippedLayerGate : public ShippedGatesTest,
                         public ::testing::WithParamInterface<LayerGateController::LayerType> {};

TEST_P(ShippedLayerGate, BreaksThroughEveryStepAndUnlocks) {
    // The template's name must end in the kind's name: woodLayer looks for "Layer Gate woodLayer".
    // Renaming one without the other fails at the assert below.
    const std::string name = std::string("Layer Gate ") + LayerGateController::LayerTypeName(GetParam());
    SceneObject* object = Copy(name);
    ASSERT_NE(object, nullptr);
    auto* gate = object->GetComponent<LayerGateController>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->layerType, GetParam());
    // With no steps the loop of hits would not run at all.
    ASSERT_GT(gate->layerStepCount, 0);
    // Taken before the hits, because the same object is checked for being hidden once the gate is
    // open.
    SceneObject* layer = gate->currentLayerGate.Get();
    ASSERT_NE(layer, nullptr) << "the layer object is found by its kind's name";
    EXPECT_TRUE(gate->slider);
    // The rubber layer is judged by its blend shape, which starts at full weight 100, where the
    // other kinds are judged by their count of pieces.
    if (GetParam() == LayerGateController::LayerType::rubberLayer) {
        ASSERT_TRUE(gate->rubberGateGradientObject);
        EXPECT_FLOAT_EQ(gate->rubberGateGradientObject->BlendShapeWeight(0), 100);
    } else {
        EXPECT_GT(gate->hitAmount, 0) << "the layer has pieces to break";
    }
    if (GetParam() == LayerGateController::LayerType::glassLayer) {
        EXPECT_EQ(gate->glassGateCrackMaterials.size(), 3u);
    }
    EXPECT_FALSE(gate->IsUnlocked());
    // One hit of 1 per step, so a count of 2 means two hits. The bound is read again on each pass
    // and relies on layerStepCount staying put; currentStepCount is the one that goes down.
    for (int hit = 0; hit < static_cast<int>(gate->layerStepCount); ++hit) {
        gate->TakeDamage(1, nullptr);
        Wait(0.25f);
    }
    Wait(0.5f);
    EXPECT_TRUE(gate->IsUnlocked());
    EXPECT_FALSE(layer->ActiveSelf());
    EXPECT_TRUE(Shows(gate->PositiveModel));
    // An error logged on the way fails the test even if the gate ends up open.
    EXPECT_EQ(log.CountErrors(), 0u);
}

// A new layer kind is tested only once it is added to this list. The last argument names the runs,
// as in BreaksThroughEveryStepAndUnlocks/woodLayer, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ShippedLayerGate,
    ::testing::Values(LayerGateController::LayerType::woodLayer, LayerGateController::LayerType::bulletLayer,
                      LayerGateController::LayerType::multipleBulletLayer,
                      LayerGateController::LayerType::rubberLayer, LayerGateController::LayerType::glassLayer,
                      LayerGateController::LayerType::brickLayer),
    [](const auto& param) { return std::string(LayerGateController::LayerTypeName(param.param)); });

}  // namespace
}  // namespace epoch::test

namespace epoch::test {
namespace {

namespace fs = std::filesystem;

TEST(GateContentChecks, ReportBadStatisticsKindsAndSteps) {
    // The process id keeps parallel runs apart. Ids get reused, so leftovers under the same name
    // are removed first.
    const fs::path root = fs::temp_directory_path() / ("epoch-gate-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    // Three faults in one component show that the check doesn't stop at the first. The unnamed
    // stream closes at the end of the statement, so the text is on disk before Load reads it.
    std::ofstream(root / "templates" / "Bad.json") << R"({ "name": "Bad Gate", "tag": "Gate",
      "components": [ { "type": "LayerGateController",
                        "fields": { "currentGateBuffType": "Speed", "layerType": "stoneLayer", "layerStepCount": 0 } } ] })";
    std::ofstream(root / "templates" / "Plain.json") << R"({ "name": "Plain Gate",
      "components": [ { "type": "NormalGateController", "fields": { "currentGateBuffType": "Range" } } ] })";
    // The children are, by index: a gate through its template, an object without components, a
    // template that is no gate, and a component with a numeric type. The group has a numeric type
    // too, ahead of its DoubleGateManager.
    std::ofstream(root / "templates" / "Group.json") << R"({ "name": "Group",
      "components": [ { "type": 5 }, { "type": "DoubleGateManager" } ],
      "children": [ { "template": "Plain Gate" }, { "name": "Sign" }, { "template": "Marker" },
                    { "name": "Odd", "components": [ { "type": 7 } ] } ] })";
    std::ofstream(root / "templates" / "Marker.json") << R"({ "name": "Marker" })";
    Engine engine;
    ContentLibrary& library = ContentLibrary::Of(engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(root, report);
    // Works on the loaded library and adds to the same report, so the searches below cover both.
    CheckGateGroups(library, root, report);
    fs::remove_all(root);
    std::string all;
    for (const std::string& p : report.Problems()) all += p + "\n";
    const std::string at = "templates/Bad.json: components[0].fields.";
    EXPECT_NE(all.find(at + "currentGateBuffType: unknown value \"Speed\" (one of: Power, Range, FireRate)"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(at + "layerType: unknown value \"stoneLayer\""), std::string::npos) << all;
    EXPECT_NE(all.find(at + "layerStepCount: must be above 0 on a layer gate"), std::string::npos) << all;
    // Range is a known statistic, and the rule on steps must not touch a plain gate that gives no
    // layerStepCount.
    EXPECT_EQ(all.find("Plain.json"), std::string::npos) << all;
    EXPECT_EQ(all.find("templates/Group.json: children[0]"), std::string::npos) << all;
    EXPECT_NE(all.find("templates/Group.json: children[1]: a child of a gate group must be a gate"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("templates/Group.json: children[2]: a child of a gate group must be a gate"),
              std::string::npos)
        << all;
    // A component type that is not a text is the loader's problem; the check goes on past it.
    EXPECT_NE(all.find("templates/Group.json: children[3]: a child of a gate group must be a gate"),
              std::string::npos)
        << all;
}

// The group rule met at run time, on a group built in code. The copy isn't kept; Instantiate is
// called for what it leaves in the log, which must name both group and child.
TEST_F(GateFixture, AGroupChildThatIsNotAGateIsLogged) {
    SceneObject* source = world().CreateTemplate("Group");
    source->AddComponent<DoubleGateManager>();
    world().CreateObject("Sign", source);
    world().Instantiate(*source);
    EXPECT_TRUE(log.ContainsError("Gate group \"Group\": child \"Sign\" is not a gate"));
}

}  // namespace
}  // namespace epoch::test
