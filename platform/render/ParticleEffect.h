#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/math/Vec3.h"
#include "platform/render/ListSlot.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scene/Component.h"

namespace epoch {

// A burst of particles (hits, portal openings, upgrades) as state the renderer draws:
// Play() launches `burst` from the object's world position on the next late step;
// the particles then fly in world space in game time (a paused game holds them) and
// the effect is playing until the last has died.
//
// The particles live in a fixed array the component gets when it is first
// enabled, so stepping and replaying never allocate; a burst larger than
// kCapacity is cut to it (logged). Templates and level layouts, which are never
// enabled, carry no array: their hundreds of copies would otherwise hold
// megabytes of particles that never fly.
// Play() on an effect that is not enabled on an active object does nothing, and
// disabling an effect stops it: an effect that is not drawn holds no particles.
// With playOnCreate, the effect plays when created (for templates whose copies burst
// where they are placed).
class ParticleEffect : public Component {
public:
    EPOCH_COMPONENT(ParticleEffect)

    static constexpr int kCapacity = 128;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.2f;
        Color color;

        // 0 at launch, 1 at death: for fading and shrinking.
        float NormalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
    };

    ParticleEffect() = default;
    explicit ParticleEffect(const ParticleBurst& authored, bool playWhenCreated = false)
        : burst(authored), playOnCreate(playWhenCreated) {}
    // A copy carries the source's live particles, and no array when it has none.
    ParticleEffect(const ParticleEffect& other);

    ParticleBurst burst;
    bool playOnCreate = false;

    // Restarts: clears live particles and launches a new burst.
    void Play();
    // Stops and clears the particles.
    void Stop();
    bool IsPlaying() const { return playing; }

    int LiveCount() const { return liveCount; }
    // Valid for index < LiveCount(). Brings the particles' places up to date first (see Flight).
    const Particle& GetParticle(int index) const {
        Settle();
        return particles->live[static_cast<std::size_t>(index)];
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    // Launches a pending burst, then moves and ages the particles by dt.
    void Simulate(float dt);
    void Emit();
    // A burst to launch or particles in flight: the late step has something to do.
    bool Busy() const { return emitPending || liveCount > 0; }
    // Puts the effect on the render world's list of busy effects, if it is not there.
    void MarkBusy();

    // Brings the places and velocities up to date with the steps owed.
    void Settle() const;

    // The particles and the flight steps they owe. A burst's particles are launched together
    // with one lifetime, so they share their age (the same sums of the same steps) and die in
    // the same step: a step adds its time to the shared age, which decides the end, and notes
    // its time and fall. Ages, places and velocities are brought up to date when read, step by
    // step in the same order and arithmetic as a step would have done them, so they are the
    // same to the bit, and an effect nobody draws (a headless run) never integrates them. When
    // the list is full the steps are settled (it holds a longer life at 60 steps a second than
    // any shipped burst has).
    static constexpr int kOwedSteps = 64;
    struct OwedStep {
        float dt;
        float fall;  // the step's change of vertical velocity
    };
    struct Flight {
        std::array<Particle, kCapacity> live;
        std::array<OwedStep, kOwedSteps> owed;
        int owedCount = 0;
        float age = 0;       // every live particle's age
        float lifetime = 1;  // and lifetime
    };
    std::unique_ptr<Flight> particles;
    int liveCount = 0;
    bool playing = false;
    bool emitPending = false;
    bool playAtFirstEnable = false;
    bool inBusyList = false;  // never copied: a copy is in no list until enabled
    ListSlot listSlot;
};

}  // namespace epoch
