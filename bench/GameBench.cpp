// The whole game headless, as `epoch-runner --autoplay` plays it: boot (services,
// content, sounds, scenes), then a shipped level with the bot until its track ends.
// BM_ShippedLevelHeadless plays the levels in the record's order from a fresh record
// (the tutorial, then the next level at each iteration); BM_DensestLevelHeadless
// plays the shipped layout with the most objects at every iteration. Counters:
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
#include <functional>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "core/Constants.h"
#include "core/PlayerData.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/FileSaveStore.h"
#include "testing/AllocationCounter.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the game benchmarks need the shipped content folder"
#endif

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

std::size_t ObjectsIn(const SceneObject& object) {
    std::size_t count = 1;
    for (int i = 0; i < object.ChildCount(); ++i)
        if (const SceneObject* child = object.Child(i)) count += ObjectsIn(*child);
    return count;
}

// The shipped layout with the most objects, and the record that makes the game play it.
struct DensestLayout {
    std::string name;
    std::size_t objects = 0;
    PlayerData record;
};

DensestLayout FindDensestLayout() {
    Engine engine;
    ContentLibrary& content = ContentLibrary::Of(engine);
    RegisterCoreTemplates(content);
    RegisterGateTemplates(content);
    ContentReport report;
    content.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    std::vector<UpgradeVariable> definitions;
    for (const auto& upgrade : content.Upgrades()) definitions.push_back(*upgrade);
    DensestLayout densest;
    densest.record = PlayerData(definitions);
    if (SceneObject* tutorial = content.Tutorial().Get()) {
        densest.name = tutorial->Name();
        densest.objects = ObjectsIn(*tutorial);
    }
    // A record's level number n plays the play order's entry n - 1 of the authored
    // level order (or of the play order itself without one), wrapping round.
    const std::vector<std::int32_t>& order = content.Remotes()->level_index_array;
    const std::vector<ObjectHandle>& layouts = content.Levels();
    for (std::size_t index = 0; index < layouts.size(); ++index) {
        SceneObject* layout = layouts[index].Get();
        if (!layout || ObjectsIn(*layout) <= densest.objects) continue;
        std::int32_t number = static_cast<std::int32_t>(index) + 1;
        for (std::size_t k = 0; k < order.size(); ++k)
            if (order[k] == static_cast<std::int32_t>(index)) number = static_cast<std::int32_t>(k) + 1;
        densest.name = layout->Name();
        densest.objects = ObjectsIn(*layout);
        densest.record = PlayerData(definitions);
        densest.record.tutorialPlayed = true;
        densest.record.level = number;
    }
    return densest;
}

// Boots and plays whole levels; `beforeRun` prepares the data folder of each run.
void MeasureLevels(benchmark::State& state, const std::filesystem::path& dataDir,
                   const std::function<void()>& beforeRun) {
    std::filesystem::create_directories(dataDir);
    double whole = 0, wholeCpu = 0;
    double boot = 0, bootCpu = 0;
    // Summed over the runs: the levels played in a row differ in length.
    double gameSeconds = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            double bootGame = 0, cpu = 0, levelGame = 0;
            beforeRun();
            boot += TimedRun(LevelOptions(dataDir, 1), cpu, bootGame);
            bootCpu += cpu;
            beforeRun();
            // Ten minutes at most: the bot ends the run when the level is completed.
            whole += TimedRun(LevelOptions(dataDir, 60 * 60 * 10), cpu, levelGame);
            wholeCpu += cpu;
            gameSeconds += levelGame;
        }
    }
    std::filesystem::remove_all(dataDir);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["game_seconds"] = gameSeconds / runs;
    state.counters["real_time_factor"] = gameSeconds / whole;
    state.counters["frame_loop_factor"] = gameSeconds / (whole - boot);
    state.counters["boot_ms"] = 1000 * boot / runs;
    // The fixed step is 1/60 s: the mean cost of one frame of the levels, in microseconds.
    state.counters["frame_us"] = 1e6 * (whole - boot) / (gameSeconds * 60);
    state.counters["real_time_factor_cpu"] = gameSeconds / wholeCpu;
    state.counters["frame_loop_factor_cpu"] = gameSeconds / (wholeCpu - bootCpu);
}

void BM_ShippedLevelHeadless(benchmark::State& state) {
    MeasureLevels(state, std::filesystem::temp_directory_path() / ("epoch-bench-" + std::to_string(getpid())),
                  [] {});
    state.SetLabel("one iteration = a boot alone and a whole level");
}
BENCHMARK(BM_ShippedLevelHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DensestLevelHeadless(benchmark::State& state) {
    const DensestLayout densest = FindDensestLayout();
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("epoch-bench-densest-" + std::to_string(getpid()));
    Log log;
    MeasureLevels(state, dataDir,
                  [&] { FileSaveStore(dataDir, log).Save(Constants::PLAYER_DATA_KEY, densest.record); });
    state.counters["layout_objects"] = static_cast<double>(densest.objects);
    state.SetLabel("\"" + densest.name + "\": a boot alone and the whole level");
}
BENCHMARK(BM_DensestLevelHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
