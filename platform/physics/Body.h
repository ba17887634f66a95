#pragma once

#include "platform/math/Vec3.h"

namespace epoch {

enum class BodyMode { Kinematic, Dynamic };

// A simple physics body: a point mass in world space. A kinematic body is held
// by its owner, which moves it; a dynamic one falls, takes impulses and comes
// to rest on the ground. The owner reads position back after each step.
// BodySimulator does the work; the struct is plain data so that a component
// can keep it by value.
struct Body {
    BodyMode mode = BodyMode::Kinematic;
    float mass = 1.0f;
    Vec3 position;
    Vec3 velocity;
    bool useGravity = true;
    // The distance from position down to the body's lowest point (half the
    // height of a piece's world box): the ground stops the body there.
    float bottomOffset = 0.0f;
    // Set by the simulator while the body rests on the ground.
    bool grounded = false;
};

}  // namespace epoch
