// Path lookups as a level's follower makes them: one placement a frame while it moves along a
// track of a few hundred metres with corners, and the same for a follower standing still.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/path/Path.h"
#include "platform/path/PathFollowerCore.h"

namespace epoch {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A track like a shipped level's: straights joined by corners, 9 points, about 430 units.
Path Track() {
    return Path({{0, 0, 0},
                 {0, 0, 60},
                 {8, 0, 80},
                 {8, 0, 150},
                 {-6, 0, 175},
                 {-6, 0, 260},
                 {4, 0, 290},
                 {4, 0, 380},
                 {0, 0, 420}});
}

// A follower at the bot's pace (12 units a second) asking for its placement every frame.
void BM_MovingFollowerPlacement(benchmark::State& state) {
    const Path path = Track();
    PathFollowerCore follower(&path);
    follower.SetFollowSpeed(12);
    for (auto _ : state) {
        if (follower.HasEnded()) follower.SetPercent(0);
        follower.Advance(kFrame);
        benchmark::DoNotOptimize(follower.Placement());
    }
}
BENCHMARK(BM_MovingFollowerPlacement);

// A follower that does not move (at a gate, before the start): its placement is asked again.
void BM_StillFollowerPlacement(benchmark::State& state) {
    const Path path = Track();
    PathFollowerCore follower(&path);
    follower.SetPercent(0.37);
    for (auto _ : state) benchmark::DoNotOptimize(follower.Placement());
}
BENCHMARK(BM_StillFollowerPlacement);

// Lookups anywhere on the track, as the path itself answers them.
void BM_PlacementAtPercent(benchmark::State& state) {
    const Path path = Track();
    std::vector<double> percents;
    for (int i = 0; i < 1024; ++i)
        percents.push_back((i * 0.6180339887498949) - static_cast<int>(i * 0.6180339887498949));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.PlacementAtPercent(percents[next]));
        next = (next + 1) & 1023;
    }
}
BENCHMARK(BM_PlacementAtPercent);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
