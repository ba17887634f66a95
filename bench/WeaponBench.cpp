// The weapon in a level frame: the real Level Base with the shipped content, 60
// projectiles in flight and the bullet rack turning every frame. Reports the cost of
// a frame and its heap allocations in the steady state (the goal is zero: the pool,
// not the allocator, serves every shot).
#include <benchmark/benchmark.h>

#include <memory>

#include "content/ContentLibrary.h"
#include "content/scenes/GameScenes.h"
#include "content/templates/CoreTemplates.h"
#include "core/Constants.h"
#include "core/InGameEventController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/MemorySaveStore.h"
#include "player/Shooter.h"
#include "player/ThrowablePoolManager.h"
#include "testing/AllocationCounter.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the benchmark needs the shipped content folder"
#endif

namespace epoch {
namespace {

class NullSink final : public LogSink {
public:
    void Write(LogLevel, std::string_view) override {}
};

constexpr int kInFlight = 60;
constexpr float kDt = 1.0f / 60.0f;

void BM_LevelFrameWith60Projectiles(benchmark::State& state) {
    NullSink sink;
    Engine engine;
    engine.GetLog().SetSink(&sink);
    engine.Services().Add<SaveStore>(std::make_unique<MemorySaveStore>(engine.GetLog()));
    ContentLibrary& content = ContentLibrary::Of(engine);
    RegisterCoreTemplates(content);
    ContentReport report;
    content.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    RegisterGameScenes(engine);
    engine.Scenes().LoadScene(Constants::LEVEL_BASE);
    engine.StepFrames(2, kDt);
    InGameEventController::Events(engine).OnGameStart.Raise();

    SceneObject* shooterObject = engine.GetWorld().FindByName("Shooter");
    Shooter* shooter = shooterObject ? shooterObject->GetComponent<Shooter>() : nullptr;
    if (!shooter) {
        state.SkipWithError("no shooter in Level Base");
        return;
    }
    auto& switchAll = InGameEventController::Events(engine).OnSwitchAllDamages;
    // One extra projectile a frame, each flying a second: 60 in flight once warm, on
    // top of the weapon's own shots.
    const auto frame = [&] {
        shooter->Shoot(1, 40, 40);
        switchAll.Raise();
        engine.Tick(kDt);
    };
    for (int i = 0; i < 3 * kInFlight; ++i) frame();

    std::size_t frames = 0;
    const std::size_t before = AllocationCounter::Count();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const std::size_t allocations = AllocationCounter::Count() - before;
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0);
    const auto* pool = shooterObject->GetComponent<ThrowablePoolManager>();
    state.counters["in_flight"] = benchmark::Counter(static_cast<double>(pool->ActiveCount));
    state.counters["pooled"] = benchmark::Counter(static_cast<double>(pool->ThrowablePool->CountAll()));
    state.SetLabel("us per frame");
}
BENCHMARK(BM_LevelFrameWith60Projectiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
