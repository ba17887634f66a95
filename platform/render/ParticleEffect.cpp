/*
 * Launches bursts and flies them lazily. Play only sets flags and joins the busy list; the render
 * world's late step then calls Simulate, which emits a pending burst or else advances the shared
 * age and notes the step's time and fall. Settle replays the noted steps when a particle is read
 * or the list of steps is full. Emission relies on the particle array that OnEnable provides.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Component(other),
      burst(other.burst),
      playOnCreate(other.playOnCreate),
      liveCount(other.liveCount),
      playing(other.playing),
      emitPending(other.emitPending),
      playAtFirstEnable(other.playAtFirstEnable),
      listSlot(other.listSlot) {
    // The steps still owed are copied along with the particles, so the copy can settle them
    // itself. A burst still pending needs no array here: OnEnable makes one.
    if (other.particles && other.liveCount > 0) particles = std::make_unique<Flight>(*other.particles);
}

void ParticleEffect::Play() {
    if (!IsActiveAndEnabled()) return;
    liveCount = 0;
    playing = true;
    // Launched in the late step, so that a copy placed right after it was made (and
    // an effect moved right before Play) bursts from where it ends up this frame.
    emitPending = true;
    MarkBusy();
}

void ParticleEffect::MarkBusy() {
    if (inBusyList) return;
    inBusyList = true;
    RenderWorld::Of(GetEngine()).busyEffects.emplace_back(this);
}

void ParticleEffect::Stop() {
    playing = false;
    emitPending = false;
    liveCount = 0;
    if (particles) particles->owedCount = 0;
}

void ParticleEffect::OnCreate() {
    playAtFirstEnable = playOnCreate;
}

void ParticleEffect::OnEnable() {
    if (!particles) particles = std::make_unique<Flight>();
    RenderWorld::Of(GetEngine()).particleEffects.Add(*this);
    // A copy of an effect in flight goes on flying.
    if (Busy()) MarkBusy();
    if (playAtFirstEnable) {
        // Cleared before playing, so enabling the effect again later does not replay it.
        playAtFirstEnable = false;
        Play();
    }
}

void ParticleEffect::OnDisable() {
    Stop();
    if (RenderWorld* world = GetEngine().Services().Get<RenderWorld>()) world->particleEffects.Remove(*this);
}

void ParticleEffect::Emit() {
    emitPending = false;
    int count = burst.count;
    if (count > kCapacity) {
        GetEngine().GetLog().Error("ParticleEffect on '" + Object().Name() + "': burst of " +
                                   std::to_string(count) + " particles is above the capacity of " +
                                   std::to_string(kCapacity) + "; emitting " + std::to_string(kCapacity));
        count = kCapacity;
    }
    liveCount = std::max(count, 0);
    particles->owedCount = 0;
    particles->age = 0;
    // Fixed at launch: changing burst.lifetime in flight does not move the end, whereas gravity is
    // read from burst at each step.
    particles->lifetime = burst.lifetime;

    const Transform& transform = GetTransform();
    const Vec3 origin = transform.Position();
    const Quat rotation = transform.Rotation();
    Random& random = GetEngine().GetRandom();
    // Uniform over the cap of the cone: cos(theta) uniform between cos(half angle) and 1.
    const float halfAngle = math::Clamp(burst.spreadAngle * 0.5f, 0.0f, 180.0f) * math::DegToRad;
    // A spread of 180 gives a half angle of 90 and a minCos of about 0, a hemisphere; 360 gives
    // -1, the full sphere.
    const float minCos = std::cos(halfAngle);
    for (int i = 0; i < liveCount; ++i) {
        const float cosTheta = random.Range(minCos, 1.0f);
        // Rounding could take the difference just below 0, where sqrt would give NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Range(0.0f, 2.0f * math::Pi);
        const Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle& p = particles->live[static_cast<std::size_t>(i)];
        p.position = origin;
        p.velocity = rotation * local * burst.speed;
        p.age = 0;
        p.lifetime = burst.lifetime;
        p.size = burst.size;
        p.color = burst.color;
    }
    if (liveCount == 0) playing = false;
}

void ParticleEffect::Simulate(float dt) {
    if (emitPending) {
        Emit();
        // A new burst is first aged on the following step, so its particles are still at the
        // origin after this one.
        return;
    }
    if (liveCount == 0) return;
    Flight& flight = *particles;
    flight.age += dt;
    if (flight.age >= flight.lifetime) {
        // They all end in this step, and are not moved by it.
        liveCount = 0;
        playing = false;
        flight.owedCount = 0;
        return;
    }
    // The 65th unsettled step finds 64 noted; settling empties the list, so the new step goes in
    // slot 0.
    if (flight.owedCount == kOwedSteps) Settle();
    flight.owed[static_cast<std::size_t>(flight.owedCount++)] = {dt, -burst.gravity * dt};
}

void ParticleEffect::Settle() const {
    if (!particles || particles->owedCount == 0) return;
    Flight& flight = *particles;
    const int steps = flight.owedCount;
    flight.owedCount = 0;
    for (int i = 0; i < liveCount; ++i) {
        Particle& p = flight.live[static_cast<std::size_t>(i)];
        p.age = flight.age;
        for (int s = 0; s < steps; ++s) {
            const OwedStep& step = flight.owed[static_cast<std::size_t>(s)];
            // Velocity changes before position: at vertical speed 4 with a fall of -1 and a dt of
            // 0.1, the particle rises 0.3, not 0.4.
            p.velocity += Vec3{0, step.fall, 0};
            p.position += p.velocity * step.dt;
        }
    }
}

}  // namespace epoch
