// Tween scheduler costs: the per-tween price of a frame step with many tweens in
// flight, and the allocations of starting and finishing tweens once the pool is warm.

#include <benchmark/benchmark.h>
#include "testing/AllocationCounter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/base/Log.h"
#include "platform/tween/TweenManager.h"

namespace epoch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Says every object is alive, the way a scene does for all but a few objects; the
// lookup is a table read like the scene's slot check.
class AllAlive final : public TweenLiveness {
public:
    explicit AllAlive(std::size_t count) : generations(count + 1, 1) {}
    bool IsAlive(ObjectId object) const override {
        return object.index < generations.size() && generations[object.index] == object.generation;
    }

private:
    std::vector<std::uint32_t> generations;
};

// The scene's kind of query: it reports every end itself, so running tweens are not
// checked at each step.
class ReportedEnds final : public TweenLiveness {
public:
    bool IsAlive(ObjectId) const override { return true; }
    bool ReportsEnds() const override { return true; }
};

void ReportPerTween(benchmark::State& state, std::int64_t tweensPerIteration) {
    const auto steps = static_cast<double>(state.iterations() * tweensPerIteration);
    state.SetItemsProcessed(state.iterations() * tweensPerIteration);
    state.counters["time_per_tween"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// N float tweens with the default ease, each writing through an accessor into an
// array, stepped once per iteration. They last far longer than the run, so every
// iteration steps all N.
void StepFloatTweens(benchmark::State& state, bool withTargets, bool reportedEnds = false) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Log log;
    TweenManager tweens(log);
    AllAlive scene(count);
    ReportedEnds reporting;
    if (withTargets)
        tweens.SetLiveness(reportedEnds ? static_cast<const TweenLiveness*>(&reporting) : &scene);
    tweens.Reserve(count);
    std::vector<float> values(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        TweenBuilder tween = tweens.To(FloatAccessor::Field(values[i]), 1.0f + static_cast<float>(i), 1e6f);
        if (withTargets) tween.SetTarget(ObjectId{static_cast<std::uint32_t>(i + 1), 1});
    }
    tweens.Step(0, 0);  // the start-value reads happen once, outside the measurement
    for (auto _ : state) {
        tweens.Step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    ReportPerTween(state, static_cast<std::int64_t>(count));
}

void BM_StepFloatTweens(benchmark::State& state) {
    StepFloatTweens(state, false);
}
BENCHMARK(BM_StepFloatTweens)->Arg(1000)->Arg(10000);

void BM_StepFloatTweensWithLivenessChecks(benchmark::State& state) {
    StepFloatTweens(state, true);
}
BENCHMARK(BM_StepFloatTweensWithLivenessChecks)->Arg(10000);

// With targets and owners, as the engine runs them: the scene ends the tweens of each
// object as it goes, so the step carries no check. The goal is at most 5 ns.
void BM_StepFloatTweensWithReportedEnds(benchmark::State& state) {
    StepFloatTweens(state, true, true);
}
BENCHMARK(BM_StepFloatTweensWithReportedEnds)->Arg(10000);

// StopAllOf on one target among N tweens on N targets, then a new tween for it; the
// time is that of the StopAllOf calls alone (the steps that clear ended tweens are
// not counted). It should not grow with N.
void BM_StopAllOfAmong(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    Log log;
    TweenManager tweens(log);
    AllAlive scene(count);
    tweens.SetLiveness(&scene);
    std::vector<float> values(count, 0.0f);
    auto start = [&](std::uint32_t i) {
        tweens.To(FloatAccessor::Field(values[i]), 1.0f, 1e6f).SetTarget(ObjectId{i + 1, 1});
    };
    for (std::uint32_t i = 0; i < count; ++i) start(i);
    tweens.Step(0, 0);
    constexpr int kBatch = 64;
    std::uint32_t next = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k) {
            tweens.StopAllOf(ObjectId{(next + static_cast<std::uint32_t>(k)) % count + 1, 1});
        }
        const auto end = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k) start((next + static_cast<std::uint32_t>(k)) % count);
        next = (next + kBatch) % count;
        tweens.Step(0, 0);
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count() / kBatch);
    }
    state.SetLabel("time = one StopAllOf");
}
// A fixed count: the untimed steps would otherwise dominate the run.
BENCHMARK(BM_StopAllOfAmong)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3000);

// Starts N short tweens with completion actions and steps until all have completed,
// every iteration. After a warm-up round the pool is at its peak, so the measured
// rounds should not allocate at all.
void BM_StartCompleteChurn(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Log log;
    TweenManager tweens(log);
    AllAlive scene(count);
    tweens.SetLiveness(&scene);
    std::vector<float> values(count, 0.0f);
    std::vector<Vec3> positions(count);
    int completions = 0;
    auto round = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            const ObjectId target{static_cast<std::uint32_t>(i + 1), 1};
            if (i % 2 == 0) {
                tweens.To(FloatAccessor::Field(values[i]), 1.0f, 2 * kFrame)
                    .SetTarget(target)
                    .SetEase(Ease::Linear)
                    .OnComplete([&completions] { ++completions; });
            } else {
                tweens.To(Vec3Accessor::Field(positions[i]), {0, 0, 1}, 0)
                    .SetSpeed(30)
                    .SetTarget(target)
                    .OnUpdate([&values, i](float e) { values[i] = e; })
                    .OnComplete([&completions] { ++completions; });
            }
        }
        while (tweens.CountActive() > 0) tweens.Step(kFrame, kFrame);
    };
    round();  // grows the pool to its peak

    const std::size_t before = AllocationCounter::Count();
    for (auto _ : state) {
        round();
        benchmark::DoNotOptimize(completions);
    }
    const std::size_t made = AllocationCounter::Count() - before;
    state.counters["allocations_per_round"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["allocations_total"] = static_cast<double>(made);
    ReportPerTween(state, static_cast<std::int64_t>(count));
}
BENCHMARK(BM_StartCompleteChurn)->Arg(1000);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
