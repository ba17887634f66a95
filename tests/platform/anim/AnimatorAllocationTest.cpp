/*
 * Checks that a whole engine running three animated guns makes no heap allocations once it has
 * warmed up. Each gun keeps itself firing: the animation event calls back into its component,
 * which sets the trigger for the next shot, so events, transitions and poses are all at work while
 * allocations are counted. The order matters: warm-up frames first, then the counter is read, then
 * the measured frames run.
 */
#include "testing/AllocationCounter.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"


namespace epoch {
namespace {

// Orders the next shot at each release point, so the animator keeps firing events.
class Trigger : public Component {
public:
    EPOCH_COMPONENT(Trigger)
    void ShotEnded() {
        ++shots;
        // Shoot has no transition on this trigger, so it stays latched from the release point
        // until the shot ends into Idle, which consumes it.
        Object().GetComponent<Animator>()->SetTrigger("Shot");
    }
    int shots = 0;
};

TEST(AnimatorAllocationTest, FramesWithEventsAndPosesAllocateNothing) {
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(R"({
        "name": "Gun",
        "parameters": [{"name": "firerate", "type": "float", "default": 1}, {"name": "Shot", "type": "trigger"}],
        "clips": [{"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0, "function": "Breathe"}]},
                  {"name": "Shoot", "length": 0.2, "events": [{"time": 0.6, "function": "ShotEnded"}],
                   "tracks": [{"path": "Hand/Weapon",
                               "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -0.3]}],
                               "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [-25, 0, 0]}]}]}],
        "layers": [{"defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle"},
                               {"name": "Shoot", "clip": "Shoot", "speedParameter": "firerate"}],
                    "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]},
                                    {"from": "Shoot", "to": "Idle", "onClipEnd": true}]}]})",
                                                                                      engine.GetLog());
    ASSERT_TRUE(desc.has_value());
    auto controller = std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
    AnimationEvents::Of(engine).Register<Trigger>("ShotEnded", &Trigger::ShotEnded);

    Trigger* triggers[3] = {};
    for (Trigger*& trigger : triggers) {
        SceneObject* gun = engine.GetWorld().CreateObject("Gun");
        // The inner call runs first and makes Hand under the gun, then Weapon goes under Hand,
        // giving the "Hand/Weapon" path that the clip's track names.
        engine.GetWorld().CreateObject("Weapon", engine.GetWorld().CreateObject("Hand", gun));
        trigger = gun->AddComponent<Trigger>();
        gun->AddComponent<Animator>(controller)->SetTrigger("Shot");
    }
    // Warm-up: caches resolved, lists grown, the unreceived "Breathe" logged.
    engine.StepFrames(60, 1.0f / 60.0f);
    // Read before the counter, so nothing but the measured frames lies between the two counts.
    const int shotsBefore = triggers[0]->shots;

    const long before = static_cast<long>(AllocationCounter::Count());
    engine.StepFrames(240, 1.0f / 60.0f);
    EXPECT_EQ(static_cast<long>(AllocationCounter::Count()) - before, 0);
    // Guards against passing because nothing moved: 240 frames are 4 s, room for about 20 shots of
    // 0.2 s, and 15 leaves some slack.
    EXPECT_GE(triggers[0]->shots - shotsBefore, 15);
}

}  // namespace
}  // namespace epoch
