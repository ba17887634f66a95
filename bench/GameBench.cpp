// The whole game headless, as `epoch-runner --autoplay` plays it: boot (services,
// content, sounds, scenes), then the first shipped level with the bot until its
// track ends. Counters:
//  - real_time_factor: seconds of game time per second of the whole run (goal 2,000);
//  - frame_loop_factor: the same for the frames alone, the boot taken out (goal 5,000);
//  - boot_ms: the boot and the first frame;
//  - frame_us: the mean frame of the level (goal at most 20 us);
//  - the *_cpu factors: the same from processor time, steadier on a shared machine.
// BM_LevelFrameAllocations plays the same level from a fresh record and counts the heap
// allocations of a window of frames well after a level's load: 600 to 800 and 1000 to
// 1600 of the first level (a portal, pickups, saves), 2200 to 2800 of the second (a
// calendar whose torn pages stack on the hand):
//  - allocations_per_frame: their mean (goal 0; the counting allocator is linked in).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "platform/scene/Engine.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// Sends the runs' own lines to /dev/null while it lives, so the table stays readable.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null) {
            dup2(fileno(null), 1);
            std::fclose(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved = -1;
};

RunOptions LevelOptions(const std::filesystem::path& dataDir, std::int64_t frames) {
    RunOptions options;
    options.headless = true;
    options.headlessExplicit = true;
    options.autoplay = true;
    options.dataDir = dataDir.string();
    options.frames = frames;
    return options;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Runs one session and returns its wall time in seconds; `cpu` gets its processor
// time (what a shared machine's other loads do not inflate) and `gameSeconds` its game time.
double TimedRun(const RunOptions& options, double& cpu, double& gameSeconds) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GameApp app(options);
    app.RunHeadless();
    const auto end = std::chrono::steady_clock::now();
    cpu = CpuSeconds() - cpuStart;
    gameSeconds = app.GetEngine().GetTime().GameTime();
    return std::chrono::duration<double>(end - start).count();
}

void BM_ShippedLevelHeadless(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("epoch-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    double whole = 0, wholeCpu = 0;
    double boot = 0, bootCpu = 0;
    double gameSeconds = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            double bootGame = 0, cpu = 0;
            boot += TimedRun(LevelOptions(dataDir, 1), cpu, bootGame);
            bootCpu += cpu;
            whole += TimedRun(LevelOptions(dataDir, 60 * 60), cpu, gameSeconds);
            wholeCpu += cpu;
        }
    }
    std::filesystem::remove_all(dataDir);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["game_seconds"] = gameSeconds;
    state.counters["real_time_factor"] = gameSeconds * runs / whole;
    state.counters["frame_loop_factor"] = gameSeconds * runs / (whole - boot);
    state.counters["boot_ms"] = 1000 * boot / runs;
    // The fixed step is 1/60 s: the mean cost of one frame of the level, in microseconds.
    state.counters["frame_us"] = 1e6 * (whole - boot) / runs / (gameSeconds * 60);
    state.counters["real_time_factor_cpu"] = gameSeconds * runs / wholeCpu;
    state.counters["frame_loop_factor_cpu"] = gameSeconds * runs / (wholeCpu - bootCpu);
    state.SetLabel("one iteration = a boot alone and a whole level");
}
BENCHMARK(BM_ShippedLevelHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reads the program's allocation count at the start of two frames of the run.
class AllocationWindow : public FrameSystem {
public:
    AllocationWindow(Engine& watched, std::uint64_t first, std::uint64_t last)
        : engine(watched), firstFrame(first), lastFrame(last) {}
    void Step(Phase phase) override {
        if (phase != Phase::Input) return;
        const std::uint64_t frame = engine.GetTime().FrameCount();
        if (frame == firstFrame) atFirst = AllocationCounter::Count();
        if (frame == lastFrame) atLast = AllocationCounter::Count();
    }
    bool Complete() const { return atLast >= atFirst && engine.GetTime().FrameCount() >= lastFrame; }
    std::size_t Allocations() const { return atLast - atFirst; }
    std::uint64_t Frames() const { return lastFrame - firstFrame; }

private:
    Engine& engine;
    std::uint64_t firstFrame;
    std::uint64_t lastFrame;
    std::size_t atFirst = 0;
    std::size_t atLast = 0;
};

void BM_LevelFrameAllocations(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("epoch-bench-alloc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    std::size_t allocations = 0;
    std::uint64_t frames = 0;
    bool complete = true;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            // A fresh record each time, so every iteration plays the same first level.
            std::filesystem::remove_all(dataDir);
            std::filesystem::create_directories(dataDir);
            RunOptions options = LevelOptions(dataDir, state.range(1) + 100);
            options.levels = 2;
            GameApp app(options);
            AllocationWindow window(app.GetEngine(), static_cast<std::uint64_t>(state.range(0)),
                                    static_cast<std::uint64_t>(state.range(1)));
            app.GetEngine().AddSystem(&window);
            app.RunHeadless();
            app.GetEngine().RemoveSystem(&window);
            complete = complete && window.Complete();
            allocations += window.Allocations();
            frames += window.Frames();
        }
    }
    std::filesystem::remove_all(dataDir);
    if (!complete) state.SkipWithError("the level ended before the window's last frame");
    state.counters["allocations_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocations"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetLabel("frames [first, last) of the first two levels with the bot");
}
BENCHMARK(BM_LevelFrameAllocations)
    ->Args({600, 800})
    ->Args({1000, 1600})
    ->Args({2200, 2800})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
