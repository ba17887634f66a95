/*
 * Checks that a warmed-up physics step allocates nothing while contacts begin, objects switch off
 * and on, and bodies fall. A lambda stands in for the game: it moves the shots, opens the frame's
 * time, then calls the step directly, so the count covers that one call and not the work around
 * it. The hits gathered by the shots prove that contacts took place in the measured frames.
 */
#include "testing/AllocationCounter.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsScene.h"


namespace epoch {
namespace {

using test::PhysicsScene;

// A pooled projectile: its first hit ends it, as a projectile returns to its pool.
class Shot : public Component {
public:
    EPOCH_COMPONENT(Shot)

    int* hits = nullptr;

protected:
    void OnContactBegin(const Contact&) override {
        ++*hits;
        // Switches its own object off inside the step that delivers the contact; the lambda finds
        // it inactive in the next frame.
        Object().SetActive(false);
    }
};

TEST(PhysicsSystemAllocationTest, StepsInSteadyStateAllocateNothing) {
    PhysicsScene scene;
    PhysicsSystem& physics = scene.Physics();
    constexpr int kShotLayer = 1;
    // Shots eight apart in the list share an x, so without this they could end each other once
    // back at z 0.
    physics.SetLayerCollision(kShotLayer, kShotLayer, false);
    for (int i = 0; i < 5; ++i)
        scene.Object("Gate", {0, 1, 10.0f * static_cast<float>(i + 1)})
            ->AddComponent<BoxCollider>(Vec3{}, Vec3{20, 3, 0.2f}, true);
    int hits = 0;
    std::vector<SceneObject*> shots;
    for (int i = 0; i < 40; ++i) {
        SceneObject* shot =
            scene.Object("Shot", {static_cast<float>(i % 8) - 4, 1, 1.5f * static_cast<float>(i)});
        shot->SetLayer(kShotLayer);
        shot->AddComponent<SphereCollider>(Vec3{}, 0.05f, true);
        shot->AddComponent<Shot>()->hits = &hits;
        shots.push_back(shot);
    }
    for (int i = 0; i < 10; ++i) {
        SceneObject* piece = scene.Object("Piece", {static_cast<float>(i), 2.0f + static_cast<float>(i), 5});
        piece->AddComponent<BoxCollider>(Vec3{}, Vec3{0.5f, 0.5f, 0.5f});
        piece->AddComponent<Rigidbody>()->AddForce({0, 1, -1});
    }

    // The shots fly at 100 units/s; ended ones come back from the pool at the start of the lane.
    auto frame = [&](bool count) {
        for (SceneObject* shot : shots) {
            Transform& t = shot->GetTransform();
            if (!shot->ActiveSelf()) {
                shot->SetActive(true);
                t.SetPositionZ(0);
            } else if (t.Position().z > 60) {
                t.SetPositionZ(0);
                // Taken as motion, the jump from beyond 60 back to 0 would cross all five gates.
                shot->GetComponent<SphereCollider>()->MarkTeleported();
            } else {
                t.SetPositionZ(t.Position().z + 100 * PhysicsScene::kDt);
            }
        }
        scene.engine.GetTime().BeginFrame(PhysicsScene::kDt);
        const long before = static_cast<long>(AllocationCounter::Count());
        physics.Step(FrameSystem::Phase::Physics);
        return count ? static_cast<long>(AllocationCounter::Count()) - before : 0;
    };
    for (int i = 0; i < 300; ++i) frame(false);
    const int hitsBefore = hits;
    long allocations = 0;
    for (int i = 0; i < 600; ++i) allocations += frame(true);
    EXPECT_EQ(allocations, 0);
    // The first gate is about six moves from z 0, so 40 shots pass 500 hits easily.
    EXPECT_GT(hits - hitsBefore, 500);
    EXPECT_EQ(scene.sink.CountErrors(), 0u);
}

}  // namespace
}  // namespace epoch
