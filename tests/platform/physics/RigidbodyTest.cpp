/*
 * Checks how a body moves under gravity, impulses and the ground, and how that motion survives
 * being held, let go, reparented or frozen in time. Each test builds its own scene, steps it in
 * frames of 1/60 s and compares world positions and velocities with values worked out by hand or
 * with a second body. Bodies rest with the lowest point of their first volume on the ground, so
 * the expected heights are mostly the ground height plus half the volume's height.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsScene.h"

namespace epoch {
namespace {

using test::Journal;
using test::PhysicsScene;

TEST(RigidbodyTest, DynamicBodiesFallAndComeToRestOnTheGround) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> shape;
        float groundHeight;
        float restHeight;  // where the object's position ends up
    };
    const Case cases[] = {
        {"box of size 1",
         [](SceneObject& o) {
             o.AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
         },
         0, 0.5f},
        {"ball of radius 0.25 on a raised ground",
         [](SceneObject& o) { o.AddComponent<SphereCollider>(Vec3{}, 0.25f); }, 2, 2.25f},
        {"box of size 1 on an object scaled 2",
         [](SceneObject& o) {
             // The scale counts toward the rest height: half of 1, times 2, gives 1.0.
             o.GetTransform().SetLocalScale(2);
             o.AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
         },
         0, 1.0f},
        {"box whose volume is switched off still rests on its lowest point",
         [](SceneObject& o) {
             o.AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1})->SetEnabled(false);
         },
         0, 0.5f},
        {"no volume", [](SceneObject&) {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        scene.Physics().SetGroundHeight(c.groundHeight);
        SceneObject* piece = scene.Object("Piece", {1, 5, 2});
        c.shape(*piece);
        auto* body = piece->AddComponent<Rigidbody>();
        scene.Frames(10);
        EXPECT_LT(piece->GetTransform().Position().y, 5.0f);
        // Ten frames fall only about 0.15 units, so the body is still well above the ground here;
        // the 170 that follow are ample for landing.
        EXPECT_FALSE(body->IsGrounded());
        scene.Frames(170);
        EXPECT_NEAR(piece->GetTransform().Position().y, c.restHeight, 1e-4f);
        EXPECT_FLOAT_EQ(piece->GetTransform().Position().x, 1.0f);
        EXPECT_TRUE(body->IsGrounded());
        // Compared exactly: landing has to clear the fall speed, not leave one frame's worth of
        // gravity in it.
        EXPECT_EQ(body->Velocity().y, 0.0f);
    }

    PhysicsScene scene;
    scene.Physics().SetGroundEnabled(false);
    SceneObject* piece = scene.Object("Piece", {0, 5, 0});
    piece->AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
    piece->AddComponent<Rigidbody>();
    scene.Frames(180);
    // Three seconds of free fall cover about 44 units, which puts the piece near -39; a ground
    // still in effect would have stopped it far above -30.
    EXPECT_LT(piece->GetTransform().Position().y, -30.0f);
}

// The ground stops a body at the lowest point of the first volume on its object, whichever
// that is now: one destroyed hands over to the next, one added to a body that had none counts
// from then on.
TEST(RigidbodyTest, TheGroundFollowsWhicheverVolumeIsFirstOnTheObjectNow) {
    PhysicsScene scene;
    SceneObject* piece = scene.Object("Piece", {0, 3, 0});
    auto* body = piece->AddComponent<Rigidbody>();
    scene.Frames(180);
    EXPECT_NEAR(piece->GetTransform().Position().y, 0.0f, 1e-4f);  // no volume: the position rests

    auto* tall = piece->AddComponent<BoxCollider>(Vec3{}, Vec3{1, 4, 1});
    piece->AddComponent<SphereCollider>(Vec3{}, 0.5f);
    // At 0.1 units/s this push alone lifts the body by about 0.0005, so the rise to 2.0 has to
    // come from the ground holding up the lowest point of the box, 2 below the position.
    body->AddForce({0, 0.1f, 0});
    scene.Frames(180);
    EXPECT_NEAR(piece->GetTransform().Position().y, 2.0f, 1e-4f);  // the box, added first

    // No push this time: a body already at rest has to notice by itself that its volume has gone
    // and fall from 2.0 to 0.5.
    scene.GetWorld().Destroy(tall);
    scene.Frames(180);
    EXPECT_NEAR(piece->GetTransform().Position().y, 0.5f, 1e-4f);  // down onto the ball's lowest point
    EXPECT_TRUE(body->IsGrounded());
}

TEST(RigidbodyTest, AnImpulseChangesTheVelocityByImpulseOverMass) {
    PhysicsScene scene;
    SceneObject* object = scene.Object("Piece", {0, 3, 0});
    auto* body = object->AddComponent<Rigidbody>();
    body->SetMass(2);
    body->SetUseGravity(false);
    body->AddForce({0, 0, -4}, ForceMode::Impulse);
    // -4 over a mass of 2 gives -2, and it shows at once, before any frame has run. With gravity
    // off, 60 frames then carry the body 2 units along z and leave y at 3.
    EXPECT_EQ(body->Velocity(), (Vec3{0, 0, -2}));
    scene.Frames(60);
    EXPECT_NEAR(object->GetTransform().Position().z, -2.0f, 1e-4f);
    EXPECT_NEAR(object->GetTransform().Position().y, 3.0f, 1e-6f);

    // A mass that is not positive is refused; a held body takes no impulse.
    body->SetMass(0);
    // The refused value leaves the former mass in place and logs an error.
    EXPECT_EQ(body->Mass(), 2.0f);
    EXPECT_TRUE(scene.sink.ContainsError("mass"));
    body->SetKinematic(true);
    body->AddForce({0, 0, -4});
    EXPECT_EQ(body->Velocity(), Vec3{});
}

TEST(RigidbodyTest, ABrokenOffPieceFliesBackAndLandsOnTheGround) {
    // A plank held by its layer until a hit: its volume is switched on, it is let go,
    // handed to the gate and pushed up and back toward the player.
    PhysicsScene scene;
    SceneObject* gate = scene.Object("Gate", {0, 0, 20});
    SceneObject* layer = scene.Object("Layer", {0, 1.5f, 20}, gate);
    SceneObject* plank = scene.Object("Plank", {0, 1.5f, 20}, layer);
    plank->AddComponent<BoxCollider>(Vec3{}, Vec3{2, 0.2f, 0.1f})->SetEnabled(false);
    auto* body = plank->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    scene.Frames(30);
    // Exact equality holds because a held body is not moved at all, neither by gravity nor by
    // rounding.
    EXPECT_EQ(plank->GetTransform().Position(), (Vec3{0, 1.5f, 20}));

    plank->GetComponent<BoxCollider>()->SetEnabled(true);
    body->SetKinematic(false);
    // Reparenting after the release must leave the plank where it is in the world; the impulse
    // below then starts from that place.
    plank->SetParent(gate);
    body->AddForce({0, 1.5f, -4});
    // With the default mode and mass, the velocity changes by just the vector given.
    EXPECT_EQ(body->Velocity(), (Vec3{0, 1.5f, -4}));
    scene.Frames(5);
    EXPECT_GT(plank->GetTransform().Position().y, 1.5f);
    scene.Frames(175);
    EXPECT_NEAR(plank->GetTransform().Position().y, 0.1f, 1e-4f);
    // The plank needs about 0.7 s to come down, and at 4 units/s back that is some 2.8 units, so
    // it lands near z 17.2.
    EXPECT_LT(plank->GetTransform().Position().z, 18.0f);
    EXPECT_TRUE(body->IsGrounded());
}

TEST(RigidbodyTest, SwitchingBetweenHeldAndDynamicStartsAtRestWhereTheObjectIs) {
    PhysicsScene scene;
    SceneObject* object = scene.Object("Piece", {0, 5, 0});
    auto* body = object->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    scene.Frames(30);
    EXPECT_EQ(object->GetTransform().Position().y, 5.0f);

    body->SetKinematic(false);
    scene.Frames(20);
    const float fallen = object->GetTransform().Position().y;
    // Twenty frames from rest fall about 0.57 units, to 4.43. Any speed gained while held would
    // show as a longer drop.
    EXPECT_LT(fallen, 4.5f);
    EXPECT_LT(body->Velocity().y, 0.0f);

    body->SetKinematic(true);
    // Holding the body clears its velocity, so the later release cannot resume the earlier fall.
    EXPECT_EQ(body->Velocity(), Vec3{});
    scene.Frames(20);
    EXPECT_EQ(object->GetTransform().Position().y, fallen);

    // Placed by code while held, then let go: it falls from the new place, from rest.
    object->GetTransform().SetPosition({3, 8, 0});
    body->SetKinematic(false);
    EXPECT_EQ(body->Velocity(), Vec3{});
    scene.Frames(1);
    // One frame from rest moves the body by g * dt * dt, about 0.0027, because the velocity is
    // updated before the position. Using the old velocity would leave it at 8.0, and averaging the
    // two would give half the drop; the tolerance tells all three apart.
    EXPECT_NEAR(object->GetTransform().Position().y, 8.0f - 9.81f * PhysicsScene::kDt * PhysicsScene::kDt,
                1e-5f);
    EXPECT_EQ(object->GetTransform().Position().x, 3.0f);
}

TEST(RigidbodyTest, AReparentedBodyKeepsItsWorldMotion) {
    PhysicsScene scene;
    scene.Physics().SetGroundEnabled(false);
    auto launch = [&](const char* name) {
        SceneObject* object = scene.Object(name, {0, 10, 0});
        object->AddComponent<Rigidbody>()->SetVelocity({2, 3, -1});
        return object;
    };
    SceneObject* free = launch("Free");
    SceneObject* moved = launch("Moved");
    SceneObject* parent = scene.Object("Parent", {4, -2, 7});
    // The turn and the scale of 2 matter: if the velocity were applied in the parent's space, the
    // moved body would leave the free one's path at once.
    parent->GetTransform().SetRotation(Quat::Euler(10, 30, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    scene.Frames(10);
    moved->SetParent(parent);
    scene.Frames(40);
    const Vec3 a = free->GetTransform().Position();
    const Vec3 b = moved->GetTransform().Position();
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
    // The velocity is held in world terms, so changing the parent must not convert it and the two
    // match exactly. The positions get a tolerance, since they pass through the parent's
    // transform.
    EXPECT_EQ(moved->GetComponent<Rigidbody>()->Velocity(), free->GetComponent<Rigidbody>()->Velocity());
}

TEST(RigidbodyTest, FrozenTimeMovesNoBodyButPlacedVolumesStillMeet) {
    PhysicsScene scene;
    SceneObject* piece = scene.Object("Piece", {0, 5, 0});
    piece->AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
    auto* body = piece->AddComponent<Rigidbody>();
    body->SetVelocity({1, 0, 0});
    scene.Box("Gate", {0, 5, 10}, {1, 1, 1}, true);
    scene.engine.GetTime().SetTimeScale(0);
    scene.Frames(30);
    EXPECT_EQ(piece->GetTransform().Position(), (Vec3{0, 5, 0}));
    // The y part staying 0 shows that gravity adds nothing while no game time passes.
    EXPECT_EQ(body->Velocity(), (Vec3{1, 0, 0}));

    piece->GetTransform().SetPositionZ(10);
    // The piece is set inside the gate by hand, and the begin comes in the very next frame
    // although time stands still. The gate alone is heard because the piece carries no contact
    // log.
    EXPECT_EQ(scene.Frame(), Journal{"Gate<-Piece"});
}

TEST(RigidbodyTest, AFallingBodysVolumeMeetsTriggersInTheStepThatMovesIt) {
    PhysicsScene scene;
    scene.Physics().SetGroundEnabled(false);
    SceneObject* trigger = scene.Box("Pad", {0, 0, 0}, {3, 0.2f, 3}, true);
    SceneObject* piece = scene.Ball("Piece", {0, 4, 0}, 0.1f, false);
    piece->AddComponent<Rigidbody>();
    const CollisionShape pad = trigger->GetComponent<BoxCollider>()->WorldShape();
    int overlapFrame = 0;
    int beginFrame = 0;
    for (int frame = 1; frame <= 120 && beginFrame == 0; ++frame) {
        if (!scene.Frame().empty()) beginFrame = frame;
        // Tested after the frame has moved the piece, so a begin delivered one step late would
        // leave overlapFrame smaller than beginFrame. At contact the ball falls about 0.14 units a
        // frame, less than the 0.4 over which it overlaps the pad, so no frame can jump across the
        // overlap.
        if (overlapFrame == 0 && ShapesOverlap(piece->GetComponent<SphereCollider>()->WorldShape(), pad))
            overlapFrame = frame;
    }
    // A begin in the first frame would mean the two already touched where they were placed.
    EXPECT_GT(beginFrame, 1);
    EXPECT_EQ(beginFrame, overlapFrame);
}

}  // namespace
}  // namespace epoch
