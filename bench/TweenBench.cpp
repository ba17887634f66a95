// Tween scheduler costs: the per-tween price of a frame step with many tweens in
// flight, and the allocations of starting and finishing tweens once the pool is warm.

#include "testing/AllocationCounter.h"
#include <benchmark/benchmark.h>

#include <atomic>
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

void ReportPerTween(benchmark::State& state, std::int64_t tweensPerIteration) {
    const auto steps = static_cast<double>(state.iterations() * tweensPerIteration);
    state.SetItemsProcessed(state.iterations() * tweensPerIteration);
    state.counters["time_per_tween"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// N float tweens with the default ease, each writing through an accessor into an
// array, stepped once per iteration. They last far longer than the run, so every
// iteration steps all N.
void StepFloatTweens(benchmark::State& state, bool withTargets) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Log log;
    TweenManager tweens(log);
    AllAlive scene(count);
    if (withTargets) tweens.SetLiveness(&scene);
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
