/*
 * Drives a small scene frame by frame and compares the contact begins it reports with an exact
 * expected list. Boxes and balls made by PhysicsScene carry a ContactLog that writes
 * "receiver<-other" into the scene's journal, and Frame() hands back what was written during that
 * one frame. Since whole lists are compared, a missing, repeated or misordered begin fails a test.
 * A log's onContact hook lets a test inspect the contact or change the scene in the middle of
 * delivery. State carries over between the frames of one scene, so table-driven tests build a new
 * scene for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsScene.h"

namespace epoch {
namespace {

using test::ContactLog;
using test::Journal;
using test::Mover;
using test::PhysicsScene;

// Has no behaviour; it exists so that a lookup by type through a contact has something to find on
// the other object.
class Marker : public Component {
public:
    EPOCH_COMPONENT(Marker)
};

// Throws from its begin handler, to show what delivery does with the handlers that come after it.
class Thrower : public Component {
public:
    EPOCH_COMPONENT(Thrower)

protected:
    void OnContactBegin(const Contact&) override { throw std::runtime_error("boom"); }
};

// The size given to Box is the full size, so the face is at 10.03 - 0.25 = 9.78. After frame 190
// the ball's front is at 9.50 + 0.25 = 9.75, still short; after frame 191 it is at 9.80.
TEST(ContactDeliveryTest, MovedVolumesBeginOnceWhenTheyFirstOverlap) {
    // A ball of radius 0.25 at 3 units/s (0.05 a frame) meets a gate whose face is at z = 9.78:
    // its placement after frame k is z = 0.05 k, overlapping from k = 191.
    struct Case {
        const char* name;
        bool perFrameStep;  // moved by a component like a tween, else by the caller like a path follower
        int beginFrame;     // a per-frame step moves after the physics phase, so it is seen a frame later
    };
    for (const Case& c :
         {Case{"per-frame step", true, 192}, Case{"placement set before each frame", false, 191}}) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        scene.Box("Gate", {0, 0, 10.03f}, {4, 4, 0.5f}, false);
        SceneObject* ball = scene.Ball("Ball", {0, 0, 0}, 0.25f, true);
        if (c.perFrameStep) ball->AddComponent<Mover>(Vec3{0, 0, 3});

        Journal heard;
        int beginFrame = 0;
        for (int frame = 1; frame <= 400; ++frame) {
            // Set before Frame(), so the step of the same frame sees it. Computing it from the
            // frame number avoids adding up rounding errors, which could shift the expected begin
            // frame.
            if (!c.perFrameStep) ball->GetTransform().SetPositionZ(0.05f * static_cast<float>(frame));
            Journal begins = scene.Frame();
            // Keeps only the first frame with a begin; later ones still land in heard and would
            // fail the list comparison.
            if (!begins.empty() && beginFrame == 0) beginFrame = frame;
            heard.insert(heard.end(), begins.begin(), begins.end());
        }
        EXPECT_EQ(beginFrame, c.beginFrame);
        // Through the gate and out again: one begin for each side, the gate first (it came first).
        EXPECT_EQ(heard, (Journal{"Gate<-Ball", "Ball<-Gate"}));
        // A ball that stopped inside the gate would give the same two begins. The far face is at
        // 10.28 and 400 frames carry the ball to about 20, so passing 12 proves it also left
        // without a second begin.
        EXPECT_GT(ball->GetTransform().Position().z, 12.0f);
    }
}

// The router's box reaches z = 0.5 and the pickup's ball starts at z = 0.6 - 0.3 = 0.3, so they
// overlap from the first frame. The checks inside the handlers run during Frame(), and the journal
// comparison at the end proves that both handlers were called.
TEST(ContactDeliveryTest, EachSideHearsTheOtherVolumeOnItsOwnObjectOnly) {
    PhysicsScene scene;
    SceneObject* player = scene.Object("Player", {0, 0, 0});
    player->SetTag("Player");
    player->AddComponent<ContactLog>(&scene.journal);
    SceneObject* router = scene.Box("Router", {0, 0.5f, 0}, {1, 1, 1}, true, player);
    SceneObject* pickup = scene.Ball("Pickup", {0, 0.5f, 0.6f}, 0.3f, false);
    pickup->SetTag("Collectable");
    pickup->AddComponent<Marker>();

    router->GetComponent<ContactLog>()->onContact = [&](const Contact& contact) {
        EXPECT_EQ(&contact.OwnObject(), router);
        EXPECT_EQ(&contact.Own(), router->GetComponent<BoxCollider>());
        EXPECT_EQ(&contact.Other(), pickup->GetComponent<SphereCollider>());
        EXPECT_EQ(contact.OtherTag(), "Collectable");
        EXPECT_NE(contact.OtherComponent<Marker>(), nullptr);
        EXPECT_FALSE(contact.Other().IsTrigger());
    };
    pickup->GetComponent<ContactLog>()->onContact = [&](const Contact& contact) {
        EXPECT_EQ(&contact.OtherObject(), router);
        // The router has no tag of its own, and the "Player" tag of its parent is not inherited.
        EXPECT_EQ(contact.OtherTag(), "Untagged");
        // The player is reached through the router's parent.
        EXPECT_EQ(contact.OtherObject().Parent(), player);
    };

    // The player's own log hears nothing: the volume belongs to its child.
    EXPECT_EQ(scene.Frame(), (Journal{"Router<-Pickup", "Pickup<-Router"}));
    // The volumes still overlap, but a contact that goes on is not a new begin.
    EXPECT_EQ(scene.Frame(), Journal{});
}

// The two boxes are 1 wide with centres 0.5 apart, so they overlap in each case and only the
// trigger flags and layers decide the result.
TEST(ContactDeliveryTest, OnlyPairsWithATriggerWhoseLayersMeetBegin) {
    struct Case {
        const char* name;
        bool triggerA, triggerB;
        int layerA, layerB;
        bool begins;
    };
    const Case cases[] = {
        {"two solids", false, false, 0, 0, false},
        {"trigger and solid", true, false, 0, 0, true},
        {"two triggers", true, true, 0, 0, true},
        {"layers switched off against each other", true, false, 3, 4, false},
        {"a layer switched off against itself", true, true, 3, 3, false},
        {"other layers still meet", true, false, 3, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        scene.Physics().SetLayerCollision(3, 4, false);
        scene.Physics().SetLayerCollision(3, 3, false);
        scene.Box("A", {0, 0, 0}, {1, 1, 1}, c.triggerA)->SetLayer(c.layerA);
        scene.Box("B", {0.5f, 0, 0}, {1, 1, 1}, c.triggerB)->SetLayer(c.layerB);
        EXPECT_EQ(!scene.Frame().empty(), c.begins);
        // A pair that is filtered out is a normal outcome and must not be logged as an error.
        EXPECT_EQ(scene.sink.CountErrors(), 0u);
    }
}

TEST(ContactDeliveryTest, AnObjectsLayerIsReadWhenItChanges) {
    PhysicsScene scene;
    scene.Physics().SetLayerCollision(1, 2, false);
    scene.Box("A", {0, 0, 0}, {1, 1, 1}, true)->SetLayer(1);
    SceneObject* b = scene.Box("B", {0.5f, 0, 0}, {1, 1, 1}, false);
    b->SetLayer(2);
    EXPECT_EQ(scene.Frame(), Journal{});
    // Nothing moves between the two frames, so the layer change alone has to get the resting pair
    // tested again.
    b->SetLayer(0);
    EXPECT_EQ(scene.Frame(), (Journal{"A<-B", "B<-A"}));

    // A layer outside 0..31 is reported once, not every step.
    b->SetLayer(40);
    scene.Frames(5);
    EXPECT_EQ(scene.sink.CountErrors(), 1u);
}

TEST(ContactDeliveryTest, NothingReachesOrMentionsAVolumeSwitchedOffEarlierInTheStep) {
    // P, a trigger, overlaps the solid targets T1 and T2 (T2 a child of Rack); undisturbed, the
    // step delivers P<-T1, T1<-P, P<-T2, T2<-P. P's first handler call does one thing to the scene.
    struct Cast {
        SceneObject* p;
        SceneObject* t1;
        SceneObject* t2;
        SceneObject* rack;
    };
    // The action runs inside P's handler for T1, when that begin has already been written. This is
    // why "P<-T1" is in each expected list and only what comes after it differs.
    struct Case {
        const char* name;
        std::function<void(const Cast&)> action;
        Journal heard;
    };
    const Case cases[] = {
        {"P deactivated", [](const Cast& s) { s.p->SetActive(false); }, {"P<-T1"}},
        {"P's volume disabled",
         [](const Cast& s) { s.p->GetComponent<BoxCollider>()->SetEnabled(false); },
         {"P<-T1"}},
        {"P deactivated and taken from its pool again at once",
         [](const Cast& s) {
             // P is active again by the time the next begin is due, so checking only whether it is
             // active now would wrongly deliver the rest. Begins found before the switch-off stay
             // dropped.
             s.p->SetActive(false);
             s.p->SetActive(true);
         },
         {"P<-T1"}},
        {"P's volume disabled and enabled again",
         [](const Cast& s) {
             // The same rule for the volume alone: enabling it again does not bring back the
             // begins still waiting from this step.
             s.p->GetComponent<BoxCollider>()->SetEnabled(false);
             s.p->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         {"P<-T1"}},
        {"T1 deactivated", [](const Cast& s) { s.t1->SetActive(false); }, {"P<-T1", "P<-T2", "T2<-P"}},
        {"T2's volume disabled",
         [](const Cast& s) { s.t2->GetComponent<BoxCollider>()->SetEnabled(false); },
         {"P<-T1", "T1<-P"}},
        {"T2's parent deactivated", [](const Cast& s) { s.rack->SetActive(false); }, {"P<-T1", "T1<-P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        Cast cast;
        // P reaches from z = -1 to 1 and crosses T1 at -0.6 to -0.4 and T2 at 0.4 to 0.6. The
        // targets are apart and both solid, so they add no pair of their own. Creating P, T1 and
        // T2 in this order fixes the order of delivery.
        cast.p = scene.Box("P", {0, 0, 0}, {0.2f, 0.2f, 2}, true);
        cast.t1 = scene.Box("T1", {0, 0, -0.5f}, {1, 1, 0.2f}, false);
        cast.rack = scene.Object("Rack", {0, 0, 0});
        cast.t2 = scene.Box("T2", {0, 0, 0.5f}, {1, 1, 0.2f}, false, cast.rack);
        bool done = false;
        cast.p->GetComponent<ContactLog>()->onContact = [&](const Contact&) {
            // Only the first begin triggers the action; in the cases where P hears T2 as well, a
            // second run would act on the scene again.
            if (!done) c.action(cast);
            done = true;
        };
        EXPECT_EQ(scene.Frame(), c.heard);
        EXPECT_EQ(scene.sink.CountErrors(), 0u);
    }
}

TEST(ContactDeliveryTest, DeliveryFollowsVolumeSlotsThenSidesThenComponentOrder) {
    PhysicsScene scene;
    SceneObject* gate = scene.Object("G", {0, 0, 0});
    gate->AddComponent<BoxCollider>(Vec3{}, Vec3{4, 1, 1}, false);
    // Two logs on one object, told apart by their labels, make the order of components visible in
    // the journal.
    gate->AddComponent<ContactLog>(&scene.journal, "G.a");
    gate->AddComponent<ContactLog>(&scene.journal, "G.b");
    SceneObject* p1 = scene.Ball("P1", {-1, 0, 0}, 0.2f, true);
    SceneObject* p2 = scene.Ball("P2", {1, 0, 0}, 0.2f, true);
    EXPECT_EQ(scene.Frame(), (Journal{"G.a<-P1", "G.b<-P1", "P1<-G", "G.a<-P2", "G.b<-P2", "P2<-G"}));

    // P1's slot is freed when it is destroyed and goes to the next new volume, which
    // then comes before P2 although it is younger.
    scene.GetWorld().Destroy(p1);
    // Moves P2 out of the gate so that its contact ends and can begin again next to P3's.
    p2->GetTransform().SetPositionY(5);
    // This frame must run before P3 is made: it completes the destruction of P1, which frees the
    // slot, and it lets the step see that P2 has left.
    scene.Frame();
    scene.Ball("P3", {-1, 0, 0}, 0.2f, true);
    p2->GetTransform().SetPositionY(0);
    EXPECT_EQ(scene.Frame(), (Journal{"G.a<-P3", "G.b<-P3", "P3<-G", "G.a<-P2", "G.b<-P2", "P2<-G"}));
}

TEST(ContactDeliveryTest, AVolumeSwitchedBackOnWhileOverlappingBeginsAgain) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& p, bool on)> set;
    };
    const Case cases[] = {
        {"volume enabled", [](SceneObject& p, bool on) { p.GetComponent<SphereCollider>()->SetEnabled(on); }},
        {"object activated", [](SceneObject& p, bool on) { p.SetActive(on); }},
        {"parent activated", [](SceneObject& p, bool on) { p.Parent()->SetActive(on); }},
        {"trigger switched back",
         [](SceneObject& p, bool on) { p.GetComponent<SphereCollider>()->SetTrigger(on); }},
    };
    for (const Case& c : cases) {
        // With sameFrame no step ever sees the volume off, so comparing overlaps from step to step
        // would find no change. The switch itself has to end the old contact.
        for (bool sameFrame : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sameFrame ? ", off and on between two steps" : ""));
            PhysicsScene scene;
            scene.Box("T", {0, 0, 0}, {1, 1, 1}, false);
            // Gives the "parent activated" case a parent to switch; the other cases leave it
            // alone.
            SceneObject* holder = scene.Object("Holder", {0, 0, 0});
            SceneObject* p = scene.Ball("P", {0, 0, 0.3f}, 0.2f, true, holder);
            EXPECT_EQ(scene.Frame(), (Journal{"T<-P", "P<-T"}));
            // Shows that the overlap alone is quiet by now, so the begin expected further down can
            // only come from switching back on.
            EXPECT_EQ(scene.Frame(), Journal{});
            c.set(*p, false);
            if (!sameFrame) {
                EXPECT_EQ(scene.Frame(), Journal{});
            }
            c.set(*p, true);
            EXPECT_EQ(scene.Frame(), (Journal{"T<-P", "P<-T"}));
        }
    }
}

// The 40 frames cover about 67 units, which takes the mover well past its target at 10 or 30
// units. The list must therefore hold one begin for each side, neither none nor a second one on
// the way out.
TEST(ContactDeliveryTest, FastThinMoversDoNotTunnel) {
    // 100 units/s at 60 frames/s is 1.67 units a frame, against a trigger 0.2 units deep.
    struct Case {
        const char* name;
        bool moveTheGate;
        bool ballProjectile;
    };
    for (const Case& c : {Case{"ball projectile", false, true}, Case{"box projectile", false, false},
                          Case{"gate flying at a still projectile", true, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        SceneObject* gate = scene.Box("Gate", {0, 0, c.moveTheGate ? 30.0f : 10.0f}, {3, 3, 0.2f}, true);
        SceneObject* projectile = c.ballProjectile ? scene.Ball("Shot", {0, 0, 0}, 0.05f, true)
                                                   : scene.Box("Shot", {0, 0, 0}, {0.1f, 0.1f, 0.1f}, true);
        if (c.moveTheGate) {
            // The projectile stays still here, so the motion of the gate has to be swept too, not
            // just that of small volumes.
            gate->AddComponent<Mover>(Vec3{0, 0, -100});
        } else {
            projectile->AddComponent<Mover>(Vec3{0, 0, 100});
        }
        Journal heard;
        for (int frame = 0; frame < 40; ++frame) {
            Journal begins = scene.Frame();
            heard.insert(heard.end(), begins.begin(), begins.end());
        }
        EXPECT_EQ(heard, (Journal{"Gate<-Shot", "Shot<-Gate"}));
    }
}

TEST(ContactDeliveryTest, VolumesPutSomewhereAreNotSweptFromWhereTheyWere) {
    // A trigger gate at z = 10; every case ends with the ball at z = 20, beyond it.
    struct Case {
        const char* name;
        std::function<void(PhysicsScene&, SceneObject* ball)> place;
        bool meetsGate;
    };
    const Case cases[] = {
        {"moved without a mark is swept through the gate",
         [](PhysicsScene&, SceneObject* ball) { ball->GetTransform().SetPositionZ(20); }, true},
        {"marked teleported",
         [](PhysicsScene&, SceneObject* ball) {
             ball->GetTransform().SetPositionZ(20);
             // The mark comes after the move and before the next step, which then takes the new
             // placement as the starting point instead of sweeping from z = 0.
             ball->GetComponent<SphereCollider>()->MarkTeleported();
         },
         false},
        {"its parent's tree marked teleported",
         [](PhysicsScene& s, SceneObject* ball) {
             // Parent and ball are both at the origin, so attaching moves nothing; moving the
             // parent then carries the ball to z = 20. The mark is put on the parent and has to
             // reach the volume below it.
             SceneObject* parent = s.Object("Parent", {0, 0, 0});
             ball->SetParent(parent);
             parent->GetTransform().SetPositionZ(20);
             PhysicsSystem::MarkTeleported(*parent);
         },
         false},
        {"taken from a pool and placed after activation",
         [](PhysicsScene&, SceneObject* ball) {
             // Switching off and on discards the old placement, so the later move needs no mark.
             ball->SetActive(false);
             ball->SetActive(true);
             ball->GetTransform().SetPositionZ(20);
         },
         false},
        {"copied and placed by Instantiate",
         [](PhysicsScene& s, SceneObject* ball) {
             // The original is still at z = 0 and the copy starts at z = 20. Neither touches the
             // gate, so a begin could only come from a sweep between the two places.
             s.GetWorld().InstantiateAt(*ball, {0, 0, 20})->SetName("Copy");
             s.GetWorld().Destroy(ball);
         },
         false},
        {"given a new volume and then placed",
         [](PhysicsScene&, SceneObject* ball) {
             // Takes the old sphere out, as it would be swept through the gate. The new box has
             // not been through a step at z = 0 and so has no earlier place to be swept from.
             ball->GetComponent<SphereCollider>()->SetEnabled(false);
             ball->AddComponent<BoxCollider>(Vec3{}, Vec3{0.2f, 0.2f, 0.2f}, true);
             ball->GetTransform().SetPositionZ(20);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        scene.Box("Gate", {0, 0, 10}, {3, 3, 0.2f}, true);
        SceneObject* ball = scene.Ball("Ball", {0, 0, 0}, 0.1f, true);
        // This step records the ball at z = 0; without it there would be no earlier placement to
        // sweep from, and the first case could not meet the gate.
        EXPECT_EQ(scene.Frame(), Journal{});
        c.place(scene, ball);
        // The gate ends at z = 10.1 and the ball is at 20, so a begin here can only come from the
        // sweep.
        EXPECT_EQ(!scene.Frame().empty(), c.meetsGate);
        // The sweep covers one step only; the next one starts at z = 20 and finds nothing.
        EXPECT_EQ(scene.Frame(), Journal{});
    }
}

TEST(ContactDeliveryTest, VolumesFollowTheirObjectsWorldScale) {
    PhysicsScene scene;
    SceneObject* parent = scene.Object("Parent", {0, 0, 0});
    parent->GetTransform().SetLocalScale(2);
    SceneObject* box = scene.Object("Box", {0, 0, 0}, parent);
    auto* boxCollider = box->AddComponent<BoxCollider>(Vec3{0, 0, 0.5f}, Vec3{1, 1, 1}, false);
    box->AddComponent<ContactLog>(&scene.journal);

    // The parent's scale of 2 applies to the offset as well as the size: the centre goes from 0.5
    // to 1.0 and the half size from 0.5 to 1.0.
    const CollisionShape shape = boxCollider->WorldShape();
    EXPECT_FLOAT_EQ(shape.centre.z, 1.0f);
    EXPECT_FLOAT_EQ(shape.halfExtents.x, 1.0f);
    EXPECT_FLOAT_EQ(shape.halfExtents.z, 1.0f);
    SceneObject* egg = scene.Object("Egg", {5, 0, 0});
    egg->GetTransform().SetLocalScale({1, 3, 0.5f});
    // A sphere stays a sphere under uneven scale and takes the largest factor: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(egg->AddComponent<SphereCollider>(Vec3{}, 0.5f, true)->WorldShape().radius, 1.5f);

    // A trigger 0.9 units to the side of the box's centre is inside only because the parent doubles the box.
    scene.Ball("Probe", {0.9f + 0.05f, 0, 1}, 0.05f, true);
    EXPECT_EQ(scene.Frame(), (Journal{"Box<-Probe", "Probe<-Box"}));

    // A change of the parent's scale alone reaches the child's volume.
    parent->GetTransform().SetLocalScale(1);
    // At scale 1 the box reaches only x = 0.5, while the probe starts at 0.9. The contact has to
    // end here so that the next change of scale can begin it again.
    EXPECT_EQ(scene.Frame(), Journal{});
    parent->GetTransform().SetLocalScale(2);
    EXPECT_EQ(scene.Frame(), (Journal{"Box<-Probe", "Probe<-Box"}));

    // So does a change of the volume's own size.
    boxCollider->SetSize({0.5f, 0.5f, 0.5f});
    // A size of 0.5 doubled by the parent reaches x = 0.5, again short of the probe.
    EXPECT_EQ(scene.Frame(), Journal{});
    boxCollider->SetSize({1, 1, 1});
    EXPECT_EQ(scene.Frame(), (Journal{"Box<-Probe", "Probe<-Box"}));
}

TEST(ContactDeliveryTest, HandlersMayChangeTheSceneWhileBeginsAreDelivered) {
    PhysicsScene scene;
    SceneObject* p = scene.Ball("P", {0, 0, 0}, 0.6f, true);
    scene.Box("T1", {0, 0, -0.5f}, {1, 1, 0.2f}, false);
    SceneObject* t2 = scene.Box("T2", {0, 0, 0.5f}, {1, 1, 0.2f}, false);
    int copies = 0;
    p->GetComponent<ContactLog>()->onContact = [&](const Contact& contact) {
        // P hears more begins in this frame and the next; without this guard each of them would
        // make another copy and another log.
        if (copies > 0) return;
        ++copies;
        // A copy with its own volume, where P is; it takes part from the next step.
        scene.GetWorld().Instantiate(contact.OwnObject())->SetName("Copy");
        // Added after the copy is made, so the copy has one log only and "Copy<-P" appears once in
        // the next frame.
        contact.OwnObject().AddComponent<ContactLog>(&scene.journal, "P.late");
        scene.GetWorld().Destroy(t2);
    };
    // The log added to P misses the begin being delivered and hears the next one. T2 is
    // destroyed at the end of the frame; until then it still takes part.
    EXPECT_EQ(scene.Frame(), (Journal{"P<-T1", "T1<-P", "P<-T2", "P.late<-T2", "T2<-P"}));
    // The copy meets P and T1.
    EXPECT_EQ(scene.Frame(), (Journal{"P<-Copy", "P.late<-Copy", "Copy<-P", "T1<-Copy", "Copy<-T1"}));
    // The copy's contacts are no longer new and T2 is gone, so the scene is quiet again.
    EXPECT_EQ(scene.Frame(), Journal{});
    EXPECT_EQ(scene.sink.CountErrors(), 0u);
}

TEST(ContactDeliveryTest, AnExceptionInAHandlerIsLoggedAndDeliveryGoesOn) {
    PhysicsScene scene;
    SceneObject* p = scene.Object("P", {0, 0, 0});
    p->AddComponent<SphereCollider>(Vec3{}, 0.5f, true);
    // Placed before the log, so "P<-T" in the journal proves that the exception stops neither the
    // later components of the same object nor, with "T<-P", the other side.
    p->AddComponent<Thrower>();
    p->AddComponent<ContactLog>(&scene.journal);
    scene.Box("T", {0, 0, 0.5f}, {1, 1, 1}, false);
    EXPECT_EQ(scene.Frame(), (Journal{"P<-T", "T<-P"}));
    // The entry has to name the component type, the object and the exception's own text.
    EXPECT_TRUE(scene.sink.Contains("Exception in Thrower contact step on \"P\": boom"));
}

}  // namespace
}  // namespace epoch
