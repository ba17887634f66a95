// Interface costs: a frame of pointer input, layout refresh and routing over a
// screen full of buttons (with its heap allocations, the goal being zero once
// warm), measuring a counter label with the interface font, and the interface
// pass of the shipped interface in a steady frame (BM_ShippedInterfacePass: the
// interface system's input-phase step, the layout refresh and the routing of a
// frame without a press or release, on the start screen (0) and in play with the
// bot (1); with /1 as the second argument the hovered object is asked for too,
// as the renderer's button tints do once a frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// Panels of 4 × 5 buttons, each button with a label, under one screen canvas.
void BuildButtonScreen(Engine& engine, int panels) {
    World& world = engine.GetWorld();
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
        SceneObject* panel = world.CreateObject("Panel", root);
        auto* panelRect = panel->AddComponent<RectTransform>();
        panelRect->SetAnchors({0, 0}, {1, 1});
        panelRect->SetSizeDelta({-40, -40});
        for (int i = 0; i < 20; ++i) {
            SceneObject* button = world.CreateObject("Button", panel);
            auto* rect = button->AddComponent<RectTransform>();
            rect->SetAnchors({0, 0}, {0, 0});
            rect->SetPivot({0, 0});
            rect->SetSizeDelta({200, 150});
            rect->SetAnchoredPosition({static_cast<float>(i % 4) * 250, static_cast<float>(i / 4) * 350});
            button->AddComponent<Image>("button");
            button->AddComponent<Button>()->AddClick([] {});
            SceneObject* label = world.CreateObject("Label", button);
            label->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
            label->AddComponent<Text>("Play");
        }
    }
}

void BM_UiFrameWithButtons(benchmark::State& state) {
    Engine engine;
    engine.Scenes().RegisterScene("Bench", [](Engine&) {});
    engine.Scenes().LoadScene("Bench");
    const int panels = static_cast<int>(state.range(0));
    BuildButtonScreen(engine, panels);
    auto& bot = Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());

    // A finger that drags across the buttons and taps every tenth frame.
    int frame = 0;
    auto drive = [&] {
        const float x = static_cast<float>((frame * 37) % 1080);
        const float y = static_cast<float>((frame * 53) % 1920);
        if (frame % 10 == 0)
            bot.Press(x, y);
        else if (frame % 10 == 5)
            bot.Release();
        else
            bot.MoveTo(x, y);
        ++frame;
        engine.Tick(1.0f / 60.0f);
    };
    for (int i = 0; i < 60; ++i) drive();  // every list reaches its size

    const std::size_t before = AllocationCounter::Count();
    std::int64_t frames = 0;
    for (auto _ : state) {
        drive();
        ++frames;
    }
    const std::size_t allocations = AllocationCounter::Count() - before;
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0);
    state.SetLabel(std::to_string(panels * 20) + " buttons with labels");
}
BENCHMARK(BM_UiFrameWithButtons)->Arg(1)->Arg(10);

void BM_MeasureCounterLabel(benchmark::State& state) {
    Log log;
    FontMetrics font(log);
    const std::string text = "12,345 H\xC4\xB0T";
    const std::size_t before = AllocationCounter::Count();
    for (auto _ : state) benchmark::DoNotOptimize(font.Measure(text, 48));
    state.counters["allocations"] = static_cast<double>(AllocationCounter::Count() - before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureCounterLabel);

void BM_ShippedInterfacePass(benchmark::State& state) {
    const bool inPlay = state.range(0) != 0;
    const bool askHovered = state.range(1) != 0;
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("epoch-bench-ui-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    RunOptions options;
    options.headless = true;
    options.headlessExplicit = true;
    options.autoplay = inPlay;
    options.dataDir = dataDir.string();
    // The start screen settled, or ten seconds into the first level with the bot steering.
    options.frames = inPlay ? 600 : 60;
    // The run's own lines go to /dev/null, so the table stays readable.
    std::fflush(stdout);
    const int savedStdout = dup(1);
    if (std::FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    GameApp app(options);
    app.RunHeadless();
    std::fflush(stdout);
    if (savedStdout >= 0) {
        dup2(savedStdout, 1);
        close(savedStdout);
    }
    Engine& engine = app.GetEngine();
    UiSystem& ui = UiSystem::Of(engine);

    const std::size_t before = AllocationCounter::Count();
    for (auto _ : state) {
        // The frame's pointer state is already worked out, so this is the
        // interface's own work: the layout refresh and the routing.
        ui.Step(FrameSystem::Phase::Input);
        if (askHovered) benchmark::DoNotOptimize(ui.HoveredObject());
    }
    state.counters["allocations"] = static_cast<double>(AllocationCounter::Count() - before);
    state.SetLabel(inPlay ? "in play" : "start screen");
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_ShippedInterfacePass)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
