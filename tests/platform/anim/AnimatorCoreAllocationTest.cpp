/*
 * Checks that the animator core, without an engine around it, makes no heap allocations once its
 * lists have reached their working size. A scripted run of shots, changing fire rates and
 * occasional very long frames is played once as warm-up and then again for longer between two
 * reads of the allocation counter.
 */
#include "testing/AllocationCounter.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/base/Log.h"


namespace epoch {
namespace {

TEST(AnimatorCoreAllocationTest, UpdatesInSteadyStateAllocateNothing) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(R"({
        "name": "Gun",
        "parameters": [{"name": "firerate", "type": "float", "default": 1}, {"name": "Shot", "type": "trigger"}],
        "clips": [{"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0, "function": "Breathe"}],
                   "tracks": [{"path": "Body", "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [1, 1.1, 1]}]}]},
                  {"name": "Shoot", "length": 0.4, "events": [{"time": 0.6, "function": "ShotEnded"}],
                   "tracks": [{"path": "Hand/Weapon",
                               "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -0.3]}],
                               "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [-25, 0, 0]}]}]}],
        "layers": [{"defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle"},
                               {"name": "Shoot", "clip": "Shoot", "speedParameter": "firerate"}],
                    "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]},
                                    {"from": "Shoot", "to": "Idle", "onClipEnd": true}]}]})",
                                                                                      log);
    ASSERT_TRUE(desc.has_value());
    const AnimatorController controller(std::move(*desc), log);
    AnimatorCore animator(controller, log);
    // A dropped clip or transition would leave less work to measure, so the setup must be free of
    // errors.
    ASSERT_EQ(sink.CountErrors(), 0u);

    // The shot cycle of the weapon: a trigger, events, transitions back and forth, long frames
    // that cover several idle passes.
    long events = 0;
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            // The trigger comes every 20 frames with a varying rate: frame 20 gives 20 % 7 = 6 and
            // so a rate of 1.6, frame 40 gives 1.5.
            if (frame % 20 == 0) {
                animator.SetFloat("firerate", 1.0f + 0.1f * static_cast<float>(frame % 7));
                animator.SetTrigger("Shot");
            }
            // Frames 0, 50, 100 and so on last 3.5 s, enough for several passes of the 1 s idle
            // and so several events in one update.
            animator.Update(frame % 50 == 0 ? 3.5 : 1.0 / 60.0);
            events += static_cast<long>(animator.FiredEvents().size());
        }
    };
    frames(200);  // warm-up: the event list reaches its working size
    const long before = static_cast<long>(AllocationCounter::Count());
    frames(2000);
    EXPECT_EQ(static_cast<long>(AllocationCounter::Count()) - before, 0);
    // Counts the warm-up as well, and shows that events did fire, so that zero allocations cannot
    // come from an idle animator.
    EXPECT_GT(events, 100);
}

}  // namespace
}  // namespace epoch
