/*
 * Checks that a path follower moving over marks allocates nothing per frame, by comparing an
 * allocation count before and after 120 engine frames.
 */
#include "testing/AllocationCounter.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/Log.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathTriggers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"


namespace epoch {
namespace {

TEST(PathFollowerAllocationTest, FramesOfAMovingFollowerAllocateNothing) {
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");

    // A long curved track with marks inside the measured stretch, one authored, one of its own.
    std::vector<Vec3> points;
    for (int i = 0; i < 200; ++i) points.push_back({(i % 2) * 3.0f, 0, i * 10.0f});
    auto marks = std::make_shared<PathTriggers>();
    marks->Add(0.02, 1);
    SceneObject* object = engine.GetWorld().CreateObject("Player Parent");
    auto* follower = object->AddComponent<PathFollower>(std::make_shared<const Path>(points), marks);
    int passed = 0;
    follower->SetTriggerHandler(1, [&passed](PathFollower&, const PathTrigger&) { ++passed; });
    follower->AddTrigger(0.03, [&passed](PathFollower&, const PathTrigger&) { ++passed; });
    follower->SetFollowSpeed(60);
    // These frames run before the count is taken, so one-off allocations in them are left out. At
    // 1 unit a frame on a track of roughly 2080 units, the marks at 2 % and 3 % come later, near
    // units 42 and 62.
    engine.StepFrames(5, 1.0f / 60.0f);

    const long before = static_cast<long>(AllocationCounter::Count());
    engine.StepFrames(120, 1.0f / 60.0f);
    EXPECT_EQ(static_cast<long>(AllocationCounter::Count()) - before, 0);
    // Proves that both handlers ran; a follower that stood still would also allocate nothing.
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(log.CountErrors(), 0u);
}

}  // namespace
}  // namespace epoch
