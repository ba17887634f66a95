/*
 * Drives a TweenManager through hand-fed Step calls and checks what it does to plain variables,
 * callbacks and the log. The fixture owns the manager, a fake scene that says which objects are
 * alive and a sink that captures log output, so time, object lifetime and errors are all in the
 * hands of the test. A typical case starts a tween on a local float, vector or rotation, steps by
 * fractions that floats hold exactly, and compares the property after each step. Starting a tween
 * moves nothing; reads, writes, updates and completions are expected only inside a later Step. The
 * last cases cover allocation counts, a randomized comparison with a simple model, and a liveness
 * source that reports ends itself.
 */
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/base/Log.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// Objects come and go at once here; the engine defers destruction to the end of the
// frame, which only makes the manager's job easier.
class FakeScene final : public TweenLiveness {
public:
    // Indices only go up, so no two created objects share an id and a destroyed one stays dead for
    // the rest of the test.
    ObjectId Create() { return {nextIndex++, 1}; }
    void Destroy(ObjectId object) { dead.insert(object); }
    // Only destroyed ids count as dead: an id that Create never handed out is alive too, which the
    // random test near the end relies on for its made-up ids.
    bool IsAlive(ObjectId object) const override { return !dead.contains(object); }

private:
    std::uint32_t nextIndex = 1;
    std::unordered_set<ObjectId> dead;
};

// A float property that counts reads and keeps every write.
struct Probe {
    float value = 0;
    int reads = 0;
    std::vector<float> writes;

    // The lambdas capture nothing and get the probe back through the void pointer. The accessor
    // holds this probe's address, so the probe must stay in place for as long as a tween may step
    // on it.
    FloatAccessor Accessor() {
        return {[](void* c) {
                    auto* probe = static_cast<Probe*>(c);
                    ++probe->reads;
                    return probe->value;
                },
                [](void* c, float v) {
                    auto* probe = static_cast<Probe*>(c);
                    probe->value = v;
                    probe->writes.push_back(v);
                },
                this};
    }
};

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Quat::Angle works in floats, whose acos near 1 cannot resolve much below 0.05 degrees.
constexpr float kDegreeTolerance = 0.1f;

class TweenManagerTest : public testing::Test {
protected:
    // The body runs after all members exist, so it can hand their addresses to one another
    // although they are declared further down.
    TweenManagerTest() {
        log.SetSink(&sink);
        tweens.SetLiveness(&scene);
    }

    // Feeds the same delta as game and as real time; tests that need the two to differ call
    // tweens.Step themselves.
    void Step(float delta) { tweens.Step(delta, delta); }

    // The declaration order matters: the manager takes the log in its initializer, so the log must
    // come first, and as members are destroyed in reverse, the manager goes before the log, sink
    // and scene it was given.
    CapturingLogSink sink;
    Log log;
    FakeScene scene;
    TweenManager tweens{log};
};

// ---- timing -------------------------------------------------------------------------

TEST_F(TweenManagerTest, UnnamedEaseIsTheDefaultCurveAndTheEndIsExact) {
    float x = 0;
    int completions = 0;
    const TweenHandle handle = tweens.To(FloatAccessor::Field(x), 10, 1).OnComplete([&] { ++completions; });
    EXPECT_EQ(x, 0);  // nothing moves inside the starting call
    EXPECT_TRUE(tweens.IsRunning(handle));

    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 10 * Easing::Evaluate(Ease::OutQuad, 0.25f));
    Step(0.3f);
    Step(0.3f);
    EXPECT_EQ(completions, 0);
    // The steps add up to 0.25 + 3 * 0.3 = 1.15, past the duration of 1. The overshoot must not
    // carry x beyond 10, hence the exact comparison that follows.
    Step(0.3f);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsRunning(handle));
    EXPECT_EQ(tweens.CountActive(), 0u);
    Step(0.3f);
    EXPECT_EQ(completions, 1);
}

// Frame times rarely add up exactly in floats; a tween must still end, and a delay
// still run out, in the frame in which the nominal time is reached.
TEST_F(TweenManagerTest, TimeSumsThatFallShortByRoundingStillFinishOnTime) {
    struct Case {
        float delay;
        float duration;
        float delta;
        int frames;
    };
    // The frame count is (delay + duration) / delta: 0.4 + 0.3 by 0.1 gives 7. The last row has no
    // duration, so its 3 frames are the delay alone.
    const Case cases[] = {{0, 0.3f, 0.1f, 3},
                          {0, 0.7f, 0.1f, 7},
                          {0, 1.0f, 1.0f / 60, 60},
                          {0.4f, 0.3f, 0.1f, 7},
                          {0.3f, 0, 0.1f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << " + " << c.duration << " by " << c.delta);
        float x = 0;
        int completedAt = 0;
        // Declared outside the loop because the completion reads it by reference to record the
        // frame in which it ran.
        int frame = 0;
        tweens.To(FloatAccessor::Field(x), 1, c.duration).SetDelay(c.delay).OnComplete([&] {
            completedAt = frame;
        });
        // Steps one frame more than needed, so a tween that ends a frame late records a wrong
        // number instead of leaving completedAt at 0. It also lets each tween end before its local
        // x goes out of scope.
        for (frame = 1; frame <= c.frames + 1; ++frame) Step(c.delta);
        EXPECT_EQ(completedAt, c.frames);
    }
}

TEST_F(TweenManagerTest, ZeroDurationLandsOnTheEndAndCompletesAtItsFirstStep) {
    for (const float delay : {0.0f, 0.5f}) {
        SCOPED_TRACE(delay);
        float x = 3;
        std::vector<float> updates;
        int completions = 0;
        tweens.To(FloatAccessor::Field(x), 7, 0)
            .SetDelay(delay)
            .OnUpdate([&](float v) { updates.push_back(v); })
            .OnComplete([&] { ++completions; });
        if (delay > 0) {
            Step(0.25f);
            EXPECT_EQ(x, 3);
            Step(0.25f);
        } else {
            Step(0);  // even a frame of zero game time finishes it
        }
        EXPECT_EQ(x, 7);
        // Exactly one update, carrying the end value: the start value 3 is never reported.
        EXPECT_EQ(updates, std::vector<float>{7});
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tweens.CountActive(), 0u);
    }
}

TEST_F(TweenManagerTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    Probe probe;
    tweens.To(probe.Accessor(), 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    // A waiting tween must not touch its property at all, neither to read the start nor to write
    // it back.
    EXPECT_EQ(probe.reads, 0);
    EXPECT_TRUE(probe.writes.empty());

    probe.value = 6;  // the property changes during the delay
    Step(0.5f);       // the delay ends half way through; the rest counts as progress
    EXPECT_EQ(probe.reads, 1);
    // The steps come to 0.25 + 0.5 = 0.75, of which the delay takes 0.5. The remaining 0.25 is a
    // quarter of the way from 6 to 10, so the value is 7.
    EXPECT_FLOAT_EQ(probe.value, 6 + 4 * 0.25f);
    Step(0.75f);
    EXPECT_EQ(probe.value, 10);
    // Still one read: the start is taken once and kept, not read again on later steps.
    EXPECT_EQ(probe.reads, 1);
}

TEST_F(TweenManagerTest, RealTimeTweensIgnoreTheGameDelta) {
    float game = 0;
    float real = 0;
    tweens.To(FloatAccessor::Field(game), 1, 1).SetEase(Ease::Linear);
    tweens.To(FloatAccessor::Field(real), 1, 1).SetEase(Ease::Linear).SetRealTime();
    // The first argument is game time and the second real time, so each of the two calls moves
    // just one of the tweens.
    tweens.Step(0, 0.5f);  // paused game
    EXPECT_EQ(game, 0);
    EXPECT_FLOAT_EQ(real, 0.5f);
    tweens.Step(0.25f, 0);
    EXPECT_FLOAT_EQ(game, 0.25f);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(TweenManagerTest, RelativeEndIsAddedToTheStartValue) {
    float x = 3;
    tweens.To(FloatAccessor::Field(x), 2, 0.5f).SetRelative().SetDelay(0.25f);
    x = 4;  // read when the tween starts, not at the call
    Vec3 position{1, 2, 3};
    tweens.To(Vec3Accessor::Field(position), {0, 0, 5}, 0.5f).SetRelative();
    // The delayed tween ends at 0.25 + 0.5 = 0.75, the third step, on 4 + 2 = 6. The vector is
    // done after the second step; the spare steps show that a relative end is added once and not
    // again.
    for (int i = 0; i < 4; ++i) Step(0.25f);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(position, Vec3(1, 2, 8));
}

TEST_F(TweenManagerTest, SpeedBasedDurationIsMeasuredWhenTheTweenStarts) {
    Vec3 position{0, 0, 0};
    int completions = 0;
    // The duration argument of 0 has no effect here, because SetSpeed makes the time depend on the
    // distance.
    tweens.To(Vec3Accessor::Field(position), {0, 0, 10}, 0)
        .SetSpeed(20)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completions; });
    Step(0.25f);
    position = {0, 0, 5};  // halfway already: 5 units left at 20 units/s
    Step(0.25f);
    // With 5 units left at 20 per second the tween lasts 0.25 s, so 0.125 s covers 2.5 units and
    // ends at 7.5. A duration measured at the call would have been 10 / 20 = 0.5 s.
    Step(0.125f);
    ExpectNear(position, {0, 0, 7.5f});
    Step(0.125f);
    EXPECT_EQ(position, Vec3(0, 0, 10));
    EXPECT_EQ(completions, 1);

    float x = 0;  // a float's distance is the absolute difference
    // The distance from 0 to -3 is 3, which at 6 per second takes 0.5 s; a signed distance would
    // have given a negative duration.
    tweens.To(FloatAccessor::Field(x), -3, 0).SetSpeed(6).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, -1.5f);
    Step(0.25f);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(tweens.CountActive(), 0u);
}

// ---- value kinds --------------------------------------------------------------------

TEST_F(TweenManagerTest, JumpAddsArcsOnTopOfTheStraightMoveAndEndsExactly) {
    // The arc is the share of the jump height expected at time t. One jump peaks at 0.5; two jumps
    // peak at 0.25 and 0.75 and touch the straight line at 0.5, where the arc is 0.
    struct Case {
        int jumps;
        float t;
        float arc;
    };
    const Case cases[] = {
        {1, 0.25f, std::sqrt(0.5f)}, {1, 0.5f, 1}, {2, 0.25f, 1}, {2, 0.5f, 0}, {2, 0.75f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jumps << " jumps at " << c.t);
        Vec3 position{0, 1, 0};
        tweens.Jump(Vec3Accessor::Field(position), {4, 3, 0}, 1.5f, c.jumps, 1).SetEase(Ease::Linear);
        Step(c.t);
        // The straight part runs from (0, 1) to (4, 3), and the arc adds only to y. One jump at
        // half time gives x = 2 and y = 1 + 1 + 1.5 = 3.5.
        ExpectNear(position, Vec3{4 * c.t, 1 + 2 * c.t + 1.5f * c.arc, 0});
        Step(1 - c.t);
        EXPECT_EQ(position, Vec3(4, 3, 0));
    }
}

TEST_F(TweenManagerTest, RotationTakesTheShortestWay) {
    Quat rotation = Quat::Euler(0, 0, 350);
    tweens.ToEuler(QuatAccessor::Field(rotation), {0, 0, 10}, 1).SetEase(Ease::Linear);
    Step(0.25f);
    // From 350 to 10 is 20 degrees the short way, so a quarter of the time turns 5 degrees, to
    // 355. The long way would turn 340 degrees back and be at 265 by now.
    EXPECT_LT(Quat::Angle(rotation, Quat::Euler(0, 0, 355)), kDegreeTolerance);
    Step(0.25f);
    EXPECT_LT(Quat::Angle(rotation, Quat::Identity()), kDegreeTolerance);  // through 0, not through 180
    Step(0.5f);
    EXPECT_EQ(rotation, Quat::Euler(0, 0, 10));
}

TEST_F(TweenManagerTest, RotationRelativeAndSpeedBased) {
    Quat rolled = Quat::Euler(0, 0, 30);
    // The end is an offset from the start: 30 - 10 = 20 degrees, checked below once the 0.5 s are
    // over.
    tweens.To(QuatAccessor::Field(rolled), Quat::Euler(0, 0, -10), 0.5f).SetRelative();
    Quat turned = Quat::Identity();
    tweens.ToEuler(QuatAccessor::Field(turned), {0, 90, 0}, 0).SetSpeed(180).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(Quat::Angle(turned, Quat::Identity()), 45, kDegreeTolerance);  // 90 degrees at 180 per second
    Step(0.25f);
    EXPECT_LT(Quat::Angle(rolled, Quat::Euler(0, 0, 20)), kDegreeTolerance);
    EXPECT_EQ(turned, Quat::Euler(0, 90, 0));
    EXPECT_EQ(tweens.CountActive(), 0u);
}

TEST_F(TweenManagerTest, UpdateSeesTheValueOfValueTweensAndTheFractionOfVectorTweens) {
    std::vector<float> values;
    int completions = 0;
    tweens.Value(1, 0, 0.5f)
        .SetEase(Ease::Linear)
        .OnUpdate([&](float v) { values.push_back(v); })
        .OnComplete([&] { ++completions; });
    Vec3 scale = Vec3::One();
    std::vector<float> fractions;
    int plainUpdates = 0;
    tweens.To(Vec3Accessor::Field(scale), {3, 3, 3}, 0.5f).OnUpdate([&](float e) { fractions.push_back(e); });
    // The same property gets a second tween whose action takes no argument, so both forms of
    // OnUpdate are covered.
    tweens.To(Vec3Accessor::Field(scale), {3, 3, 3}, 0.5f).OnUpdate([&] { ++plainUpdates; });
    Step(0.25f);
    Step(0.25f);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 0}));
    EXPECT_EQ(completions, 1);
    // After 0.25 of 0.5 s the time fraction is one half, but the action receives the eased
    // fraction. The last one must be exactly 1.
    EXPECT_EQ(fractions, (std::vector<float>{Easing::Evaluate(Easing::Default, 0.5f), 1}));
    EXPECT_EQ(plainUpdates, 2);
}

// ---- stopping -----------------------------------------------------------------------

TEST_F(TweenManagerTest, StopEndsTheTweenWithoutUpdateOrCompletion) {
    float x = 0;
    int updates = 0;
    int completions = 0;
    const TweenHandle handle = tweens.To(FloatAccessor::Field(x), 10, 1)
                                   .SetEase(Ease::Linear)
                                   .OnUpdate([&] { ++updates; })
                                   .OnComplete([&] { ++completions; });
    Step(0.25f);
    tweens.Stop(handle);
    EXPECT_FALSE(tweens.IsRunning(handle));
    EXPECT_EQ(tweens.CountActive(), 0u);
    Step(1);
    // The property stays where the only step left it, a quarter of the way to 10; stopping neither
    // jumps to the end nor restores the start.
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    tweens.Stop(handle);  // a second stop, and stopping nothing, are harmless
    tweens.Stop(TweenHandle{});

    Probe untouched;
    // The builder is passed where a handle is expected, so the tween is stopped as soon as it is
    // configured. Its start must never be read, not even by the Step that follows.
    tweens.Stop(tweens.To(untouched.Accessor(), 1, 1));  // stopped before its first step
    Step(1);
    EXPECT_EQ(untouched.reads, 0);
    EXPECT_TRUE(untouched.writes.empty());
}

TEST_F(TweenManagerTest, OldHandlesNeverReachATweenThatReusesTheirSlot) {
    float x = 0;
    const TweenHandle first = tweens.To(FloatAccessor::Field(x), 1, 1);
    tweens.Stop(first);
    Step(0.1f);
    const TweenHandle second = tweens.To(FloatAccessor::Field(x), 1, 1);
    // The handles must share a slot index, or the checks below would pass without testing reuse;
    // hence ASSERT and not EXPECT.
    ASSERT_EQ(second.index, first.index);
    tweens.Stop(first);
    EXPECT_TRUE(tweens.IsRunning(second));

    // StopAll frees the slot by another path, and it too must make the old handle useless before
    // the slot is handed out again.
    tweens.StopAll();
    const TweenHandle third = tweens.To(FloatAccessor::Field(x), 1, 1);
    ASSERT_EQ(third.index, first.index);
    EXPECT_FALSE(tweens.IsRunning(second));
    tweens.Stop(second);
    EXPECT_TRUE(tweens.IsRunning(third));
    EXPECT_EQ(tweens.CountActive(), 1u);
}

TEST_F(TweenManagerTest, StopAllOfStopsEveryWaitingOrRunningTweenOfThatTargetOnly) {
    const ObjectId a = scene.Create();
    const ObjectId b = scene.Create();
    float ax = 0, delayed = 0, bx = 0, ownedByA = 0, loose = 0;
    int completions = 0;
    auto count = [&] { ++completions; };
    tweens.To(FloatAccessor::Field(ax), 1, 1).SetTarget(a).SetEase(Ease::Linear).OnComplete(count);
    tweens.To(FloatAccessor::Field(delayed), 1, 1).SetTarget(a).SetDelay(1).OnComplete(count);
    tweens.To(FloatAccessor::Field(bx), 1, 1).SetTarget(b).OnComplete(count);
    // Targets b but is owned by a: StopAllOf goes by target alone, so stopping a must leave this
    // one running.
    tweens.To(FloatAccessor::Field(ownedByA), 1, 1).SetTarget(b).SetOwner(a).OnComplete(count);
    tweens.To(FloatAccessor::Field(loose), 1, 1).OnComplete(count);
    Step(0.25f);

    tweens.StopAllOf(a);
    tweens.StopAllOf(ObjectId{});  // "no target" is nobody's
    // Left are bx, ownedByA and loose. The stopped two never complete, which is why the count of
    // completions ends at 3.
    EXPECT_EQ(tweens.CountActive(), 3u);
    Step(1);
    Step(1);
    EXPECT_EQ(ax, 0.25f);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(ownedByA, 1);
    EXPECT_EQ(loose, 1);
    EXPECT_EQ(completions, 3);
}

TEST_F(TweenManagerTest, TweenOfADeadTargetOrOwnerEndsSilentlyBeforeTouchingItsProperty) {
    enum class Victim { Target, Owner };
    struct Case {
        Victim victim;
        float delay;
    };
    for (const Case c : {Case{Victim::Target, 0}, Case{Victim::Owner, 0}, Case{Victim::Target, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.victim == Victim::Target ? "target" : "owner") << " delay " << c.delay);
        const ObjectId target = scene.Create();
        const ObjectId owner = scene.Create();
        Probe probe;
        int updates = 0;
        int completions = 0;
        const TweenHandle handle = tweens.To(probe.Accessor(), 1, 0.5f)
                                       .SetTarget(target)
                                       .SetOwner(owner)
                                       .SetDelay(c.delay)
                                       .OnUpdate([&] { ++updates; })
                                       .OnComplete([&] { ++completions; });
        Step(0.25f);
        // What was read and written so far depends on the delay: an undelayed tween has had one
        // step, while the one with delay 1 is still waiting and has touched nothing.
        const int readsBefore = probe.reads;
        const std::size_t writesBefore = probe.writes.size();
        scene.Destroy(c.victim == Victim::Target ? target : owner);
        // Two seconds are more than the remaining delay and duration together, so a tween that
        // wrongly survived would have written and completed by the checks below.
        Step(1);
        Step(1);
        EXPECT_EQ(probe.reads, readsBefore);
        EXPECT_EQ(probe.writes.size(), writesBefore);
        EXPECT_EQ(updates, static_cast<int>(writesBefore));
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(tweens.IsRunning(handle));
        EXPECT_EQ(tweens.CountActive(), 0u);
    }
    EXPECT_EQ(sink.CountErrors(), 0u);
}

// ---- order and callbacks ------------------------------------------------------------

TEST_F(TweenManagerTest, LaterStartedTweenOnTheSamePropertyWritesLastEachFrame) {
    // Both signs are tried so that the later start decides the final value, and not the larger or
    // the smaller end.
    for (const float firstEnd : {100.0f, -100.0f}) {
        SCOPED_TRACE(firstEnd);
        const float secondEnd = -firstEnd;
        Probe probe;
        tweens.To(probe.Accessor(), firstEnd, 1).SetEase(Ease::Linear);
        tweens.To(probe.Accessor(), secondEnd, 1).SetEase(Ease::Linear);
        // The second reads its start after the first has written in the same frame.
        const float secondStart = firstEnd * 0.25f;
        for (int frame = 1; frame <= 4; ++frame) {
            Step(0.25f);
            const float t = 0.25f * frame;
            ASSERT_EQ(probe.writes.size(), 2u * frame);
            // Each frame adds two writes, the first tween's and then the second's: after frame 3
            // there are six, with the first tween's latest at index 4. The second's write is what
            // the property holds at the end of the frame.
            EXPECT_FLOAT_EQ(probe.writes[2 * frame - 2], firstEnd * t);
            EXPECT_FLOAT_EQ(probe.value, secondStart + (secondEnd - secondStart) * t);
        }
        EXPECT_EQ(probe.value, secondEnd);
    }
}

TEST_F(TweenManagerTest, TweenThatStopsItselfInItsUpdateNeverCompletes) {
    for (const int stopAt : {1, 2}) {  // in the middle, and in the update of its last frame
        SCOPED_TRACE(stopAt);
        float x = 0;
        int updates = 0;
        int completions = 0;
        // Declared before the tween starts so that the action can capture it by reference. It is
        // filled in by the time the action reads it, since actions run only in a later Step.
        TweenHandle self;
        self = tweens.To(FloatAccessor::Field(x), 1, 0.5f)
                   .SetEase(Ease::Linear)
                   .OnUpdate([&] {
                       if (++updates == stopAt) tweens.Stop(self);
                   })
                   .OnComplete([&] { ++completions; });
        for (int i = 0; i < 3; ++i) Step(0.25f);
        EXPECT_EQ(updates, stopAt);
        // The value of the frame is written before the update runs, so stopping there keeps it:
        // 0.5 after one step, 1 after two. In the second case the tween has reached its end, yet
        // the stop still has to cancel the completion.
        EXPECT_FLOAT_EQ(x, 0.5f * stopAt);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(tweens.CountActive(), 0u);
    }
}

// A squash-and-stretch chain: each link starts from its completion and first moves at
// the next Step, from where the previous link ended.
TEST_F(TweenManagerTest, CompletionChainsStartAtTheNextStep) {
    Vec3 scale = Vec3::One();
    const Vec3Accessor property = Vec3Accessor::Field(scale);
    bool done = false;
    // The nested actions refer to the test's own locals and not to the action around them, so they
    // stay valid after the link that created them has ended.
    tweens.To(property, Vec3::One() * 0.9f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        tweens.To(property, Vec3::One() * 1.1f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            tweens.To(property, Vec3::One(), 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
        });
    });
    // Two steps for each link: 1 to 0.9, then 0.9 to 1.1, then 1.1 to 1. A link that moved in the
    // step that started it would already be at 1.0 in the second entry.
    const float expected[] = {0.95f, 0.9f, 1.0f, 1.1f, 1.05f, 1.0f};
    for (const float x : expected) {
        Step(0.25f);
        EXPECT_NEAR(scale.x, x, 1e-6f);
    }
    EXPECT_EQ(scale, Vec3::One());
    EXPECT_TRUE(done);
    EXPECT_EQ(tweens.CountActive(), 0u);
}

TEST_F(TweenManagerTest, ActionsMayGrowThePoolWhileTheyRun) {
    constexpr int kPerUpdate = 300;  // more than one action block, and many vector regrowths
    // Sized once for both batches and never resized, because the tweens write to its elements by
    // address.
    std::vector<float> sinks(2 * kPerUpdate, 0.0f);
    const std::array<int, 4> token{1, 2, 3, 4};
    int calls = 0;
    bool tokenIntact = true;
    float x = 0;
    tweens.To(FloatAccessor::Field(x), 1, 0.5f).OnUpdate([this, &sinks, &calls, &tokenIntact, token] {
        // The first call fills elements 0 to 299 and the second 300 to 599, so each started tween
        // has an element of its own. The token is captured by value, which puts its data inside
        // the stored callable.
        for (int i = 0; i < kPerUpdate; ++i)
            tweens.To(FloatAccessor::Field(sinks[calls * kPerUpdate + i]), 1, 0);
        ++calls;
        tokenIntact = tokenIntact && token[3] == 4;  // this callable's own captures survive the growth
    });
    Step(0.25f);
    EXPECT_EQ(tweens.CountActive(), 1u + kPerUpdate);
    EXPECT_EQ(sinks[0], 0);  // started during the step: they wait for the next one
    // The outer tween reaches its 0.5 s here and starts the second batch from its last update,
    // while the first batch lands. That leaves 300 active: the outer one and the first batch are
    // gone, the second waits.
    Step(0.25f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(sinks[0], 1);
    EXPECT_EQ(sinks[kPerUpdate - 1], 1);
    EXPECT_EQ(sinks[kPerUpdate], 0);
    EXPECT_EQ(tweens.CountActive(), static_cast<std::size_t>(kPerUpdate));
    Step(0.25f);
    EXPECT_EQ(sinks[2 * kPerUpdate - 1], 1);
    EXPECT_EQ(tweens.CountActive(), 0u);
    EXPECT_TRUE(tokenIntact);
}

TEST_F(TweenManagerTest, ActionsMayStopTweensLaterInTheSameStep) {
    // An image fill: the completion stops the image's tweens, then chains a new fill.
    const ObjectId image = scene.Create();
    float fill = 0;
    float other = 0;
    TweenHandle chained;
    tweens.To(FloatAccessor::Field(fill), 0.5f, 0.25f).SetTarget(image).OnComplete([&] {
        // The tween that is completing has this target as well, so it is asked to stop from inside
        // its own completion. The chained tween starts after the call and must not be caught by
        // it.
        tweens.StopAllOf(image);
        chained = tweens.To(FloatAccessor::Field(fill), 1, 0.25f).SetTarget(image);
    });
    // Started after the fill, so its turn comes after the completion that stops it. The single
    // active tween counted below is the chained one.
    tweens.To(FloatAccessor::Field(other), 1, 1).SetTarget(image);
    Step(0.25f);
    EXPECT_EQ(fill, 0.5f);
    EXPECT_EQ(other, 0);  // stopped before its turn in this step
    EXPECT_TRUE(tweens.IsRunning(chained));
    EXPECT_EQ(tweens.CountActive(), 1u);
    Step(0.25f);
    EXPECT_EQ(fill, 1);

    // StopAll from inside a step ends the rest of the list too.
    float later = 0;
    // The action stops its own tween together with the one behind it.
    tweens.Value(0, 1, 1).OnUpdate([&] { tweens.StopAll(); });
    tweens.To(FloatAccessor::Field(later), 1, 1);
    Step(0.25f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(tweens.CountActive(), 0u);
    // Each freed slot is handed out once: new tweens never share one.
    std::array<float, 3> next{};
    std::unordered_set<std::uint32_t> slots;
    // A slot that was released twice, once by StopAll and again when the step finished with its
    // tween, would be given to two of these three and leave fewer than three distinct indices.
    for (float& value : next) slots.insert(tweens.To(FloatAccessor::Field(value), 1, 0).Handle().index);
    EXPECT_EQ(slots.size(), next.size());
    Step(0.25f);
    EXPECT_EQ(next, (std::array<float, 3>{1, 1, 1}));
}

// ---- misuse -------------------------------------------------------------------------

TEST_F(TweenManagerTest, MisuseIsLoggedAndPlayGoesOn) {
    float a = 0, b = 0, c = 0, d = 0;
    tweens.To(FloatAccessor::Field(a), 5, -1);
    EXPECT_TRUE(sink.ContainsError("Tween: duration -1 is negative; using 0"));
    tweens.To(FloatAccessor::Field(b), 5, 1).SetSpeed(0);
    EXPECT_TRUE(sink.ContainsError("Tween: speed 0 is not positive; using duration 0"));
    tweens.To(FloatAccessor::Field(c), 4, 1).SetDelay(-2).SetEase(Ease::Linear);
    EXPECT_TRUE(sink.ContainsError("Tween: delay -2 is negative; using 0"));

    // Without an accessor there is nothing to drive, but the builder must still accept the chained
    // calls and return an invalid handle.
    const TweenBuilder nothing = tweens.To(FloatAccessor{}, 1, 1).SetEase(Ease::Linear).OnComplete([] {});
    EXPECT_TRUE(sink.ContainsError("Tween: float accessor without get or set; no tween started"));
    EXPECT_FALSE(nothing.Handle().IsValid());
    // The three tweens with corrected arguments were started all the same; only the one without an
    // accessor was refused.
    EXPECT_EQ(tweens.CountActive(), 3u);

    TweenBuilder late = tweens.To(FloatAccessor::Field(d), 1, 1);
    Step(0.5f);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 2);  // no delay: halfway
    // Counted beforehand so that the late SetEase can be shown to log exactly one error more.
    const std::size_t errors = sink.CountErrors();
    late.SetEase(Ease::Linear);
    EXPECT_TRUE(sink.ContainsError("Tween: SetEase given after the tween has stepped; ignored"));
    EXPECT_EQ(sink.CountErrors(), errors + 1);

    tweens.Step(-1, 0);
    EXPECT_TRUE(sink.ContainsError("Tween: negative or invalid frame delta"));
    EXPECT_EQ(d, 1 * Easing::Evaluate(Easing::Default, 0.5f));  // not moved back

    Vec3 position;
    tweens.Jump(Vec3Accessor::Field(position), {2, 0, 0}, 1, 0, 1).SetEase(Ease::Linear);
    EXPECT_TRUE(sink.ContainsError("Tween: jump count 0 is below 1; using 1"));
    Step(0.5f);
    // Halfway through the one jump that replaces the count of 0, x is 1 of 2 and the arc is at its
    // full height of 1.
    ExpectNear(position, {1, 1, 0});

    // A duration of 0 makes the completion run in the next Step, so the inner call arrives while
    // the outer one is still under way.
    tweens.Value(0, 1, 0).OnComplete([&] { tweens.Step(1, 1); });
    Step(0.1f);
    EXPECT_TRUE(sink.ContainsError("Tween: Step called from inside a tween action; ignored"));
}

// ---- allocation ---------------------------------------------------------------------

TEST_F(TweenManagerTest, StartingSteppingAndEndingTweensDoesNotAllocateOnceThePoolHasGrown) {
    const ObjectId target = scene.Create();
    std::array<float, 32> values{};
    std::array<Vec3, 32> positions{};
    std::array<Quat, 32> rotations{};
    int completions = 0;
    // One round covers all ways to end: floats finish after 2 frames, jumps after 0.05 + 0.1 =
    // 0.15 s, rotations by speed (90 degrees at 900 per second is 0.1 s in the first round), and
    // the 1 s value tweens by Stop or by StopAll.
    auto round = [&] {
        for (int i = 0; i < 32; ++i) {
            tweens.To(FloatAccessor::Field(values[i]), 1, 0.1f).SetTarget(target).OnComplete([&] {
                ++completions;
            });
            tweens.Jump(Vec3Accessor::Field(positions[i]), {1, 0, 0}, 1, 2, 0.1f).SetDelay(0.05f);
            tweens.ToEuler(QuatAccessor::Field(rotations[i]), {0, 0, 90}, 0).SetSpeed(900).SetOwner(target);
            const TweenHandle stopped =
                tweens.Value(0, 1, 1).OnUpdate([&values, i](float v) { values[i] += v; });
            if (i % 2 == 0) tweens.Stop(stopped);
        }
        for (int frame = 0; frame < 4; ++frame) tweens.Step(0.05f, 0.05f);
        // Ends the 16 value tweens that were not stopped by handle, so every round begins with an
        // empty pool and needs the same peak.
        tweens.StopAll();
    };
    round();  // grows the pool to its peak

    const std::size_t before = AllocationCounter::Count();
    round();
    round();
    const std::size_t allocations = AllocationCounter::Count() - before;

    EXPECT_EQ(allocations, 0u);
    // 32 for each of the three rounds, which proves that the two measured rounds did run their
    // tweens.
    EXPECT_EQ(completions, 3 * 32);
}

// The index by target and owner against a plain model: random starts (with and without
// owners, some retargeted before their first step, some placements), StopAllOf,
// StopPlacementOf, EndAllLinkedTo and steps, with few ids so that chains grow, shrink and the table reuses
// its buckets.
TEST_F(TweenManagerTest, StoppingByTargetOrOwnerAgreesWithAScanUnderChurn) {
    // The model's record of one tween. Entries stay in the list after their tween has stopped, so
    // old handles keep being checked while new tweens take over the slots.
    struct Started {
        TweenHandle handle;
        ObjectId target;
        ObjectId owner;
        bool placement = false;
        bool running = true;
    };
    std::vector<Started> model;
    std::vector<float> values(4000, 0.0f);
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run repeats the same operations and a failure
    // can be reproduced by its number. The shift drops the low bits, which vary least in this kind
    // of generator; below must not be 0.
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    // For n from 0 to 45 the first part runs from 1 to 23 and the second is 1 or 2. Numbers 0 and
    // 23 give {1, 1} and {1, 2}: same index, different object, so an index lookup that ignored the
    // second part would be caught.
    auto id = [&](std::uint32_t n) { return ObjectId{n % 23 + 1, n / 23 + 1}; };  // 46 ids
    for (int op = 0; op < 4000; ++op) {
        // Out of 100: 55 starts, 13 StopAllOf, 7 StopPlacementOf, 15 EndAllLinkedTo and 10 steps.
        const std::uint32_t roll = next(100);
        if (roll < 55) {
            Started started;
            started.target = next(5) == 0 ? ObjectId{} : id(next(46));
            started.owner = next(3) == 0 ? id(next(46)) : started.target;
            TweenBuilder builder =
                tweens.To(FloatAccessor::Field(values[static_cast<std::size_t>(op)]), 1, 1e6f);
            const bool retarget = next(4) == 0;
            if (retarget) builder.SetTarget(id(next(46)));  // moved to its real target below
            // A retargeted tween gets its final target even when that is none, which has to take
            // it off the temporary one. An untouched tween without a target skips the call.
            if (retarget || !started.target.IsNone()) builder.SetTarget(started.target);
            if (started.owner != started.target) builder.SetOwner(started.owner);
            started.placement = next(3) == 0;
            if (started.placement) builder.SetPlacement();
            started.handle = builder;
            model.push_back(started);
        } else if (roll < 68) {
            const ObjectId target = id(next(46));
            tweens.StopAllOf(target);
            // The model finds the tweens by looking at every entry, which is slow but plain. The
            // ids drawn here are never none, so tweens without a target are not matched.
            for (Started& s : model)
                if (s.target == target) s.running = false;
        } else if (roll < 75) {
            const ObjectId target = id(next(46));
            tweens.StopPlacementOf(target);
            for (Started& s : model)
                if (s.target == target && s.placement) s.running = false;
        } else if (roll < 90) {
            const ObjectId gone = id(next(46));
            tweens.EndAllLinkedTo(gone);
            for (Started& s : model)
                if (s.target == gone || s.owner == gone) s.running = false;
        } else {
            Step(0.01f);
        }
        // Compares every tween ever started after every operation, so a wrong stop is reported at
        // the operation that caused it and not at the end.
        for (const Started& s : model)
            ASSERT_EQ(tweens.IsRunning(s.handle), s.running) << "at operation " << op;
    }
    std::size_t running = 0;
    for (const Started& s : model) running += s.running ? 1 : 0;
    EXPECT_EQ(tweens.CountActive(), running);
}

// A query that reports ends itself (as the scene does) is asked once, when a tween
// starts; running tweens step without asking, and end when told.
TEST_F(TweenManagerTest, WithReportedEndsOnlyStartsAskAndTheReportEndsTheTween) {
    class Reporting final : public TweenLiveness {
    public:
        std::unordered_set<ObjectId> dead;
        // Mutable because IsAlive is const but has to count its calls.
        mutable int asked = 0;
        bool IsAlive(ObjectId object) const override {
            ++asked;
            return !dead.contains(object);
        }
        bool ReportsEnds() const override { return true; }
    } reporting;
    tweens.SetLiveness(&reporting);
    const ObjectId target{1, 1}, owner{2, 1}, goneBeforeStart{3, 1};
    float a = 0, b = 0, c = 0;
    int calls = 0;
    const TweenHandle owned =
        tweens.To(FloatAccessor::Field(a), 1, 10).SetTarget(target).SetOwner(owner).OnComplete([&] {
            ++calls;
        });
    const TweenHandle plain = tweens.To(FloatAccessor::Field(b), 1, 10).SetTarget(target);
    reporting.dead.insert(goneBeforeStart);
    const TweenHandle stale = tweens.To(FloatAccessor::Field(c), 1, 10).SetTarget(goneBeforeStart);
    Step(1);
    EXPECT_FALSE(tweens.IsRunning(stale)) << "a target already gone at the start ends the tween";
    EXPECT_EQ(c, 0);
    // Taken after the first step, when each tween has had its start and the questions that go with
    // it. From here on the count must not move.
    const int askedAtStart = reporting.asked;
    EXPECT_GT(askedAtStart, 0);
    Step(1);
    Step(1);
    EXPECT_EQ(reporting.asked, askedAtStart) << "running tweens are not checked";

    // Both remaining tweens share the target, but only one names this owner. The object is not put
    // into the dead set: the report alone has to end the tween.
    tweens.EndAllLinkedTo(owner);
    EXPECT_FALSE(tweens.IsRunning(owned));
    EXPECT_TRUE(tweens.IsRunning(plain)) << "only the owner's tween ends";
    const float frozen = a;
    // Longer than the whole duration of 10, so the ended tween would have reached 1 and completed
    // if it were still running, while the other one does finish.
    Step(20);
    EXPECT_EQ(a, frozen);
    EXPECT_EQ(calls, 0) << "ended silently";
    EXPECT_EQ(b, 1);
}

}  // namespace
}  // namespace epoch
