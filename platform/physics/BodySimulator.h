#pragma once

#include <span>

#include "platform/base/Log.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Body.h"

namespace epoch {

// Moves dynamic bodies: gravity, impulses, semi-implicit Euler integration and
// a flat ground that stops falling pieces. It keeps no bodies itself; the
// owners keep theirs and pass them in. There are no body-to-body collisions:
// the pieces of a broken wall only need to fly off, fall and lie on the ground.
class BodySimulator {
public:
    struct Settings {
        Vec3 gravity{0.0f, -9.81f, 0.0f};
        float groundHeight = 0.0f;
        // Coulomb-like friction of the ground: a resting body loses
        // friction * |gravity| * dt of its sliding speed each step.
        float groundFriction = 0.6f;
    };

    explicit BodySimulator(Log& log);
    BodySimulator(Log& log, const Settings& settings);

    const Settings& GetSettings() const { return settings; }
    void SetSettings(const Settings& newSettings) { settings = newSettings; }

    // Changes the velocity by impulse / mass. A kinematic body ignores impulses:
    // its owner moves it. A mass that is not positive is reported and the impulse dropped.
    void AddImpulse(Body& body, const Vec3& worldImpulse) const;
    // A body switched either way starts at rest: a held body has no velocity of
    // its own to carry into free flight, and a body taken hold of stops.
    void SetMode(Body& body, BodyMode mode) const;

    void Integrate(Body& body, float dt) const;
    void Integrate(std::span<Body> bodies, float dt) const;

private:
    bool CheckStep(float dt) const;
    void Advance(Body& body, float dt) const;

    Log& log;
    Settings settings;
};

}  // namespace epoch
