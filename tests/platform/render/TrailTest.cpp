/*
 * Checks how a Trail samples its object's position once per step, drops points by age and by
 * capacity, and forgets them on Clear. Each test moves one object along z through MoveAndStep and
 * then reads the points back, oldest first. The fixture's trail time and minimum distance are
 * chosen against the step length, so the expected counts can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Trail.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

constexpr float kDt = 0.1f;

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        trail = engine.GetWorld().CreateObject("Bullet")->AddComponent<Trail>();
        // Lies between three and four steps of 0.1 s, so a point survives at age 0.3 and is gone
        // at 0.4, with no dependence on float rounding.
        trail->time = 0.35f;
        trail->minVertexDistance = 0.5f;
    }
    // The position is set before the step so that the step samples the new place.
    void MoveAndStep(float z) {
        trail->GetTransform().SetPositionZ(z);
        engine.StepFrames(1, kDt);
    }

    CapturingLogSink log;
    Engine engine;
    Trail* trail = nullptr;
};

TEST_F(TrailTest, RecordsRecentPositionsOldestFirst) {
    MoveAndStep(0);
    MoveAndStep(1);
    MoveAndStep(1.2f);  // closer than the minimum distance: no point
    MoveAndStep(2);
    // The points at z 0, 1 and 2 are now 0.3, 0.2 and 0 s old, all under 0.35.
    ASSERT_EQ(trail->PointCount(), 3);
    EXPECT_EQ(trail->GetPoint(0).position, Vec3(0, 0, 0));
    EXPECT_EQ(trail->GetPoint(2).position, Vec3(0, 0, 2));

    // Points older than the trail's time go; the newest stays while the object rests.
    MoveAndStep(2);
    EXPECT_EQ(trail->PointCount(), 2);
    MoveAndStep(2);
    ASSERT_EQ(trail->PointCount(), 1);
    EXPECT_EQ(trail->GetPoint(0).position, Vec3(0, 0, 2));
    // The point at z 2 reaches 0.4 s on the second of these steps and expires. With no point left
    // to be too close to, the resting position is recorded again.
    MoveAndStep(2);
    MoveAndStep(2);
    MoveAndStep(2);
    EXPECT_EQ(trail->PointCount(), 1) << "a resting object records its position afresh once the last expired";
}

TEST_F(TrailTest, ClearForgetsTheOldPositionsOfAReusedProjectile) {
    MoveAndStep(0);
    MoveAndStep(1);
    trail->Object().SetActive(false);
    // Without this the points at 0 and 1, still younger than 0.35 s, would be joined to the new
    // position at 40. Clearing has to work while the object is inactive.
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
    trail->GetTransform().SetPositionZ(40);
    trail->Object().SetActive(true);
    engine.StepFrames(1, kDt);
    ASSERT_EQ(trail->PointCount(), 1);
    EXPECT_EQ(trail->GetPoint(0).position, Vec3(0, 0, 40));
}

TEST_F(TrailTest, NotEmittingRecordsNothingButStillExpires) {
    MoveAndStep(0);
    trail->emitting = false;
    MoveAndStep(1);
    EXPECT_EQ(trail->PointCount(), 1);
    // The object moves 1 per step, well over the minimum distance, yet adds nothing. The single
    // point ages to 0.4 s by the last step and goes.
    MoveAndStep(2);
    MoveAndStep(3);
    MoveAndStep(4);
    EXPECT_EQ(trail->PointCount(), 0);
}

TEST_F(TrailTest, FullRingDropsTheOldestPoint) {
    // Long enough that points leave through the capacity limit and not through age.
    trail->time = 100;
    for (int i = 0; i < Trail::kCapacity + 5; ++i) MoveAndStep(static_cast<float>(i));
    ASSERT_EQ(trail->PointCount(), Trail::kCapacity);
    // Positions 0 to kCapacity + 4 were recorded, so the first five were overwritten and 5 is now
    // the oldest.
    EXPECT_EQ(trail->GetPoint(0).position.z, 5.0f);
    EXPECT_EQ(trail->GetPoint(Trail::kCapacity - 1).position.z, static_cast<float>(Trail::kCapacity + 4));
}

}  // namespace
}  // namespace epoch
