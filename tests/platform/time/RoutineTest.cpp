/*
 * Checks coroutine routines and delayed calls that belong to a component, driven frame by frame
 * through a real Engine. A test starts them on the fixture's Runner, advances time with
 * StepFrames, then reads what the routine bodies left in steps and calls. Many recorded steps
 * carry the frame number, which shows exactly when a wait ended.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// Both records are shared by every routine on the same Runner, so with several running the tests
// check totals.
class Runner : public Component {
public:
    EPOCH_COMPONENT(Runner)
    std::vector<std::string> steps;
    int calls = 0;

    Routine Counting(float seconds) {
        steps.push_back("begin");
        co_await WaitSeconds{seconds};
        steps.push_back("after-wait@" + std::to_string(GetEngine().GetTime().FrameCount()));
        co_await WaitFrame{};
        steps.push_back("next-frame@" + std::to_string(GetEngine().GetTime().FrameCount()));
    }
    Routine Real(float seconds) {
        co_await WaitRealSeconds{seconds};
        steps.push_back("real@" + std::to_string(GetEngine().GetTime().FrameCount()));
    }
    // Counts before it waits, so starting the routine already adds one.
    Routine Forever() {
        for (;;) {
            ++calls;
            co_await WaitFrame{};
        }
    }
    // Adds one at the start and one more only if the wait runs out: a finished run is worth 2, a
    // stopped one 1.
    Routine Waits(float seconds) {
        ++calls;
        co_await WaitSeconds{seconds};
        ++calls;
    }
    // Takes a pointer because the handle does not exist until StartRoutine returns. The first wait
    // lets the caller store it before it is read here.
    Routine StopsItself(RoutineHandle* self) {
        co_await WaitFrame{};
        StopRoutine(*self);
        steps.push_back("still-runs-to-next-wait");
        co_await WaitFrame{};
        steps.push_back("never");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
        runner = engine.GetWorld().CreateObject("R")->AddComponent<Runner>();
    }
    // Members are destroyed in reverse order, so log has to stay declared before the engine that
    // was given its address.
    CapturingLogSink log;  // outlives the engine
    Engine engine;
    Runner* runner = nullptr;
};

TEST_F(RoutineTest, FirstStepIsSynchronousAndWaitsCountGameTime) {
    engine.StepFrames(1, 0.1f);  // frame 1
    RoutineHandle handle = runner->StartRoutine(runner->Counting(0.5f));
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(runner->IsRoutineRunning(handle));
    engine.StepFrames(4, 0.1f);  // frames 2..5: 0.4 s
    EXPECT_EQ(runner->steps.size(), 1u);
    engine.StepFrames(1, 0.1f);  // frame 6: 0.5 s
    EXPECT_EQ(runner->steps.back(), "after-wait@6");
    engine.StepFrames(1, 0.1f);
    EXPECT_EQ(runner->steps.back(), "next-frame@7");
    // Nothing follows the last step, so the routine ended in frame 7 itself.
    EXPECT_FALSE(runner->IsRoutineRunning(handle));
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButNotRealOnes) {
    engine.GetTime().SetTimeScale(0);
    runner->StartRoutine(runner->Counting(0.1f));
    runner->StartRoutine(runner->Real(0.2f));
    engine.StepFrames(3, 0.1f);
    // Real time still passes 0.1 s a frame, so the 0.2 s wait ends in frame 2, while the game wait
    // has not advanced at all.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin", "real@2"}));
    engine.GetTime().SetTimeScale(1);
    engine.StepFrames(1, 0.1f);
    // Frame 4 is the first with game time moving, and its 0.1 s is the whole wait.
    EXPECT_EQ(runner->steps.back(), "after-wait@4");
}

TEST_F(RoutineTest, SeveralAtOnceStopByHandleStopAllAndSelfStop) {
    RoutineHandle a = runner->StartRoutine(runner->Forever());
    RoutineHandle b = runner->StartRoutine(runner->Forever());
    engine.StepFrames(2);
    // Two synchronous first passes plus two routines resumed in each of two frames: 2 + 4 = 6.
    EXPECT_EQ(runner->calls, 6);
    runner->StopRoutine(a);
    EXPECT_FALSE(runner->IsRoutineRunning(a));
    EXPECT_TRUE(runner->IsRoutineRunning(b));
    engine.StepFrames(1);
    // Only b is resumed, hence one more and not two.
    EXPECT_EQ(runner->calls, 7);
    runner->StopAllRoutines();
    engine.StepFrames(1);
    EXPECT_EQ(runner->calls, 7);

    RoutineHandle self;
    // The body runs up to its first wait before self is assigned, so self must be declared
    // beforehand and outlive the routine.
    self = runner->StartRoutine(runner->StopsItself(&self));
    engine.StepFrames(3);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"still-runs-to-next-wait"}));
    EXPECT_EQ(engine.Routines().CountRoutines(), 0u);
}

TEST_F(RoutineTest, DelayedCallsInGameAndRealTimeAndCancel) {
    int game = 0, real = 0, cancelled = 0;
    runner->CallAfter(0.25f, [&] { ++game; });
    runner->CallAfterRealtime(0.25f, [&] { ++real; });
    DelayedCallHandle c = runner->CallAfterRealtime(0.25f, [&] { ++cancelled; });
    runner->CancelCall(c);
    engine.GetTime().SetTimeScale(0);
    // At time scale 0 these frames use up the real delay but none of the game delay.
    engine.StepFrames(20);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(cancelled, 0);
    engine.GetTime().SetTimeScale(1);
    engine.StepFrames(15);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, RoutinesAndCallsDieSilentlyWithTheirOwner) {
    runner->StartRoutine(runner->Forever());
    int called = 0;
    runner->CallAfter(0.05f, [&] { ++called; });
    engine.GetWorld().Destroy(&runner->Object());
    engine.StepFrames(1);  // the owner is freed at the end of this frame
    int callsBefore = 0;
    (void)callsBefore;
    // Enough frames for the 0.05 s call to come due, had its owner lived.
    engine.StepFrames(10);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(engine.Routines().CountRoutines(), 0u);
    EXPECT_EQ(engine.Routines().CountCalls(), 0u);
    EXPECT_EQ(log.CountErrors(), 0u);
}

// A routine started in play (a pitch climb on every hit) reuses the frame of one
// that ended, whether it ran out or was stopped: a later start allocates nothing.
TEST_F(RoutineTest, StartingAgainAfterOneEndedAllocatesNothing) {
    runner->StartRoutine(runner->Waits(0.1f));
    RoutineHandle stopped = runner->StartRoutine(runner->Waits(5));
    engine.StepFrames(3, 0.1f);
    runner->StopRoutine(stopped);
    engine.StepFrames(1, 0.1f);
    // The finished routine counted 2 and the stopped one 1.
    EXPECT_EQ(runner->calls, 3);

    // Taken after the warm-up above, which ended one routine each way, so the first allocations
    // are not counted.
    const std::size_t before = AllocationCounter::Count();
    for (int i = 0; i < 20; ++i) {
        // Odd rounds wait 0.1 s and finish within the two frames; even rounds wait 5 s and are
        // still running, so they get stopped below.
        RoutineHandle handle = runner->StartRoutine(runner->Waits(i % 2 ? 0.1f : 5));
        engine.StepFrames(2, 0.1f);
        if (runner->IsRoutineRunning(handle)) runner->StopRoutine(handle);
        engine.StepFrames(1, 0.1f);
    }
    EXPECT_EQ(AllocationCounter::Count() - before, 0u);
    // 3 from the warm-up, 20 starts, and 10 second counts from the odd rounds that finished.
    EXPECT_EQ(runner->calls, 3 + 20 + 10);
}

}  // namespace
}  // namespace epoch
