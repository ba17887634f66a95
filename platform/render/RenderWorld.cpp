/*
 * Holds the lists the front-end draws from and advances what moves in them. Components reach it
 * through Of, which installs it in the engine's services on first use; the engine then calls Step,
 * which acts only in the late phase: particle effects first, then trails, then screen bursts.
 * Particle launches draw from the engine's random generator, so their order decides which numbers
 * each one gets.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <memory>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

RenderWorld::RenderWorld(Engine& owningEngine) : engine(owningEngine) {
    // Room for the few bursts an interface plays at once, so starting one rarely allocates,
    // and for the effects flying at once in a busy level.
    screenBursts.reserve(4);
    busyEffects.reserve(32);
    engine.AddSystem(this);
}

RenderWorld::~RenderWorld() {
    engine.RemoveSystem(this);
}

RenderWorld& RenderWorld::Of(Engine& engine) {
    if (RenderWorld* world = engine.Services().Get<RenderWorld>()) return *world;
    return engine.Services().Add(std::make_unique<RenderWorld>(engine));
}

void RenderWorld::AddVolume(PostProcessVolume& volume) {
    // Adding a listed volume again keeps its old stamp, so it does not win ties it lost before.
    if (volumes.Contains(volume)) return;
    volume.enableOrder = ++volumeStamp;
    volumes.Add(volume);
}

// Empty list entries are skipped. Stamps differ, so a tie on priority has one winner: of two
// volumes at priority 5 stamped 1 and 3, the second is chosen.
PostProcessVolume* RenderWorld::ActiveVolume() const {
    PostProcessVolume* best = nullptr;
    for (PostProcessVolume* volume : volumes)
        if (volume && (!best || volume->priority > best->priority ||
                       (volume->priority == best->priority && volume->enableOrder > best->enableOrder)))
            best = volume;
    return best;
}

std::uint32_t RenderWorld::StartScreenBurst(const ScreenBurst& burst) {
    const std::uint32_t id = nextBurstId++;
    // When the 32-bit counter wraps, 0 is skipped, so no burst gets it as an id.
    if (nextBurstId == 0) nextBurstId = 1;
    screenBursts.emplace_back(id, burst, BurstTarget(burst, burst.targetPoint), engine.GetRandom());
    return id;
}

void RenderWorld::StopScreenBurst(std::uint32_t id) {
    auto found = std::find_if(screenBursts.begin(), screenBursts.end(),
                              [id](const ActiveScreenBurst& b) { return b.Id() == id; });
    if (found != screenBursts.end()) screenBursts.erase(found);
}

const ActiveScreenBurst* RenderWorld::FindScreenBurst(std::uint32_t id) const {
    for (const ActiveScreenBurst& burst : screenBursts)
        if (burst.Id() == id) return &burst;
    return nullptr;
}

Vec2 RenderWorld::BurstTarget(const ScreenBurst& burst, Vec2 fallback) const {
    const SceneObject* target = burst.target.Get();
    if (!target) return fallback;
    const Vec3 position = target->GetTransform().Position();
    if (burst.targetSpace == BurstTargetSpace::Screen) return {position.x, position.y};
    const CameraSystem* cameras = engine.Services().Get<CameraSystem>();
    const Camera* camera = cameras ? cameras->MainCamera() : nullptr;
    if (!camera) return fallback;
    const Vec3 screen = camera->WorldToScreenPoint(position);
    return {screen.x, screen.y};
}

void RenderWorld::StepEffects(float dt) {
    if (busyEffects.empty()) return;
    // Drop what went idle, was disabled (which stops it) or is gone since it was listed.
    std::size_t kept = 0;
    for (const ComponentHandle<ParticleEffect>& handle : busyEffects) {
        ParticleEffect* effect = handle.Get();
        if (!effect) continue;
        if (!effect->Busy() || !effect->listSlot.Listed()) {
            // Lets the next Play or enable list the effect again; while the flag is set, MarkBusy
            // does nothing.
            effect->inBusyList = false;
            continue;
        }
        // Survivors move down over the dropped entries: with the second of three idle, the third
        // goes to slot 1 and kept ends at 2.
        busyEffects[kept++] = handle;
    }
    busyEffects.erase(busyEffects.begin() + static_cast<std::ptrdiff_t>(kept), busyEffects.end());
    // The dense list's order: a burst launched here draws random numbers.
    std::sort(busyEffects.begin(), busyEffects.end(),
              [](const ComponentHandle<ParticleEffect>& a, const ComponentHandle<ParticleEffect>& b) {
                  // Get needs no null test here, since the loop above kept only handles that
                  // resolved to a listed effect.
                  return a.Get()->listSlot.Index() < b.Get()->listSlot.Index();
              });
    // Simulate does not add to busyEffects, so the range stays valid while it is walked.
    for (const ComponentHandle<ParticleEffect>& handle : busyEffects) handle.Get()->Simulate(dt);
}

void RenderWorld::Step(Phase phase) {
    if (phase != Phase::LateFrame) return;
    const Time& time = engine.GetTime();
    const float dt = time.DeltaTime();

    StepEffects(dt);

    const double now = time.GameTime();
    for (Trail* trail : trails)
        if (trail) trail->Record(now);

    for (ActiveScreenBurst& burst : screenBursts) {
        const ScreenBurst& desc = burst.Description();
        // The current target is the fallback: if the object is gone or there is no main camera,
        // the sprites keep heading for its last known place.
        burst.Step(desc.realTime ? time.UnscaledDeltaTime() : dt, BurstTarget(desc, burst.Target()));
    }
    // A burst whose sprites have all arrived has nothing left to draw.
    screenBursts.erase(std::remove_if(screenBursts.begin(), screenBursts.end(),
                                      [](const ActiveScreenBurst& b) { return b.Done(); }),
                       screenBursts.end());
}

}  // namespace epoch
