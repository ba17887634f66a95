#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/physics/ContactWorld.h"
#include "platform/physics/ShapeOverlap.h"

namespace epoch {
namespace {

using UserPairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

CollisionShape Ball(Vec3 centre, float radius) {
    return CollisionShape::Sphere(centre, radius);
}
CollisionShape Box(Vec3 centre, Vec3 half) {
    return CollisionShape::Box(centre, half);
}

class ContactWorldTest : public ::testing::Test {
protected:
    ContactWorldTest() { log.SetSink(&sink); }

    VolumeId Add(const CollisionShape& shape, bool trigger, std::uint64_t user, int layer = 0) {
        VolumeDesc desc;
        desc.shape = shape;
        desc.isTrigger = trigger;
        desc.userData = user;
        desc.layer = layer;
        return world.Add(desc);
    }

    // Steps once and returns the begins by user value, in the world's order.
    UserPairs StepBegins() {
        world.Step();
        return ByUser(world.Begins());
    }

    static UserPairs ByUser(const std::vector<ContactPair>& pairs) {
        UserPairs list;
        for (const ContactPair& p : pairs) list.emplace_back(p.userDataA, p.userDataB);
        return list;
    }

    Log log;
    CapturingLogSink sink;
    ContactWorld world{log};
};

TEST_F(ContactWorldTest, BeginsOnceWhileOverlappingAndAgainAfterComingBack) {
    VolumeId trigger = Add(Ball({0, 0, 0}, 0.5f), true, 1);
    Add(Box({0, 0, 0.8f}, {1, 1, 0.5f}), false, 2);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));
    EXPECT_EQ(StepBegins(), UserPairs{});
    EXPECT_TRUE(world.Ends().empty());

    // A long move, so it is swept: leaving from a contact still ends at this step.
    world.SetShape(trigger, Ball({0, 3, 0}, 0.5f));
    EXPECT_EQ(StepBegins(), UserPairs{});
    EXPECT_EQ(ByUser(world.Ends()), (UserPairs{{1, 2}}));
    world.SetShape(trigger, Ball({0, 0, 0}, 0.5f));
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(ContactWorldTest, OnlyPairsWithATriggerBegin) {
    Add(Box({0, 0, 0}, {1, 1, 1}), false, 1);
    Add(Box({0.5f, 0, 0}, {1, 1, 1}), false, 2);
    EXPECT_EQ(StepBegins(), UserPairs{});
    Add(Ball({0, 0, 0}, 0.5f), true, 3);
    Add(Ball({0, 0.5f, 0}, 0.5f), true, 4);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
}

TEST_F(ContactWorldTest, LayerMatrixFiltersBothWays) {
    world.SetLayerCollision(2, 1, false);
    EXPECT_FALSE(world.LayersCollide(1, 2));
    EXPECT_TRUE(world.LayersCollide(1, 1));
    Add(Ball({0, 0, 0}, 1), true, 1, 1);
    Add(Ball({0, 0.5f, 0}, 1), false, 2, 2);
    Add(Ball({0, -0.5f, 0}, 1), false, 3, 3);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 3}}));
    // Allowed again while still overlapping: the contact begins now.
    world.SetLayerCollision(1, 2, true);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));
}

TEST_F(ContactWorldTest, ReenabledOrReaddedVolumeBeginsAgain) {
    VolumeId trigger = Add(Ball({0, 0, 0}, 1), true, 1);
    VolumeId solid = Add(Box({0, 0, 0}, {1, 1, 1}), false, 2);
    ASSERT_EQ(StepBegins(), (UserPairs{{1, 2}}));

    // Off and on between two steps, never stepped while off: still a new contact.
    world.SetEnabled(trigger, false);
    EXPECT_FALSE(world.IsEnabled(trigger));
    EXPECT_FALSE(world.AreInContact(trigger, solid));
    world.SetEnabled(trigger, true);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));
    EXPECT_EQ(ByUser(world.Ends()), (UserPairs{{1, 2}}));

    // Off for a step: nothing while off, a begin when back.
    world.SetEnabled(solid, false);
    EXPECT_EQ(StepBegins(), UserPairs{});
    world.SetEnabled(solid, true);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));

    // Removed and replaced in the same step: the new volume reuses the slot but not the contact.
    world.Remove(trigger);
    VolumeId replacement = Add(Ball({0, 0, 0}, 1), true, 3);
    EXPECT_EQ(replacement.index, trigger.index);
    EXPECT_FALSE(world.Contains(trigger));
    EXPECT_EQ(StepBegins(), (UserPairs{{3, 2}}));
    EXPECT_TRUE(world.AreInContact(replacement, solid));
    EXPECT_FALSE(world.AreInContact(trigger, solid));
}

TEST_F(ContactWorldTest, BeginsAreSortedBySlotWhateverTheirPlaces) {
    // Volumes added far-to-near along the lane, so the broadphase meets them in reverse.
    std::vector<VolumeId> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(
            Add(Ball({0, 0, static_cast<float>(12 - i)}, 0.7f), i % 3 == 0, static_cast<std::uint64_t>(i)));
    }
    world.Remove(ids[4]);
    ids[4] = Add(Ball({0, 0, 20}, 0.7f), true, 40);
    world.Step();
    const std::vector<ContactPair>& begins = world.Begins();
    ASSERT_FALSE(begins.empty());
    for (std::size_t i = 0; i < begins.size(); ++i) {
        EXPECT_LT(begins[i].a.index, begins[i].b.index);
        if (i > 0) {
            auto previous = std::make_pair(begins[i - 1].a.index, begins[i - 1].b.index);
            EXPECT_LT(previous, std::make_pair(begins[i].a.index, begins[i].b.index));
        }
    }
}

TEST_F(ContactWorldTest, FastProjectileDoesNotTunnelThroughAThinGate) {
    // 100 units/s at 60 steps/s is 1.67 units a step; the gate is 0.2 deep.
    const float stepLength = 100.0f / 60.0f;
    struct Case {
        CollisionShape projectile;
        float x;
        bool hits;
    };
    const Case cases[] = {
        {Ball({0, 0, 0}, 0.1f), 0.0f, true},
        {Box({0, 0, 0}, {0.1f, 0.1f, 0.1f}), 0.0f, true},
        {Ball({0, 0, 0}, 0.1f), 1.3f, false},  // passes beside the gate
    };
    for (const Case& c : cases) {
        ContactWorld lane(log);
        VolumeDesc gate;
        // Between two sampled places of the projectile, so only a sweep can see it.
        gate.shape = Box({0, 0, 9.0f}, {1, 1, 0.1f});
        lane.Add(gate);
        VolumeDesc shot;
        shot.shape = c.projectile.MovedTo({c.x, 0, 0});
        shot.isTrigger = true;
        VolumeId projectile = lane.Add(shot);
        int begins = 0;
        for (int step = 0; step < 15; ++step) {
            lane.SetShape(projectile, c.projectile.MovedTo({c.x, 0, stepLength * static_cast<float>(step)}));
            lane.Step();
            begins += static_cast<int>(lane.Begins().size());
        }
        EXPECT_EQ(begins, c.hits ? 1 : 0) << "x " << c.x;
    }
}

TEST_F(ContactWorldTest, SweepsUseTheRelativeMotionOfTwoMovers) {
    VolumeId a = Add(Ball({0, 0, 0}, 0.1f), true, 1);
    VolumeId b = Add(Ball({0, 0, 0.5f}, 0.1f), true, 2);
    EXPECT_EQ(StepBegins(), UserPairs{});
    // Chasing on one line, far each step but never closer: no relative motion, no contact.
    for (float z : {5.0f, 10.0f}) {
        world.SetShape(a, Ball({0, 0, z}, 0.1f));
        world.SetShape(b, Ball({0, 0, z + 0.5f}, 0.1f));
        EXPECT_EQ(StepBegins(), UserPairs{}) << z;
    }
    // Crossing head-on between two steps.
    world.SetShape(a, Ball({0, 0, 13}, 0.1f));
    world.SetShape(b, Ball({0, 0, 7.5f}, 0.1f));
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));
    EXPECT_TRUE(world.AreInContact(a, b));
    world.Step();
    EXPECT_EQ(ByUser(world.Ends()), (UserPairs{{1, 2}}));
}

TEST_F(ContactWorldTest, TeleportsAndSmallMovesDoNotSweep) {
    VolumeId shot = Add(Ball({0, 0, -5}, 0.1f), true, 1);
    Add(Box({0, 0, 0}, {1, 1, 0.1f}), false, 2);
    world.Step();
    world.Teleport(shot, Ball({0, 0, 5}, 0.1f));
    EXPECT_EQ(StepBegins(), UserPairs{});

    // After a long move, the next small one starts where the long one ended.
    world.SetShape(shot, Ball({0, 0, 20}, 0.1f));
    world.Step();
    Add(Ball({0, 0, 12}, 0.2f), false, 3);
    world.SetShape(shot, Ball({0, 0, 20.01f}, 0.1f));
    EXPECT_EQ(StepBegins(), UserPairs{});
}

TEST_F(ContactWorldTest, VolumesChangedWhileWalkingBeginsLeaveTheListIntact) {
    std::vector<VolumeId> triggers;
    for (std::uint64_t i = 0; i < 4; ++i) triggers.push_back(Add(Ball({0, 0, 0}, 0.5f), true, 10 + i));
    VolumeId wall = Add(Box({0, 0, 0}, {2, 2, 2}), false, 1);
    world.Step();
    const std::vector<ContactPair>& begins = world.Begins();
    ASSERT_EQ(begins.size(), 10u);

    // The delivery pattern: skip begins about volumes switched off earlier in this walk.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> delivered;
    for (const ContactPair& contact : begins) {
        if (!world.IsEnabled(contact.a) || !world.IsEnabled(contact.b)) continue;
        delivered.emplace_back(contact.userDataA, contact.userDataB);
        if (contact.userDataB == 11) {
            world.SetEnabled(triggers[1], false);
            world.Remove(triggers[2]);
            // Enough new volumes to make the world's own storage move.
            for (int i = 0; i < 64; ++i) Add(Ball({0, 0, 0}, 0.5f), true, 100);
        }
    }
    EXPECT_EQ(begins.size(), 10u);
    EXPECT_EQ(delivered, (UserPairs{{10, 11}, {10, 13}, {10, 1}, {13, 1}}));
    EXPECT_TRUE(world.IsEnabled(wall));
}

TEST_F(ContactWorldTest, MisuseIsLoggedAndIgnored) {
    VolumeId ball = Add(Ball({0, 0, 0}, 1), true, 1);
    VolumeId gone = Add(Ball({9, 0, 0}, 1), true, 2);
    world.Remove(gone);

    world.Remove(gone);
    world.SetShape(gone, Ball({0, 0, 0}, 1));
    world.SetEnabled(VolumeId{}, false);
    EXPECT_EQ(sink.CountErrors(), 3u);
    EXPECT_FALSE(world.IsEnabled(gone));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    world.SetShape(ball, Ball({nan, 0, 0}, 1));
    EXPECT_EQ(world.Shape(ball).centre, (Vec3{0, 0, 0}));
    world.SetLayer(ball, 32);
    world.SetLayerCollision(-1, 0, false);
    EXPECT_EQ(sink.CountErrors(), 6u);

    // A volume added with a bad shape takes part only once it gets a good one.
    VolumeDesc broken;
    broken.shape = Ball({0, 0, std::numeric_limits<float>::infinity()}, 1);
    broken.layer = 40;
    VolumeId late = world.Add(broken);
    EXPECT_EQ(sink.CountErrors(), 8u);
    EXPECT_EQ(StepBegins(), UserPairs{});
    world.SetShape(late, Ball({0, 0.5f, 0}, 1));
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 0}}));
}

// A step tests only the pairs of volumes that changed; what it reports must still be what
// testing every pair gives. Volumes creep (never far enough to be swept), are set where they
// are, change layer, switch off and on, go and come back, and the layer matrix changes under
// still pairs; after every step the contacts are checked against every pair tested anew.
TEST_F(ContactWorldTest, ContactsAreThoseOfTestingEveryPairWhateverChanged) {
    struct Tracked {
        VolumeId id;
        bool trigger = false;
        int layer = 0;
        bool enabled = true;
        bool alive = false;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto someShape = [&] {
        const Vec3 centre{unit(random) * 6, unit(random) * 2, unit(random) * 12};
        if (unit(random) < 0.5f) return Ball(centre, 0.4f + unit(random));
        return CollisionShape::Box(centre, {0.4f + unit(random), 0.4f + unit(random), 0.4f + unit(random)},
                                   Quat::Euler(0, unit(random) < 0.5f ? 0.0f : unit(random) * 90, 0));
    };
    std::vector<Tracked> volumes(40);
    auto add = [&](Tracked& v, std::uint64_t user) {
        v.trigger = unit(random) < 0.5f;
        v.layer = static_cast<int>(random() % 4);
        v.enabled = true;
        v.alive = true;
        v.id = Add(someShape(), v.trigger, user, v.layer);
    };
    for (std::size_t i = 0; i < volumes.size(); ++i) add(volumes[i], i);

    std::set<std::pair<std::uint64_t, std::uint64_t>> before;
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            Tracked& v = volumes[i];
            const float roll = unit(random);
            if (!v.alive) {
                if (roll < 0.3f) add(v, 100 * static_cast<std::uint64_t>(step + 1) + i);
                continue;
            }
            CollisionShape shape = world.Shape(v.id);
            if (roll < 0.25f) {
                // A creep, well under the sweep limit of the smallest volume.
                shape.centre += Vec3{unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f} * 0.2f;
                world.SetShape(v.id, shape);
            } else if (roll < 0.3f) {
                world.SetShape(v.id, shape);
            } else if (roll < 0.33f) {
                v.layer = static_cast<int>(random() % 4);
                world.SetLayer(v.id, v.layer);
            } else if (roll < 0.36f) {
                v.enabled = !v.enabled;
                world.SetEnabled(v.id, v.enabled);
            } else if (roll < 0.37f) {
                world.Remove(v.id);
                v.alive = false;
            }
        }
        if (step % 15 == 7) {
            const int a = static_cast<int>(random() % 4), b = static_cast<int>(random() % 4);
            world.SetLayerCollision(a, b, !world.LayersCollide(a, b));
        }
        world.Step();

        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            for (std::size_t j = i + 1; j < volumes.size(); ++j) {
                const Tracked& a = volumes[i];
                const Tracked& b = volumes[j];
                if (!a.alive || !b.alive) continue;
                const bool expected = a.enabled && b.enabled && (a.trigger || b.trigger) &&
                                      world.LayersCollide(a.layer, b.layer) &&
                                      ShapesOverlap(world.Shape(a.id), world.Shape(b.id));
                ASSERT_EQ(world.AreInContact(a.id, b.id), expected) << i << " " << j;
                if (expected) {
                    const std::uint64_t ua = world.UserData(a.id), ub = world.UserData(b.id);
                    now.insert(a.id.index < b.id.index ? std::make_pair(ua, ub) : std::make_pair(ub, ua));
                }
            }
        }
        // Begins are the contacts that are new at this step.
        std::set<std::pair<std::uint64_t, std::uint64_t>> begun;
        for (const auto& pair : ByUser(world.Begins())) begun.insert(pair);
        std::set<std::pair<std::uint64_t, std::uint64_t>> fresh;
        for (const auto& pair : now)
            if (!before.count(pair)) fresh.insert(pair);
        EXPECT_EQ(begun, fresh);
        before = now;
    }
    EXPECT_TRUE(sink.Entries().empty());
}

// A shape of the same kind, size and turn as the last one handed in is placed by its centre
// alone (a mover's every step); every other change must still be checked and placed whole.
// The mover is a box 12 long along z at x = 4 that has moved once already; the trigger at
// x = 10 is met only if the change is seen whole (its world box, the contact test).
TEST_F(ContactWorldTest, AShapeThatOnlyMovedSkipsItsChecksAndAnyOtherChangeIsSeenWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quat doubled{0, 0, 0, 2};  // the identity, not of unit length
    const Quat quarterTurn = Quat::Euler(0, 90, 0);
    const CollisionShape start = CollisionShape::Box({4, 0, 0}, {0.2f, 0.2f, 6});
    struct Case {
        const char* name;
        CollisionShape given;  // the first shape, then the same moved once
        CollisionShape change;
        CollisionShape expected;  // the shape held after the change
        bool meets;
        std::size_t errors;
    };
    const Case cases[] = {
        {"moved", start, Box({10, 0, 0}, {0.2f, 0.2f, 6}), Box({10, 0, 0}, {0.2f, 0.2f, 6}), true, 0},
        {"turned in place", start, CollisionShape::Box({4, 0, 0.5f}, {0.2f, 0.2f, 6}, quarterTurn),
         CollisionShape::Box({4, 0, 0.5f}, {0.2f, 0.2f, 6}, quarterTurn), true, 0},
        {"grown", start, Box({4, 0, 0.5f}, {6, 0.2f, 0.2f}), Box({4, 0, 0.5f}, {6, 0.2f, 0.2f}), true, 0},
        {"became a sphere", start, Ball({4, 0, 0.5f}, 6), Ball({4, 0, 0.5f}, 6), true, 0},
        {"sphere grown", Ball({4, 0, 0}, 0.5f), Ball({4, 0, 0.5f}, 6), Ball({4, 0, 0.5f}, 6), true, 0},
        {"size turned negative", start, Box({4, 0, 0.5f}, {-6, 0.2f, 0.2f}),
         Box({4, 0, 0.5f}, {6, 0.2f, 0.2f}), true, 1},
        // The rotation was made unit when first given; moving keeps the unit one.
        {"an unnormalised turn given again", CollisionShape::Box({4, 0, 0}, {0.2f, 0.2f, 6}, doubled),
         CollisionShape::Box({10, 0, 0}, {0.2f, 0.2f, 6}, doubled), Box({10, 0, 0}, {0.2f, 0.2f, 6}), true,
         0},
        {"centre not finite", start, Box({nan, 0, 0}, {0.2f, 0.2f, 6}), Box({4, 0, 0.5f}, {0.2f, 0.2f, 6}),
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log caseLog;
        CapturingLogSink caseSink;
        caseLog.SetSink(&caseSink);
        ContactWorld fresh{caseLog};
        VolumeDesc probe;
        probe.shape = Box({10, 0, 0}, {0.5f, 0.5f, 0.5f});
        probe.isTrigger = true;
        probe.userData = 1;
        const VolumeId probeId = fresh.Add(probe);
        VolumeDesc mover;
        mover.shape = c.given;
        mover.userData = 2;
        const VolumeId id = fresh.Add(mover);
        fresh.Step();
        fresh.SetShape(id, c.given.MovedTo({4, 0, 0.5f}));
        fresh.Step();
        ASSERT_TRUE(fresh.Begins().empty());

        fresh.SetShape(id, c.change);
        fresh.Step();
        EXPECT_EQ(fresh.Shape(id), c.expected);
        EXPECT_EQ(ByUser(fresh.Begins()), c.meets ? (UserPairs{{1, 2}}) : UserPairs{});
        EXPECT_EQ(caseSink.CountErrors(), c.errors);
        // Then moved onto the trigger without any other change.
        fresh.SetShape(id, c.expected.MovedTo({10, 0, 0}));
        fresh.Step();
        EXPECT_EQ(fresh.Shape(id), c.expected.MovedTo({10, 0, 0}));
        EXPECT_TRUE(fresh.AreInContact(id, probeId));
    }
}

// The shape kept for a centre-only move belongs to the volume in its slot: a disabled volume
// moved by its centre is met where it was moved once enabled, and a volume added in a freed
// slot moves with its own size, not the one before it.
TEST_F(ContactWorldTest, ACentreOnlyMoveKeepsTheSizeOfTheVolumeInItsSlot) {
    Add(Box({10, 0, 0}, {0.5f, 0.5f, 0.5f}), true, 1);
    VolumeId mover = Add(Box({4, 0, 0}, {0.2f, 0.2f, 0.2f}), false, 2);
    world.Step();
    world.SetEnabled(mover, false);
    world.SetShape(mover, Box({10, 0, 0}, {0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(StepBegins(), UserPairs{});
    world.SetEnabled(mover, true);
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 2}}));

    // Its slot goes to a long box along x; moved by its centre it keeps that length.
    world.Remove(mover);
    VolumeId next = Add(Box({-20, 0, 0}, {6, 0.2f, 0.2f}), false, 3);
    ASSERT_EQ(next.index, mover.index);
    EXPECT_EQ(StepBegins(), UserPairs{});
    world.SetShape(next, Box({4.5f, 0, 0}, {6, 0.2f, 0.2f}));
    EXPECT_EQ(world.Shape(next), Box({4.5f, 0, 0}, {6, 0.2f, 0.2f}));
    EXPECT_EQ(StepBegins(), (UserPairs{{1, 3}}));
    EXPECT_TRUE(sink.Entries().empty());
}

}  // namespace
}  // namespace epoch
