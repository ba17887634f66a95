#pragma once

#include "platform/render/Color.h"

namespace epoch {

// One burst of particles as authored: how many, what they look like and how they
// fly. Particles leave the effect's position in a cone around the effect's up axis.
struct ParticleBurst {
    int count = 20;
    Color color = Color::White();
    // Launch speed, world units per second.
    float speed = 4;
    // Seconds a particle lives.
    float lifetime = 1;
    // Full opening angle of the launch cone, degrees: 0 straight up, 180 a hemisphere,
    // 360 every direction.
    float spreadAngle = 45;
    // Diameter, world units (the renderer draws camera-facing quads).
    float size = 0.2f;
    // Downward acceleration, world units per second squared.
    float gravity = 9.81f;
};

}  // namespace epoch
