#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/World.h"

namespace epoch {

class Animator;
class Engine;
class RenderWorld;

// The animators' clock of one engine: the game time of every walk of the update phase, kept for
// the animators that left the walk ("parked", see Animator), and the walk in which each of them
// must come back.
//
// A parked animator stands in a steady advance on every layer: each walk it missed only adds
// dt x rate to its layers' times. It makes them up when anything may observe it (a parameter, a
// Play, a read of its time...) by replaying the missed walks' times, so its times are the sums
// the walk would have made, to the bit. It must be back in the walk of the frame whose advance
// reaches a layer's steady bound (the clip's next event, the pass's end): the clock wakes it
// before that walk, from the game time the bound is at least away (with a margin for the sums'
// rounding, so it may come back a frame early, never late). A run that becomes seen wakes them
// all (a seen run poses them through the culling pass).
//
// Created on demand by the first animator that parks; it is the world's walk listener from then
// on. Steady frames allocate nothing once its lists have grown to their peak: the walks' times
// are kept for at most kHistory walks, then every parked animator is made current.
class AnimatorClock final : public UpdateWalkListener {
public:
    static constexpr std::size_t kHistory = 1024;

    explicit AnimatorClock(Engine& owningEngine);
    ~AnimatorClock() override;
    AnimatorClock(const AnimatorClock&) = delete;
    AnimatorClock& operator=(const AnimatorClock&) = delete;

    // The engine's clock, created and installed if it has none yet.
    static AnimatorClock& Of(Engine& engine);

    // Records a parked animator that must be back in the walk once `horizon` more seconds of
    // game time have passed (infinity: never by itself). `ticket` tells this parking apart.
    void Park(Animator& animator, double horizon, std::uint32_t ticket);
    // An animator back in the walk (or gone).
    void Unparked();
    // The game times of walks [from, to), which must be recorded, as an advance reads them
    // (what is not a positive finite time counts as 0).
    std::span<const double> DeltaTimes(std::uint64_t from, std::uint64_t to) const;
    std::size_t ParkedCount() const { return parkedCount; }

    void BeforeUpdateWalk() override;

private:
    struct Wake {
        double at;
        ComponentHandle<Animator> animator;
        std::uint32_t ticket;
    };
    static bool Later(const Wake& a, const Wake& b) { return a.at > b.at; }
    // The animator of an entry, while it is still parked under that entry's ticket.
    static Animator* Current(const Wake& entry);
    // Every parked animator made current; the history starts again at the coming walk.
    void CatchUpAll();
    void WakeAll();
    // Drops the entries of animators no longer parked under them.
    void DropStale();
    bool Unseen();

    Engine& engine;
    // The game time of walk `first + i` at i.
    std::vector<double> deltaTimes;
    std::uint64_t first = 0;
    // The sum of the recorded walks' game times: what the wakes are measured against.
    double elapsed = 0;
    // A min-heap by `at` of every parked animator (those that wake only when told, at infinity),
    // with the stale entries of animators woken meanwhile.
    std::vector<Wake> wakes;
    std::size_t parkedCount = 0;
    const RenderWorld* renderWorld = nullptr;
};

}  // namespace epoch
