#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/DeviceSettings.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/HandleLiveness.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/ServiceRegistry.h"
#include "platform/scene/World.h"
#include "platform/time/RoutineScheduler.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenManager.h"

namespace epoch {

// A part of the engine that takes a turn in the frame (input, physics, audio...).
// Systems are registered with the engine and called in their phase.
class FrameSystem {
public:
    // BeforeDraw follows LateFrame: the frame has settled (cameras placed) and what runs
    // there only finishes what is drawn (it runs no game code).
    enum class Phase { Input, Physics, LateFrame, BeforeDraw };
    virtual ~FrameSystem() = default;
    virtual void Step(Phase phase) = 0;
};

// One running game: its objects, clocks, scheduler, scenes and services. Nothing
// in the engine is global, so several engines can live in one process (tests).
// The engine has no rendering: a front-end reads the scene and draws it.
class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& GetLog() { return log; }
    Random& GetRandom() { return random; }
    DeviceSettings& Device() { return device; }
    Time& GetTime() { return time; }
    World& GetWorld() { return *world; }
    SceneManager& Scenes() { return scenes; }
    RoutineScheduler& Routines() { return routines; }
    TweenManager& Tweens() { return tweens; }
    // Input, physics, cameras, audio and the other services, by type.
    ServiceRegistry& Services() { return services; }

    // Runs one frame that took realDelta seconds of real time.
    void Tick(float realDelta);
    // Runs n frames of dt each (the fixed-step clock of headless runs and tests).
    void StepFrames(int frames, float dt);
    // Runs n frames at the target frame rate.
    void StepFrames(int frames) { StepFrames(frames, time.TargetFrameTime()); }
    bool InFrame() const { return inFrame; }

    // Sends the app-pause notification (to the background: true; back: false).
    void RaiseAppPause(bool paused);

    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);

private:
    void RunSystems(FrameSystem::Phase phase);

    Log log;
    // Outlives everything that may hold a handle (services, scheduler, world).
    HandleSpace handles;
    Random random;
    DeviceSettings device;
    Time time;
    std::vector<FrameSystem*> systems;
    // Declared before the world: the world (and its components) goes first at shutdown.
    ServiceRegistry services;
    std::unique_ptr<World> world;
    RoutineScheduler routines;
    HandleLiveness liveness;
    TweenManager tweens;
    SceneManager scenes;
    bool inFrame = false;
};

}  // namespace epoch
