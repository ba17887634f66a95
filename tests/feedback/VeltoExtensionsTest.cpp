/*
 * Checks the number formatter, the print, list and parsing helpers, the object helpers, and the
 * tweened bounce, scale-out and follow effects. The formatter runs on a plain table and the print
 * helpers write to a capturing sink, while the object helpers and tweens need an engine with a
 * loaded scene. The tween tests share a fixture that steps 0.05 s frames, so a duration reads as a
 * frame count: 0.2 s is four steps. They check where an effect ends, and also which other tweens
 * it stops.
 */
#include <gtest/gtest.h>

#include "feedback/VeltoExtensions.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"

namespace epoch {
namespace {

// Below 1000 a whole number prints bare and any other with one decimal, so 12.04 gives "12.0".
// From 1000 on the value is divided and gets K, M or B, and a zero decimal is dropped: 1049 is
// 1.049 and gives "1K", 1050 gives "1.1K". The unit is picked before rounding, hence "1000.0" for
// 999.96 and "1000K" for 999999. Negative numbers are not shortened.
TEST(CounterFormatTest, EveryExampleAndEdgeCase) {
    struct Case {
        float number;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {12.5f, "12.5"},
        {12.04f, "12.0"},
        {-3, "-3"},
        {-1500, "-1500"},
        {999.96f, "1000.0"},
        {1000, "1K"},
        {1250, "1.3K"},
        {1500, "1.5K"},
        {999999, "1000K"},
        {2000000, "2M"},
        {2500000000.0f, "2.5B"},
        {999, "999"},
        {1050, "1.1K"},
        {1049, "1K"},
        {10000, "10K"},
        {100000, "100K"},
        {1000000, "1M"},
        {0.5f, "0.5"},
        {2.5f, "2.5"},
        {-0.5f, "-0.5"},
        {41.0000005f, "41"},
        {1000000000, "1B"},
        {12345, "12.3K"},
        {0.04f, "0.0"},
        {150.25f, "150.3"},
    };
    // Both values of the second argument must give the same text for every row.
    for (const Case& c : cases) {
        EXPECT_EQ(VeltoExtensions::VX_ConvertNumberToString(c.number, false), c.text) << c.number;
        EXPECT_EQ(VeltoExtensions::VX_ConvertNumberToString(c.number, true), c.text) << c.number;
    }
}

TEST(VeltoExtensionsTest, PrintForms) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    VeltoExtensions::VX_Print(log, std::string_view("Player"), "moved");
    // An absent object prints as an empty name, but the separating space stays, which is why the
    // expected line begins with one.
    VeltoExtensions::VX_Print(log, static_cast<const SceneObject*>(nullptr), "absent");
    VeltoExtensions::VX_Print(log, 3, "three");
    // Each element is followed by ", ", the last one too. An empty list still logs one empty line,
    // so five calls make five entries.
    VeltoExtensions::VX_PrintArray(log, std::vector<int>{1, 2});
    VeltoExtensions::VX_PrintArray(log, std::vector<int>{});
    ASSERT_EQ(sink.Entries().size(), 5u);
    EXPECT_EQ(sink.Entries()[0].line, "Player moved");
    EXPECT_EQ(sink.Entries()[1].line, " absent");
    EXPECT_EQ(sink.Entries()[2].line, "3 three");
    EXPECT_EQ(sink.Entries()[3].line, "1, 2, ");
    EXPECT_EQ(sink.Entries()[4].line, "");
}

TEST(VeltoExtensionsTest, ContainsAndParsing) {
    std::vector<Vec3> list{{1, 2, 3}};
    // The match allows a tiny float error, here a millionth in z, while the 0.1 in the next check
    // is too much.
    EXPECT_TRUE(VeltoExtensions::VX_Vector3Contains(list, {1, 2, 3.000001f}));
    // The list holds Vec3 values and z counts here too: x and y agree, yet there is no match.
    EXPECT_FALSE(VeltoExtensions::VX_Vector2Contains(list, {1, 2, 3.1f}));
    EXPECT_TRUE(VeltoExtensions::VX_Contains(std::vector<int>{4, 5}, 5));
    bool ok = false;
    EXPECT_FLOAT_EQ(VeltoExtensions::VX_ConvertStringToFloat("2.75", &ok), 2.75f);
    EXPECT_TRUE(ok);
    // ok is still true from the call before, so reading false proves that the failed parse wrote
    // it. Only a point is taken as the decimal mark.
    VeltoExtensions::VX_ConvertStringToFloat("2,75", &ok);
    EXPECT_FALSE(ok);
}

TEST(VeltoExtensionsTest, ObjectHelpers) {
    Engine engine;
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    World& world = engine.GetWorld();
    SceneObject* parent = world.CreateObject("P");
    world.CreateObject("a", parent);
    world.CreateObject("b", parent);
    VeltoExtensions::VX_SetActiveChildren(parent, false);
    EXPECT_FALSE(parent->Child(0)->ActiveSelf());
    EXPECT_FALSE(parent->Child(1)->ActiveSelf());
    parent->GetTransform().SetLocalScale(3);
    VeltoExtensions::VX_ResetLocalTransform(parent);
    EXPECT_FLOAT_EQ(parent->GetTransform().LocalScale().x, 1);
    VeltoExtensions::VX_DestroyChildren(parent);
    // The count is read after a frame, so the children need not vanish within the call itself.
    engine.StepFrames(1);
    EXPECT_EQ(parent->ChildCount(), 0);
    VeltoExtensions::VX_SetLayerRecursively(nullptr, 3);  // absent: nothing
}

}  // namespace
}  // namespace epoch

namespace epoch {
namespace {

// Gives each tween test one object in scene S. Scene T is registered as well, so that a test can
// leave S and see what ends with it.
class VeltoTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().RegisterScene("T", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        object = engine.GetWorld().CreateObject("O");
    }
    void Step(int frames) { engine.StepFrames(frames, 0.05f); }
    Engine engine;
    SceneObject* object = nullptr;
};

TEST_F(VeltoTweenTest, BounceRisesAndReturnsAndARestartBeginsFromTheStartScale) {
    Vec3 start{2, 2, 2};
    // The bounce spends half its time rising to start times 1.1 and half returning: 2.2 at 0.1 s,
    // 2.0 at 0.2 s.
    VeltoExtensions::VX_Bounce(object, start, 0.2f, 1.1f);
    Step(2);  // 0.1 s
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 2.2f, 1e-3);
    Step(2);  // 0.2 s
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 2.0f, 1e-3);

    VeltoExtensions::VX_Bounce(object, start, 0.2f, 1.1f);
    Step(1);
    // This call comes mid-rise. It must put the scale back to start at once, before any frame;
    // taking the current scale as its base would let quick repeats grow the object.
    VeltoExtensions::VX_Bounce(object, start, 0.2f, 1.1f);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2.0f) << "the second call starts from startScale";
    Step(4);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 2.0f, 1e-3);
}

TEST_F(VeltoTweenTest, ScaleOutsStayTinyOrDestroy) {
    SceneObject* kept = engine.GetWorld().CreateObject("Kept");
    // The object is destroyed below, so its end is observed through a handle, which turns false,
    // and not through the raw pointer.
    ObjectHandle gone(object);
    // The third argument chooses between keeping and destroying the object. A kept one ends at a
    // scale of 0.001, not at zero.
    VeltoExtensions::VX_ScaleToZero(kept, 0.3f, false, true);
    VeltoExtensions::VX_ScaleToZeroY(object, 0.3f, true, true);
    Step(10);
    ASSERT_TRUE(ObjectHandle(kept));
    EXPECT_NEAR(kept->GetTransform().LocalScale().x, 0.001f, 1e-6);
    EXPECT_FALSE(gone);
}

TEST_F(VeltoTweenTest, BouncesAndScaleOutsStopOnlyPlacementTweens) {
    struct Fill : Component {
        EPOCH_COMPONENT(Fill)
        float amount = 0;
    };
    auto* fill = object->AddComponent<Fill>();
    Tweens::Property(*fill, FloatAccessor::Field(fill->amount), 1, 0.2f);
    // Started before the bounce and without a frame in between, so if the bounce stops it, z is
    // still exactly at its start.
    Tweens::Move(*object, {0, 0, 10}, 0.2f);
    VeltoExtensions::VX_Bounce(object, Vec3::One(), 0.2f, 1.1f);
    VeltoExtensions::VX_ScaleToZeroY(object, 0.4f, false, true);
    // 0.25 s in all: the 0.2 s fill has finished, and the 0.4 s scale-out is more than halfway
    // down.
    Step(5);
    EXPECT_FLOAT_EQ(fill->amount, 1) << "a fill on the object keeps going";
    EXPECT_FLOAT_EQ(object->GetTransform().Position().z, 0) << "the move was stopped";
    EXPECT_LT(object->GetTransform().LocalScale().y, 0.5f);
}

TEST_F(VeltoTweenTest, FollowArrivesWhereTheTargetIsNowAndStopsWithTheScene) {
    SceneObject* target = engine.GetWorld().CreateObject("Target");
    VeltoExtensions::VX_Follow_Target(object, target, 0.5f);
    // The target moves every frame and ends at z = 11. A follower resting at 10 shows that it
    // tracked the moving target and stopped tracking when its time was up.
    for (int i = 0; i < 12; ++i) {
        target->GetTransform().SetPositionZ(static_cast<float>(i));
        Step(1);
    }
    // 0.5 s at 0.05 s a frame: it lands on the target as it stood in the tenth frame.
    EXPECT_NEAR(object->GetTransform().Position().z, 10, 1e-4);
    // The follow runs on a helper object with this name, which is still there after the follow has
    // ended. Loading another scene must remove it and leave no routine running.
    EXPECT_NE(engine.GetWorld().FindByName("VX Coroutine Starter"), nullptr);
    engine.Scenes().LoadScene("T");
    Step(1);
    EXPECT_EQ(engine.GetWorld().FindByName("VX Coroutine Starter"), nullptr);
    EXPECT_EQ(engine.Routines().CountRoutines(), 0u);
}

}  // namespace
}  // namespace epoch
