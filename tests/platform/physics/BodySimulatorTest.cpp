/*
 * Steps plain Body values through a BodySimulator and reads their fields back. Motion state lives
 * in each body, while the simulator holds the settings and reports bad input to the log. Integrate
 * moves dynamic bodies and leaves kinematic ones in place, and SetMode switches between the two.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Log.h"
#include "platform/physics/BodySimulator.h"

namespace epoch {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class BodySimulatorTest : public ::testing::Test {
protected:
    BodySimulatorTest() { log.SetSink(&sink); }

    // Other fields keep their defaults, gravity among them, so the body falls without further
    // setup.
    static Body Dynamic(Vec3 position, float mass = 1.0f) {
        Body body;
        body.mode = BodyMode::Dynamic;
        body.mass = mass;
        body.position = position;
        return body;
    }

    void Run(Body& body, int steps) {
        for (int i = 0; i < steps; ++i) simulator.Integrate(body, kDt);
    }

    Log log;
    CapturingLogSink sink;
    BodySimulator simulator{log};
};

TEST_F(BodySimulatorTest, ImpulseChangesVelocityByImpulseOverMass) {
    Body piece = Dynamic({0, 1, 0}, 2.0f);
    piece.velocity = {1, 0, 0};
    simulator.AddImpulse(piece, {0, 3, -8});
    EXPECT_EQ(piece.velocity, (Vec3{1, 1.5f, -4}));

    Body held = piece;
    held.mode = BodyMode::Kinematic;
    simulator.AddImpulse(held, {0, 3, -8});
    // A held body ignores the impulse and keeps the velocity it was copied with.
    EXPECT_EQ(held.velocity, piece.velocity);

    Body massless = Dynamic({0, 1, 0}, 0.0f);
    simulator.AddImpulse(massless, {0, 1, 0});
    EXPECT_EQ(massless.velocity, Vec3{});
    // Dividing by zero mass is refused with an error. The count of one also shows that the held
    // body logged nothing.
    EXPECT_EQ(sink.CountErrors(), 1u);
}

TEST_F(BodySimulatorTest, GravityIntegratesSemiImplicitly) {
    Body piece = Dynamic({0, 100, 0});
    Run(piece, 60);
    EXPECT_NEAR(piece.velocity.y, -9.81f, 1e-3f);
    // The new velocity moves the body: the drop after n steps is g dt^2 n(n+1)/2.
    EXPECT_NEAR(piece.position.y, 100.0f - 9.81f * kDt * kDt * 60 * 61 / 2, 1e-3f);

    BodySimulator::Settings settings;
    settings.gravity = {0, -2, 0};
    simulator.SetSettings(settings);
    Body light = Dynamic({0, 10, 0});
    light.useGravity = false;
    Body slow = Dynamic({0, 10, 0});
    Run(light, 30);
    Run(slow, 30);
    EXPECT_EQ(light.position, (Vec3{0, 10, 0}));
    EXPECT_NEAR(slow.velocity.y, -1.0f, 1e-4f);
}

TEST_F(BodySimulatorTest, GroundStopsAndSlowsFallingPieces) {
    struct Case {
        float groundHeight;
        float bottomOffset;
    };
    for (Case c : {Case{0, 0}, Case{0, 0.25f}, Case{-1.5f, 0.1f}}) {
        BodySimulator::Settings settings;
        settings.groundHeight = c.groundHeight;
        simulator.SetSettings(settings);
        Body brick = Dynamic({0, 3, 0});
        brick.bottomOffset = c.bottomOffset;
        simulator.AddImpulse(brick, {0, 0.8f, -2});
        // Two seconds are enough to land: the fall takes about 0.9 s to height 0 and about 1.0 s
        // to the lowest rest height, -1.5 + 0.1 = -1.4.
        Run(brick, 120);
        EXPECT_FLOAT_EQ(brick.position.y, c.groundHeight + c.bottomOffset);
        EXPECT_EQ(brick.velocity.y, 0.0f);
        EXPECT_TRUE(brick.grounded);
        // Sliding along the ground slows it but never turns it around.
        float z = brick.position.z;
        Run(brick, 120);
        EXPECT_EQ(brick.velocity, Vec3{});
        // The brick slides towards -z, so a larger z would mean that friction had pushed it back.
        EXPECT_LE(brick.position.z, z);
        EXPECT_FLOAT_EQ(brick.position.y, c.groundHeight + c.bottomOffset);
    }
}

TEST_F(BodySimulatorTest, KinematicBodiesAreHeldAndSwitchingStartsAtRest) {
    Body plank;
    plank.position = {0, 2, 0};
    plank.velocity = {0, 0, 5};  // a held body keeps what its owner does with it
    Run(plank, 30);
    EXPECT_EQ(plank.position, (Vec3{0, 2, 0}));

    simulator.SetMode(plank, BodyMode::Dynamic);
    // The 5 stored while held must not become motion on release.
    EXPECT_EQ(plank.velocity, Vec3{});
    simulator.AddImpulse(plank, {0, 1.5f, -4});
    Run(plank, 10);
    EXPECT_LT(plank.position.z, 0.0f);

    simulator.SetMode(plank, BodyMode::Kinematic);
    Vec3 held = plank.position;
    Run(plank, 30);
    EXPECT_EQ(plank.position, held);
    EXPECT_EQ(plank.velocity, Vec3{});

    std::vector<Body> bodies{plank, Dynamic({0, 5, 0})};
    simulator.Integrate(bodies, kDt);
    EXPECT_EQ(bodies[0].position, held);
    EXPECT_LT(bodies[1].position.y, 5.0f);
    simulator.Integrate(bodies, -kDt);
    // One error for the call, though it was given two bodies.
    EXPECT_EQ(sink.CountErrors(), 1u);
}

}  // namespace
}  // namespace epoch
