// Whole frames of the renderer, drawn offscreen at the phone's 540 x 960 and
// waited for (glFinish), so the figure is what the device does, not what it queued:
//  - a stress frame: 500 meshes of four shapes and colours, 300 interface pictures
//    with 100 labels;
//  - the shipped first level as the game shows it at the start of a run, and the
//    same in the worlds of later ages;
//  - a play frame: the bot runs the densest level ("Level 11"), measured from 5 s
//    into the run (gates, stickmen, pages, shots in flight, the interface over it).
// Counters: frames per second, draw calls per frame, the process's processor time
// per frame (all threads, the software renderer's included) and heap allocations per
// frame (the counting allocator is linked in; 0 in steady state). With EPOCH_BENCH_FRAMES=N
// in the environment a frame bench draws exactly N frames after its warm-up and stops
// (reported as skipped), so that an instruction count of the whole process (callgrind,
// the drawing threads included) over N1 and N2 frames gives the cost of a frame as the
// difference over N2 - N1, steadier than any clock on a shared machine. Goals on the machine's
// software renderer (two cores): 150 fps or more for the start screen and a play
// frame, 60 for the stress frame, and a level's frame within 20 draw calls.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "content/ContentLibrary.h"
#include "content/scenes/GameScenes.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "content/templates/Looks.h"
#include "core/Constants.h"
#include "core/GameController.h"
#include "platform/camera/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/MemorySaveStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "player/AutoplayBot.h"
#include "progress/EnvManager.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void BuildStressScene(Engine& engine, int meshes, int elements) {
    World& world = engine.GetWorld();
    SceneObject* eye = world.CreateObject("Camera");
    eye->SetTag(Camera::MainCameraTag);
    eye->GetTransform().SetPosition({0, 9, -14});
    eye->GetTransform().SetRotation(Quat::LookRotation(Vec3{0, 0, 20} - Vec3{0, 9, -14}));
    eye->AddComponent<Camera>()->clearColor = LooksPalette::Sky;

    const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule};
    const Color colors[] = {LooksPalette::Edge, LooksPalette::Foliage, LooksPalette::Track,
                            LooksPalette::Rock, LooksPalette::Line};
    for (int i = 0; i < meshes; ++i) {
        auto material = std::make_shared<Material>();
        material->color = colors[i % 5];
        SceneObject* object = world.CreateObject("Mesh");
        object->GetTransform().SetLocal(
            {static_cast<float>(i % 20) * 1.2f - 12, 0.5f + static_cast<float>(i % 3) * 0.4f,
             static_cast<float>(i / 20) * 1.6f},
            Quat::Euler(0, static_cast<float>(i * 17 % 360), 0), {0.9f, 0.9f, 0.9f});
        object->AddComponent<MeshRenderer>(Mesh::Primitive(kinds[i % 4]), std::move(material));
    }

    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < elements; ++i) {
        SceneObject* element = world.CreateObject("Element", canvas);
        auto* rect = element->AddComponent<RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({90, 60});
        rect->SetAnchoredPosition(
            {static_cast<float>(i % 10) * 105 + 20, static_cast<float>(i / 10) * 62 + 20});
        element->AddComponent<Image>(i % 3 == 0 ? "ui/button_yellow" : "ui/panel")->SetColor({1, 1, 1, 0.8f});
        if (i % 3 == 0) {
            auto* text = element->AddComponent<Text>(std::to_string(i * 37));
            text->SetFontSize(34);
        }
    }
}

// User and system time of the whole process so far.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Opens the offscreen context and the renderer for one benchmark, or says why not.
struct OffscreenFrame {
    explicit OffscreenFrame(benchmark::State& state) {
        FrontendWindow::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.offscreen = true;
        if (!window.Open(options)) {
            state.SkipWithError(("no offscreen OpenGL ES 3: " + window.Problem()).c_str());
            return;
        }
        engine.Device().SetScreenSize(kWidth, kHeight);
    }
    bool Ready() const { return window.IsOpen(); }
    void Run(benchmark::State& state) {
        Renderer renderer(engine);
        auto frame = [&] {
            if (bot) bot->Frame(++botFrame);
            engine.Tick(1.0f / 60);
            renderer.RenderFrame(kWidth, kHeight);
            glFinish();
        };
        for (int i = 0; i < 10; ++i) frame();  // caches and buffers reach their size
        if (const char* fixed = std::getenv("EPOCH_BENCH_FRAMES")) {
            for (int i = 0, count = std::atoi(fixed); i < count; ++i) frame();
            state.SkipWithError("EPOCH_BENCH_FRAMES: a fixed count of frames was drawn");
            return;
        }
        const double cpuBefore = ProcessCpuSeconds();
        const std::size_t allocationsBefore = AllocationCounter::Count();
        for (auto _ : state) frame();
        const std::size_t allocations = AllocationCounter::Count() - allocationsBefore;
        // The processor time of every thread (the software renderer's too): steadier
        // than the wall clock on a loaded machine.
        state.counters["process_cpu_ms"] = 1000 * (ProcessCpuSeconds() - cpuBefore) /
                                           static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
        // Our own and the driver's C++ allocations (the driver's C ones go uncounted).
        state.counters["allocations_per_frame"] =
            static_cast<double>(allocations) /
            static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        state.counters["draw_calls"] = renderer.DrawCalls();
        state.counters["instances"] = renderer.LastFrame().instances;
        state.counters["quads"] = renderer.LastFrame().quads;
        state.counters["cameras"] = renderer.LastFrame().cameras;
        state.SetLabel(window.RendererName());
    }

    Engine engine;
    FrontendWindow window;
    // Plays the level between the frames when set.
    std::unique_ptr<AutoplayBot> bot;
    std::int64_t botFrame = 0;
};

void BM_StressFrame(benchmark::State& state) {
    OffscreenFrame offscreen(state);
    if (!offscreen.Ready()) return;
    const int meshes = static_cast<int>(state.range(0));
    const int elements = static_cast<int>(state.range(1));
    offscreen.engine.Scenes().RegisterScene(
        "Bench", [meshes, elements](Engine& engine) { BuildStressScene(engine, meshes, elements); });
    offscreen.engine.Scenes().LoadScene("Bench");
    offscreen.Run(state);
}
// The whole stress frame, then its meshes and its interface alone.
BENCHMARK(BM_StressFrame)
    ->Args({500, 300})
    ->Args({500, 0})
    ->Args({0, 300})
    ->ArgNames({"meshes", "elements"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The shipped Level Base at its start screen, the record's level loaded (the first
// when none is given) and the camera placed.
void LoadShippedLevel(Engine& engine, const char* record = nullptr) {
    if (record) {
        auto store = std::make_unique<MemorySaveStore>(engine.GetLog());
        store->PutBytes(Constants::PLAYER_DATA_KEY, record);
        engine.Services().Add<SaveStore>(std::move(store));
    }
    ContentLibrary& content = ContentLibrary::Of(engine);
    RegisterCoreTemplates(content);
    RegisterGateTemplates(content);
    ContentReport report;
    content.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    for (const ObjectHandle& layout : content.Levels())
        if (SceneObject* root = layout.Get()) AddTrackLooks(*root, LayoutLength(*root));
    if (SceneObject* tutorial = content.Tutorial().Get()) AddTrackLooks(*tutorial, LayoutLength(*tutorial));
    RegisterGameScenes(engine);
    engine.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    for (int i = 0; i < 30; ++i) {
        if (!engine.Scenes().HasPendingLoad()) EnsureMainCamera(engine);
        engine.Tick(1.0f / 60);
    }
    // The level scene has loaded by now; it has no camera of its own yet.
    EnsureMainCamera(engine);
}

void BM_ShippedLevelFrame(benchmark::State& state) {
    OffscreenFrame offscreen(state);
    if (!offscreen.Ready()) return;
    LoadShippedLevel(offscreen.engine);
    offscreen.Run(state);
}
BENCHMARK(BM_ShippedLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bot presses start and plays the densest shipped layout ("Level 11", the most
// objects built: gate rows, stickmen, pages to gather, portal gates; a record's
// level 12 plays it, the level order putting the tutorial first); the frames measured begin
// 5 s into the run (shots in flight, pages in the hand, hit effects) and keep
// playing (each repetition starts the level again).
void BM_PlayFrame(benchmark::State& state) {
    OffscreenFrame offscreen(state);
    if (!offscreen.Ready()) return;
    Engine& engine = offscreen.engine;
    LoadShippedLevel(engine, R"({"level": 12, "tutorialPlayed": true})");
    GameController* game = GameController::Instance(engine);
    if (!game || game->playerData.level != 12) {
        state.SkipWithError("the record's level 12 was not loaded");
        return;
    }
    offscreen.bot = std::make_unique<AutoplayBot>(engine);
    AutoplayBot& bot = *offscreen.bot;
    for (int i = 0; i < 60 * 60 && bot.CurrentStage() != AutoplayBot::Stage::Running; ++i) {
        bot.Frame(++offscreen.botFrame);
        engine.Tick(1.0f / 60);
    }
    if (bot.CurrentStage() != AutoplayBot::Stage::Running) {
        state.SkipWithError("the bot never started the run");
        return;
    }
    for (int i = 0; i < 5 * 60; ++i) {
        bot.Frame(++offscreen.botFrame);
        engine.Tick(1.0f / 60);
    }
    offscreen.Run(state);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the track dressed in a later age's world (config/worlds.json):
// 2 castles, 5 towns, 7 cities, their props beside the road as one merged mesh.
void BM_ShippedLevelFrameInAge(benchmark::State& state) {
    OffscreenFrame offscreen(state);
    if (!offscreen.Ready()) return;
    Engine& engine = offscreen.engine;
    LoadShippedLevel(engine);
    GameController* game = GameController::Instance(engine);
    AgeController* ages = game ? game->AgeController.Get() : nullptr;
    SceneObject* environments = engine.GetWorld().FindByName("EnvironmentsManager");
    EnvManager* manager = environments ? environments->GetComponent<EnvManager>() : nullptr;
    if (!ages || !manager) {
        state.SkipWithError("no age controller or environments in Level Base");
        return;
    }
    ages->CurrentAge = static_cast<std::int32_t>(state.range(0));
    manager->CreateCurrentEnv();
    offscreen.Run(state);
}
BENCHMARK(BM_ShippedLevelFrameInAge)
    ->Arg(2)
    ->Arg(5)
    ->Arg(7)
    ->ArgName("age")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
