// Scene benchmarks: the cost of per-frame steps, of idle objects (a component without
// a per-frame step should cost nothing per frame), of stopping an object's tweens
// among many, of world placement reads after a parent moved, and the heap
// allocations of a steady-state frame (the goal is zero).
#include <benchmark/benchmark.h>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

class Empty : public Component {
public:
    EPOCH_COMPONENT(Empty)

protected:
    void OnUpdate() override {}
};

class Spinner : public Component {
public:
    EPOCH_COMPONENT(Spinner)
    RoutineHandle routine;
    Routine Tick() {
        for (;;) co_await WaitSeconds{0.1f};
    }

protected:
    void OnStart() override { routine = StartRoutine(Tick()); }
    void OnUpdate() override {
        Transform& t = GetTransform();
        t.SetLocalPositionX(t.LocalPosition().x + GetEngine().GetTime().DeltaTime());
        // A bounce a second keeps tweens starting and ending in the steady state.
        if (++frames % 60 == 0) {
            Tweens::Kill(Object());
            Tweens::Scale(Object(), 1.1f, 0.1f);
            Tweens::Scale(Object(), 1.0f, 0.1f).SetDelay(0.1f);
        }
    }

private:
    int frames = 0;
};

// A component with data and a first-frame step but no per-frame step, like a marker.
class Idle : public Component {
public:
    EPOCH_COMPONENT(Idle)
    float value = 0;

protected:
    void OnStart() override { value = 1; }
};

// Stops its object's tweens and starts a bounce every frame: StopAllOf among N tweens.
class Bouncer : public Component {
public:
    EPOCH_COMPONENT(Bouncer)

protected:
    void OnUpdate() override {
        Tweens::Kill(Object());
        Tweens::Scale(Object(), 1.1f, 0.1f);
    }
};

void LoadEmptyScene(Engine& engine) {
    engine.Scenes().RegisterScene("Bench", [](Engine&) {});
    engine.Scenes().LoadScene("Bench");
}

void BM_EmptyPerFrameSteps(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.GetWorld().CreateObject("E")->AddComponent<Empty>();
    engine.StepFrames(2);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("items = component steps");
}
BENCHMARK(BM_EmptyPerFrameSteps)->Arg(1000);

// A frame with N idle objects and nothing else: should not grow with N.
void BM_IdleObjectsFrame(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.GetWorld().CreateObject("Idle")->AddComponent<Idle>();
    engine.StepFrames(2);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.SetLabel("time = one frame");
}
BENCHMARK(BM_IdleObjectsFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000);

// N objects each killing their tweens and starting a bounce every frame.
void BM_BouncePerObjectPerFrame(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.GetWorld().CreateObject("B")->AddComponent<Bouncer>();
    engine.StepFrames(3);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("items = bounces (a Kill and a tween start)");
}
BENCHMARK(BM_BouncePerObjectPerFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_WorldPositionAfterParentMove(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    World& world = engine.GetWorld();
    SceneObject* root = world.CreateObject("Root");
    SceneObject* parent = root;
    for (int depth = 0; depth < 4; ++depth) parent = world.CreateObject("Level", parent);
    std::vector<SceneObject*> leaves;
    for (int i = 0; i < 100; ++i) {
        SceneObject* leaf = world.CreateObject("Leaf", parent);
        leaf->GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
        leaves.push_back(leaf);
    }
    float x = 0;
    for (auto _ : state) {
        root->GetTransform().SetLocalPositionX(x += 0.01f);
        for (SceneObject* leaf : leaves) benchmark::DoNotOptimize(leaf->GetTransform().Position());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(leaves.size()));
    state.SetLabel("items = world position reads (100 leaves, depth 5)");
}
BENCHMARK(BM_WorldPositionAfterParentMove);

void BM_SteadyStateFrameAllocations(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    for (int i = 0; i < 500; ++i) engine.GetWorld().CreateObject("S")->AddComponent<Spinner>();
    engine.StepFrames(130);  // let every list and pool reach its size (two bounces)
    std::size_t before = AllocationCounter::Count();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.Tick(1.0f / 60.0f);
        ++frames;
    }
    std::size_t allocations = AllocationCounter::Count() - before;
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0);
}
BENCHMARK(BM_SteadyStateFrameAllocations);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
