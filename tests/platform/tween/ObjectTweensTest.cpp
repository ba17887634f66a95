/*
 * Checks tweens that belong to scene objects and components, running inside a real Engine. A test
 * starts tweens through Tweens, advances fixed frames with Step, then reads the transform or
 * counts callbacks. The cases cover game time, the two ways of killing tweens, targets destroyed
 * in mid-flight, and how duration, jump path and rotation direction are worked out.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"

namespace epoch {
namespace {

class Holder : public Component {
public:
    EPOCH_COMPONENT(Holder)
    float fill = 0;
    // Pairs two captureless lambdas with the bare address of h. The casts hold only because that
    // address is a Holder, and h must still exist whenever the accessor is used.
    static FloatAccessor Fill(Holder& h) {
        return {[](void* c) { return static_cast<Holder*>(c)->fill; },
                [](void* c, float v) { static_cast<Holder*>(c)->fill = v; }, &h};
    }
};

class ObjectTweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        object = engine.GetWorld().CreateObject("O");
    }
    // At 0.1 s a frame, a tween of one second takes ten frames, so Step(5) stops halfway.
    void Step(int frames) { engine.StepFrames(frames, 0.1f); }

    // Declared before engine so that it is destroyed after it; the engine's log was given its
    // address.
    CapturingLogSink log;
    Engine engine;
    SceneObject* object = nullptr;
};

TEST_F(ObjectTweensTest, TweensRunInTheFrameInGameTime) {
    // Linear easing makes the halfway value simply half the distance, 5 of 10.
    Tweens::LocalMoveX(*object, 10, 1.0f).SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(object->GetTransform().LocalPosition().x, 5, 1e-4);
    engine.GetTime().SetTimeScale(0);
    Step(5);
    EXPECT_NEAR(object->GetTransform().LocalPosition().x, 5, 1e-4) << "time scale 0 freezes tweens";
    engine.GetTime().SetTimeScale(1);
    object->SetActive(false);
    Step(5);
    EXPECT_NEAR(object->GetTransform().LocalPosition().x, 10, 1e-4) << "tweens run on inactive objects";
}

TEST_F(ObjectTweensTest, KillStopsEveryTweenOfTheObjectAndItsComponentsWithoutCallbacks) {
    auto* holder = object->AddComponent<Holder>();
    int completions = 0, updates = 0;
    Tweens::Scale(*object, 4, 0.4f).OnComplete([&] { ++completions; });
    Tweens::Property(*holder, Holder::Fill(*holder), 1, 0.4f).OnUpdate([&] { ++updates; });
    SceneObject* other = engine.GetWorld().CreateObject("Other");
    Tweens::MoveY(*other, 3, 0.2f).OnComplete([&] { ++completions; });
    // After 0.1 s the 0.4 s and 0.2 s tweens are all still under way, so Kill meets running ones.
    Step(1);
    int updatesBefore = updates;
    Tweens::Kill(*object);
    Step(10);
    EXPECT_EQ(completions, 1) << "only the other object's tween completed";
    EXPECT_EQ(updates, updatesBefore);
    // Kill leaves the value where it was and does not jump to the end.
    EXPECT_LT(object->GetTransform().LocalScale().x, 4);
}

TEST_F(ObjectTweensTest, KillPlacementStopsMovesTurnsAndScalesButNotPropertyTweens) {
    auto* holder = object->AddComponent<Holder>();
    int completions = 0;
    Tweens::Move(*object, {0, 0, 5}, 0.2f).OnComplete([&] { ++completions; });
    Tweens::LocalRotate(*object, {0, 90, 0}, 0.2f).OnComplete([&] { ++completions; });
    Tweens::ScaleY(*object, 3, 0.2f).OnComplete([&] { ++completions; });
    Tweens::Property(*holder, Holder::Fill(*holder), 1, 0.2f).OnComplete([&] { ++completions; });
    // Given the same target as the moves, so its survival shows that KillPlacement goes by the
    // kind of tween and not by target alone.
    Tweens::Value(*holder, 0, 1, 0.2f).SetTarget(object->Id()).OnComplete([&] { ++completions; });
    // No frame has run yet, so position and scale must still have their starting values below.
    Tweens::KillPlacement(*object);
    Step(10);
    EXPECT_EQ(completions, 2) << "the fill and the value tween ran on";
    EXPECT_FLOAT_EQ(object->GetTransform().Position().z, 0);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().y, 1);
}

TEST_F(ObjectTweensTest, DestroyedTargetsAndOwnersEndSilently) {
    auto* holder = object->AddComponent<Holder>();
    int calls = 0;
    Tweens::Value(*holder, 0, 1, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    SceneObject* mover = engine.GetWorld().CreateObject("Mover");
    Tweens::Move(*mover, {0, 0, 5}, 1).OnComplete([&] { ++calls; });
    Step(1);
    // Destroys only the component while its object lives on; the next line destroys a whole
    // object.
    engine.GetWorld().Destroy(holder);
    engine.GetWorld().Destroy(mover);
    Step(1);  // both still live in the frame of the destroy call, and go at its end
    // Taken after the frame of the destroy calls, since a callback may still run in that frame.
    int before = calls;
    Step(20);
    EXPECT_EQ(calls, before) << "nothing runs once the owners are gone";
    EXPECT_EQ(engine.Tweens().CountActive(), 0u);
}

TEST_F(ObjectTweensTest, SpeedJumpAndShortestRotation) {
    // The duration of 0 is only a placeholder: SetSpeed derives it from the distance.
    Tweens::Move(*object, {0, 0, 20}, 0).SetSpeed(40).SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(object->GetTransform().Position().z, 20, 1e-4) << "20 units at 40/s take 0.5 s";

    SceneObject* jumper = engine.GetWorld().CreateObject("J");
    Tweens::Jump(*jumper, {0, 0, 10}, 1, 1, 1).SetEase(Ease::Linear);
    // Halfway through, the jumper is at height 1; by the end it is back at 0 and has covered the
    // full 10 along z.
    Step(5);
    EXPECT_NEAR(jumper->GetTransform().Position().y, 1, 1e-3);
    Step(5);
    EXPECT_NEAR(jumper->GetTransform().Position().y, 0, 1e-3);
    EXPECT_NEAR(jumper->GetTransform().Position().z, 10, 1e-3);

    SceneObject* spinner = engine.GetWorld().CreateObject("R");
    // From 350 to 10 the short way is 20 degrees across 360, while plain interpolation would pass
    // through 180.
    spinner->GetTransform().SetLocalEulerAngles({0, 0, 350});
    Tweens::LocalRotate(*spinner, {0, 0, 10}, 1).SetEase(Ease::Linear);
    Step(5);
    float z = spinner->GetTransform().LocalEulerAngles().z;
    // Rounding may leave the angle just below 0, which reads as nearly 360, so both sides are
    // accepted.
    EXPECT_TRUE(z < 1 || z > 359) << "halfway is 0 degrees, not 180: " << z;
}

}  // namespace
}  // namespace epoch
