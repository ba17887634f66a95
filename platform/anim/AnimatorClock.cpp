#include "platform/anim/AnimatorClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/anim/Animator.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace epoch {

namespace {

// What an advance adds for a walk's game time (AnimatorCore::Advance's reading of it).
double Advanced(float dt) {
    const double value = dt;
    return value > 0.0 && std::isfinite(value) ? value : 0.0;
}

}  // namespace

AnimatorClock::AnimatorClock(Engine& owningEngine) : engine(owningEngine) {
    deltaTimes.reserve(kHistory);
    first = engine.GetWorld().UpdateWalks();
    engine.GetWorld().SetWalkListener(this);
}

// A service goes after the world at shutdown: there is no walk left to stop listening to.
AnimatorClock::~AnimatorClock() = default;

AnimatorClock& AnimatorClock::Of(Engine& engine) {
    if (AnimatorClock* clock = engine.Services().Get<AnimatorClock>()) return *clock;
    return engine.Services().Add(std::make_unique<AnimatorClock>(engine));
}

void AnimatorClock::Park(Animator& animator, double horizon, std::uint32_t ticket) {
    // Woken from a game time a little short of the bound: the animator's times are running
    // sums of their own, which may reach it a rounding sooner than this sum says.
    const double at = std::isfinite(horizon) ? elapsed + horizon * (1.0 - 1e-6) - 1e-5
                                             : std::numeric_limits<double>::infinity();
    // Entries of animators woken since pile up when nothing comes due (those parked for good).
    if (wakes.size() >= 2 * parkedCount + 64) DropStale();
    ++parkedCount;
    wakes.push_back({at, ComponentHandle<Animator>(&animator), ticket});
    std::push_heap(wakes.begin(), wakes.end(), Later);
}

void AnimatorClock::Unparked() {
    if (parkedCount > 0) --parkedCount;
}

std::span<const double> AnimatorClock::DeltaTimes(std::uint64_t from, std::uint64_t to) const {
    return {deltaTimes.data() + (from - first), static_cast<std::size_t>(to - from)};
}

Animator* AnimatorClock::Current(const Wake& entry) {
    Animator* animator = entry.animator.Get();
    return animator != nullptr && animator->parked && animator->parkTicket == entry.ticket ? animator
                                                                                           : nullptr;
}

void AnimatorClock::DropStale() {
    wakes.erase(
        std::remove_if(wakes.begin(), wakes.end(), [](const Wake& w) { return Current(w) == nullptr; }),
        wakes.end());
    std::make_heap(wakes.begin(), wakes.end(), Later);
    parkedCount = wakes.size();
}

// By index in both: making up walks runs no game code unless a bound came sooner than expected,
// when the events it delivers may park others (which only adds entries).
void AnimatorClock::CatchUpAll() {
    for (std::size_t i = 0; i < wakes.size(); ++i)
        if (Animator* animator = Current(wakes[i])) animator->CatchUp();
    deltaTimes.clear();
    first = engine.GetWorld().UpdateWalks();
}

void AnimatorClock::WakeAll() {
    const std::size_t count = wakes.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Animator* animator = Current(wakes[i])) animator->Wake();
    wakes.erase(wakes.begin(), wakes.begin() + static_cast<std::ptrdiff_t>(count));
    std::make_heap(wakes.begin(), wakes.end(), Later);
}

bool AnimatorClock::Unseen() {
    if (renderWorld == nullptr) renderWorld = engine.Services().Get<RenderWorld>();
    return renderWorld != nullptr && renderWorld->Unseen();
}

void AnimatorClock::BeforeUpdateWalk() {
    const std::uint64_t walk = engine.GetWorld().UpdateWalks();
    if (parkedCount == 0) {
        // Nobody owes a walk: the history starts again.
        wakes.clear();
        deltaTimes.clear();
        first = walk;
    } else if (deltaTimes.size() >= kHistory) {
        CatchUpAll();
    }
    const double dt = Advanced(engine.GetTime().DeltaTime());
    deltaTimes.push_back(dt);
    elapsed += dt;
    if (parkedCount == 0) return;
    // A run that is drawn again poses its culled animators through the culling pass, from the walk.
    if (!Unseen()) {
        WakeAll();
        return;
    }
    while (!wakes.empty() && wakes.front().at <= elapsed) {
        std::pop_heap(wakes.begin(), wakes.end(), Later);
        const Wake entry = wakes.back();
        wakes.pop_back();
        if (Animator* animator = Current(entry)) animator->Wake();
    }
}

}  // namespace epoch
