/*
 * Steps bodies that their owners keep. Each Integrate checks dt once, then Advance applies
 * gravity, moves the body, holds it at the ground and slows its slide, in that order. AddImpulse
 * and SetMode only change the body's state, which the next step then acts on.
 */
#include "platform/physics/BodySimulator.h"

#include <cmath>
#include <string>

namespace epoch {

BodySimulator::BodySimulator(Log& logRef) : BodySimulator(logRef, Settings{}) {}

BodySimulator::BodySimulator(Log& logRef, const Settings& initial) : log(logRef), settings(initial) {}

void BodySimulator::AddImpulse(Body& body, const Vec3& worldImpulse) const {
    if (body.mode != BodyMode::Dynamic) return;
    // The negated test also catches a NaN mass, before the division could spread it into the
    // velocity.
    if (!(body.mass > 0.0f) || !std::isfinite(body.mass)) {
        log.Error("physics: impulse on a body of mass " + std::to_string(body.mass) + " ignored");
        return;
    }
    body.velocity += worldImpulse / body.mass;
}

void BodySimulator::SetMode(Body& body, BodyMode mode) const {
    if (body.mode == mode) return;
    body.mode = mode;
    body.velocity = Vec3{};
    body.grounded = false;
}

void BodySimulator::Integrate(Body& body, float dt) const {
    if (CheckStep(dt)) Advance(body, dt);
}

void BodySimulator::Integrate(std::span<Body> bodies, float dt) const {
    if (!CheckStep(dt)) return;
    for (Body& body : bodies) Advance(body, dt);
}

bool BodySimulator::CheckStep(float dt) const {
    if (dt >= 0.0f && std::isfinite(dt)) return true;
    log.Error("physics: body step of " + std::to_string(dt) + "s ignored");
    return false;
}

void BodySimulator::Advance(Body& body, float dt) const {
    if (body.mode != BodyMode::Dynamic) return;
    // Semi-implicit Euler: the new velocity moves the body, which keeps a
    // resting body from creeping and a falling one stable at any frame rate.
    if (body.useGravity) body.velocity += settings.gravity * dt;
    body.position += body.velocity * dt;

    const float floor = settings.groundHeight + body.bottomOffset;
    body.grounded = body.position.y <= floor;
    if (!body.grounded) return;
    body.position.y = floor;
    // Only downward speed is dropped, so an upward impulse still lifts the body on a later step.
    if (body.velocity.y < 0.0f) body.velocity.y = 0.0f;

    // Friction slows the sliding along the ground and never reverses it.
    const float loss = settings.groundFriction * settings.gravity.Length() * dt;
    Vec3 slide{body.velocity.x, 0.0f, body.velocity.z};
    const float speed = slide.Length();
    // With the default settings and a dt of 0.1 the loss is about 0.59: a slide of 2 keeps about
    // 0.71 of its speed, one of 0.5 stops.
    const float kept = speed > loss ? (speed - loss) / speed : 0.0f;
    body.velocity.x *= kept;
    body.velocity.z *= kept;
}

}  // namespace epoch
