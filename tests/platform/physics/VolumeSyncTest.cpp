#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsScene.h"

namespace epoch {
namespace {

using test::Journal;
using test::PhysicsScene;

// The physics step visits only the volumes listed as changed since the last one. Each
// way a volume's placement, shape or layer can change must list it: one missed way
// leaves the contact world with the old shape, and the begin below never comes.

// A still trigger "Gate" at x = 10 (1 unit across) and a solid ball of radius 0.25,
// settled apart for a few steps so that nothing is left listed from the start.
struct SyncScene : PhysicsScene {
    SyncScene() {
        gate = Box("Gate", {10, 0, 0}, {1, 1, 1}, true);
        holder = Object("Holder", {0, 0, 0});
        arm = Object("Arm", {0, 0, 0}, holder);
        ball = Ball("Ball", {0, 0, 0}, 0.25f, false, arm);
        elsewhere = Object("Elsewhere", {10, 0, 0});
    }
    SceneObject* gate = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* ball = nullptr;
    SceneObject* elsewhere = nullptr;
};

const Journal kMet{"Gate<-Ball", "Ball<-Gate"};

TEST(VolumeSyncTest, EveryWayAVolumeChangesIsSeenByTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(SyncScene&)> before;  // done, then a few steps run, before the change
        std::function<void(SyncScene&)> change;
    };
    const Case cases[] = {
        {"own move", {}, [](SyncScene& s) { s.ball->GetTransform().SetPositionX(10); }},
        {"grandparent move", {}, [](SyncScene& s) { s.holder->GetTransform().SetPositionX(10); }},
        {"parent turn",
         [](SyncScene& s) {
             s.ball->GetTransform().SetLocalPosition({0, 0, 10});
         },
         [](SyncScene& s) {
             s.arm->GetTransform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"re-parent keeping local values", {}, [](SyncScene& s) { s.ball->SetParent(s.elsewhere, false); }},
        {"a parent re-parented", {}, [](SyncScene& s) { s.arm->SetParent(s.elsewhere, false); }},
        // Moved steps before it comes back: the move is heard while the volume is off.
        {"moved while inactive, then activated",
         [](SyncScene& s) {
             s.ball->SetActive(false);
             s.ball->GetTransform().SetPositionX(10);
         },
         [](SyncScene& s) { s.ball->SetActive(true); }},
        {"parent moved while inactive, then activated",
         [](SyncScene& s) {
             s.arm->SetActive(false);
             s.holder->GetTransform().SetPositionX(10);
         },
         [](SyncScene& s) { s.arm->SetActive(true); }},
        {"moved while disabled, then enabled",
         [](SyncScene& s) {
             s.ball->GetComponent<SphereCollider>()->SetEnabled(false);
             s.ball->GetTransform().SetPositionX(10);
         },
         [](SyncScene& s) { s.ball->GetComponent<SphereCollider>()->SetEnabled(true); }},
        {"radius grown", {}, [](SyncScene& s) { s.ball->GetComponent<SphereCollider>()->SetRadius(10); }},
        // A move keeps the last shape's size and turn; these keep the place and change those.
        {"scaled in place", {}, [](SyncScene& s) { s.ball->GetTransform().SetLocalScale(40); }},
        {"parent scaled in place", {}, [](SyncScene& s) { s.arm->GetTransform().SetLocalScale(40); }},
        {"a long box turned in place",
         [](SyncScene& s) {
             // 20 long along z: it reaches the gate once turned a quarter about y.
             s.ball->AddComponent<BoxCollider>(Vec3{}, Vec3{0.2f, 0.2f, 20}, false);
         },
         [](SyncScene& s) {
             s.ball->GetTransform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"a long box's parent turned in place",
         [](SyncScene& s) {
             // Off the parent's pivot, so that the box's place turns with it too.
             s.ball->AddComponent<BoxCollider>(Vec3{}, Vec3{0.2f, 0.2f, 20}, false);
             s.ball->GetTransform().SetPositionZ(1);
         },
         [](SyncScene& s) {
             s.arm->GetTransform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"centre moved",
         {},
         [](SyncScene& s) {
             s.ball->GetComponent<SphereCollider>()->SetCentre({10, 0, 0});
         }},
        {"the gate's box grown",
         {},
         [](SyncScene& s) {
             s.gate->GetComponent<BoxCollider>()->SetSize({21, 1, 1});
         }},
        {"layer changed",
         [](SyncScene& s) {
             s.Physics().SetLayerCollision(0, 3, false);
             s.ball->SetLayer(3);
             s.ball->GetTransform().SetPositionX(10);
         },
         [](SyncScene& s) { s.ball->SetLayer(0); }},
        {"layer changed down the tree",
         [](SyncScene& s) {
             s.Physics().SetLayerCollision(0, 3, false);
             s.holder->SetLayerRecursively(3);
             s.ball->GetTransform().SetPositionX(10);
         },
         [](SyncScene& s) { s.holder->SetLayerRecursively(0); }},
        {"turned into a trigger",
         {},
         [](SyncScene& s) {
             // Two triggers meet too; the rebuilt volume is placed where the ball is now.
             s.ball->GetTransform().SetPositionX(10);
             s.ball->GetComponent<SphereCollider>()->SetTrigger(true);
         }},
        {"moved after a read of its placement", [](SyncScene& s) { s.ball->GetTransform().SetPositionX(3); },
         [](SyncScene& s) {
             // The first move is read (and made current) by someone else before the second.
             s.ball->GetTransform().SetPositionX(5);
             (void)s.ball->GetTransform().Position();
             s.ball->GetTransform().SetPositionX(10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncScene scene;
        scene.Frames(3);
        if (c.before) c.before(scene);
        scene.Frames(3);
        ASSERT_TRUE(scene.journal.empty());
        c.change(scene);
        EXPECT_EQ(scene.Frame(), kMet);
        EXPECT_EQ(scene.sink.CountErrors(), 0u);
    }
}

TEST(VolumeSyncTest, AMarkedTeleportIsPlacedWithoutASweep) {
    // The ball jumps across the gate to x = 20: swept, it meets the gate on the way; marked
    // teleported (before or after the move), it does not.
    for (int mark = 0; mark < 3; ++mark) {
        SCOPED_TRACE(mark);
        SyncScene scene;
        scene.Frames(3);
        if (mark == 1) PhysicsSystem::MarkTeleported(*scene.holder);
        scene.ball->GetTransform().SetPositionX(20);
        if (mark == 2) scene.ball->GetComponent<SphereCollider>()->MarkTeleported();
        EXPECT_EQ(scene.Frame(), mark == 0 ? kMet : Journal{});
    }
}

TEST(VolumeSyncTest, AVolumeDestroyedWhileListedLeavesNothingBehind) {
    // The ball is moved and destroyed in the same frame (listed, then freed at the end of
    // the frame); a new volume takes its record and must be seen where it stands.
    SyncScene scene;
    scene.Frames(3);
    scene.ball->GetTransform().SetPositionX(5);
    scene.GetWorld().Destroy(scene.ball);
    scene.Frames(2);
    // A moved and disabled volume whose record is then freed, too.
    SceneObject* other = scene.Ball("Other", {0, 5, 0}, 0.25f, false);
    scene.Frames(1);
    other->GetTransform().SetPositionX(1);
    other->GetComponent<SphereCollider>()->SetEnabled(false);
    scene.GetWorld().Destroy(other);
    scene.Frames(1);

    SceneObject* again = scene.Ball("Again", {0, 0, 0}, 0.25f, false);
    EXPECT_EQ(scene.Frame(), Journal{});
    again->GetTransform().SetPositionX(10);
    EXPECT_EQ(scene.Frame(), (Journal{"Gate<-Again", "Again<-Gate"}));
    EXPECT_EQ(scene.Physics().VolumeCount(), 2u);
    EXPECT_EQ(scene.sink.CountErrors(), 0u);
}

TEST(VolumeSyncTest, TwoVolumesOnOneObjectBothFollowItAndEitherMayGo) {
    // The object's transform lists both records; destroying the first one in the chain
    // must leave the other watched.
    PhysicsScene scene;
    scene.Box("Gate", {10, 0, 0}, {1, 1, 1}, true);
    SceneObject* pair = scene.Object("Pair", {0, 0, 0});
    auto* sphere = pair->AddComponent<SphereCollider>(Vec3{}, 0.25f, false);
    pair->AddComponent<BoxCollider>(Vec3{0, 3, 0}, Vec3{0.5f, 0.5f, 0.5f}, false);
    pair->AddComponent<test::ContactLog>(&scene.journal);
    scene.Frames(3);
    pair->GetTransform().SetPositionX(10);
    EXPECT_EQ(scene.Frame(), (Journal{"Gate<-Pair", "Pair<-Gate"}));

    // The sphere goes: it joined first, so it is the second in the chain.
    scene.GetWorld().Destroy(sphere);
    pair->GetTransform().SetPositionX(0);
    scene.Frames(2);
    pair->GetTransform().SetPosition({10, -3, 0});  // only the box reaches the gate
    EXPECT_EQ(scene.Frame(), (Journal{"Gate<-Pair", "Pair<-Gate"}));

    // Here the box goes: it joined last, so it is the first in the chain, the transform's key.
    SceneObject* second = scene.Object("Second", {0, 0, 0});
    second->AddComponent<SphereCollider>(Vec3{}, 0.25f, false);
    auto* box = second->AddComponent<BoxCollider>(Vec3{0, 3, 0}, Vec3{0.5f, 0.5f, 0.5f}, false);
    second->AddComponent<test::ContactLog>(&scene.journal);
    scene.Frames(2);
    scene.GetWorld().Destroy(box);
    scene.Frames(1);
    second->GetTransform().SetPositionX(10);
    EXPECT_EQ(scene.Frame(), (Journal{"Gate<-Second", "Second<-Gate"}));
}

}  // namespace
}  // namespace epoch
