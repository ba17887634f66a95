/*
 * Wires the engine to the browser and runs it one animation frame at a time. Boot() builds the
 * canvas, services, input and content in dependency order and loads the first scene even when a
 * part is missing. Frame() then sizes the canvas, settles the audio clock, ticks the engine and
 * draws. Every few frames Report() publishes a readable status line and a JSON snapshot to the
 * page. Page visibility feeds SetPaused(), which also resets the frame timer.
 */
#include "app/web/WebGame.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/web/BrowserDataFolder.h"
#include "app/web/LocalStorage.h"
#include "app/web/WebAudio.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebInput.h"
#include "app/web/WebLogSink.h"
#include "app/web/WebVibration.h"
#if EPOCH_WEB_HAS_RENDERER
#include "app/frontend/Renderer.h"
#else
namespace epoch {
// A build without the front-end's renderer: nothing to own, the page only clears.
class Renderer {};
}  // namespace epoch
#endif
#include "content/ContentLibrary.h"
#include "content/scenes/GameScenes.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "content/templates/Looks.h"
#include "core/Constants.h"
#include "core/GameController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/FileAnalyticsClient.h"
#include "platform/services/RemoteConfig.h"
#include "platform/store/FilePreferenceStore.h"
#include "platform/store/FileSaveStore.h"

// The blocks below are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, epoch_page_frames, (double frames), { document.body.dataset.frames = String(frames); });

// The status element is optional, while the state goes onto the body regardless. UTF8ToString
// copies the text, so the pointers need to last only for this call.
EM_JS(void, epoch_page_report, (const char* status, const char* state), {
    const line = document.getElementById("status");
    if (line) line.textContent = UTF8ToString(status);
    document.body.dataset.state = UTF8ToString(state);
});
// clang-format on

namespace epoch {

namespace {
// A frame after the page was away (another tab, a locked phone) counts as one short frame.
constexpr double kLongestFrameSeconds = 0.1;
// The status line and data-state change every few frames, not every frame.
constexpr long long kReportEveryFrames = 10;

// Gives a chosen number of decimals, where std::to_string would print six: 1234.6 with 0 decimals
// becomes "1235". Text beyond 31 characters is cut off.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
}  // namespace

// The log holds a bare pointer to the sink, so the sink is declared before the engine and outlives
// it.
WebGame::WebGame() : logSink(std::make_unique<WebLogSink>()), engine(std::make_unique<Engine>()) {
    engine->GetLog().SetSink(logSink.get());
}

WebGame::~WebGame() {
    // The browser callbacks and the GL objects go before the engine they serve.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    // The renderer goes while the canvas still holds its context, and the audio goes before the
    // engine because its destructor still calls the engine's audio system. The storage and data
    // folder behind the engine's stores are members, destroyed after this body.
    renderer.reset();
    input.reset();
    audio.reset();
    canvas.reset();
    engine.reset();
}

// The result is a verdict, not a stop sign: without WebGL, storage or complete content the
// remaining steps still run.
bool WebGame::Boot() {
    Engine& e = *engine;
    Log& log = e.GetLog();
    canvas = std::make_unique<WebCanvas>(kCanvas, log);
    webgl = canvas->CreateContext();
    if (webgl) MakeRenderer();

    InstallStores();
    // No analytics service is reached from the page yet: reports are written as on
    // a desktop, to a folder that is not kept (one visit's reports, in memory).
    auto analytics = std::make_unique<FileAnalyticsClient>(log, kAnalyticsDir);
    analytics->Initialise();
    e.Services().Add<AnalyticsClient>(std::move(analytics));
    e.Services().Add(std::make_unique<RemoteConfig>(log)).LoadFromDataDir(kDataDir);
    auto haptics = std::make_unique<WebVibration>();
    // Taken before ownership moves to the Haptics service; StateJson() asks it whether vibration
    // is available.
    vibration = haptics.get();
    e.Services().Add(std::make_unique<Haptics>(log, std::move(haptics)));
    audio = std::make_unique<WebAudio>(AudioSystem::Of(e), log);

    input = std::make_unique<WebInput>(e, kCanvas);
    // The audio object already exists at this point, so a gesture always finds something to start.
    input->OnGesture([this] { audio->Start(); });
    emscripten_set_visibilitychange_callback(
        this, EM_FALSE, [](int, const EmscriptenVisibilityChangeEvent* event, void* user) -> EM_BOOL {
            static_cast<WebGame*>(user)->SetPaused(event->hidden != 0);
            return EM_FALSE;
        });

    const bool contentOk = LoadContent();
    AddLooks();
    // The first scene lays out against the real screen.
    FollowCanvas();
    // Needs the stores from InstallStores(). The count goes up once per boot, so a reload shows
    // the next number if storage is kept.
    if (PreferenceStore* preferences = e.Services().Get<PreferenceStore>()) {
        visit = preferences->GetInt(kVisitCountKey) + 1;
        preferences->SetInt(kVisitCountKey, visit);
    }
    e.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    log.Info("epoch-runner web: booted (" + std::string(webgl ? "WebGL 2" : "no WebGL") + ", storage " +
             (storageKept ? "kept" : "for this visit only") + ")");
    return contentOk && webgl && storageKept;
}

void WebGame::InstallStores() {
    Engine& e = *engine;
    Log& log = e.GetLog();
    storage = std::make_unique<LocalStorage>();
    dataFolder = std::make_unique<BrowserDataFolder>(*storage, kDataDir, log);
    storageKept = storage->Available();
    std::unique_ptr<FileSystemOps> saveOps;
    std::unique_ptr<FileSystemOps> preferenceOps;
    if (storageKept) {
        // The files must be back in the folder before the stores below are built on it.
        const int restored = dataFolder->Restore();
        log.Info("Browser storage: " + std::to_string(restored) + " file" + (restored == 1 ? "" : "s") +
                 " restored into " + std::string(kDataDir));
        // Each store owns its own file operations. Without browser storage both pointers stay null
        // and the stores are built without the data folder's operations.
        saveOps = dataFolder->MakeFileOps();
        preferenceOps = dataFolder->MakeFileOps();
    } else {
        // The stores still work, in memory; only nothing outlives the page.
        log.Error("Browser storage is switched off for this page: progress is kept for this visit only");
    }
    e.Services().Add<SaveStore>(std::make_unique<FileSaveStore>(kDataDir, log, std::move(saveOps)));
    e.Services().Add<PreferenceStore>(
        std::make_unique<FilePreferenceStore>(kDataDir, log, std::move(preferenceOps)));
}

bool WebGame::LoadContent() {
    Engine& e = *engine;
    ContentLibrary& content = ContentLibrary::Of(e);
    // The templates are registered before the content that is loaded against them.
    RegisterCoreTemplates(content);
    RegisterGateTemplates(content);
    ContentReport report;
    const bool ok = content.Load(kContentDir, report, ContentLibrary::Building::OnDemand);
    // Problems are logged one by one and counted for the state report, and the scenes are
    // registered even if loading failed.
    for (const std::string& problem : report.Problems()) e.GetLog().Error("Content: " + problem);
    contentProblems = report.Problems().size();
    RegisterGameScenes(e);
    return ok;
}

void WebGame::AddLooks() {
    // As on the desktop: the shipped levels have no scenery of their own yet.
    // Each layout as it is built, when first played.
    ContentLibrary::Of(*engine).DressLayouts(
        [](SceneObject& layout) { AddTrackLooks(layout, LayoutLength(layout)); });
}

// Used at boot and again after a restored context. The new renderer remembers the restoration
// count it was built under, which Draw() compares with the canvas's.
void WebGame::MakeRenderer() {
#if EPOCH_WEB_HAS_RENDERER
    // Releases the old renderer before the new one is built, so the two never exist side by side.
    renderer.reset();
    renderer = std::make_unique<Renderer>(*engine);
    rendererRestorations = canvas->Restorations();
    if (!renderer->Ready())
        engine->GetLog().Error("Web canvas: the renderer's shaders do not build on WebGL 2");
#endif
}

void WebGame::Draw() {
#if EPOCH_WEB_HAS_RENDERER
    if (renderer && canvas->HasContext()) {
        // After a first loss and restore the canvas counts 1 against the renderer's 0, so the
        // renderer is rebuilt once and the counts agree again.
        if (canvas->Restorations() != rendererRestorations) MakeRenderer();
        if (renderer->Ready()) {
            renderer->RenderFrame(canvas->BufferWidth(), canvas->BufferHeight());
            return;
        }
    }
#endif
    // Reached without a renderer, with shaders that failed to build, or with a lost context; in
    // the last case Clear() does nothing either.
    canvas->Clear(ClearColor());
}

void WebGame::FollowCanvas() {
    // The first call normally gets through, because the buffer size starts at 0 and the wanted
    // size is at least 1.
    if (!canvas->FollowPage()) return;
    DeviceSettings& device = engine->Device();
    device.SetScreenSize(canvas->BufferWidth(), canvas->BufferHeight());
    // The mapper needs the new sizes before it converts the safe area below. On an 844-pixel-high
    // canvas at ratio 3, a bottom edge at 810 lies (844 - 810) * 3 = 102 pixels above the buffer's
    // bottom.
    input->SetCanvas(canvas->CssWidth(), canvas->CssHeight(), canvas->BufferWidth(), canvas->BufferHeight());
    double left = 0, top = 0, right = 0, bottom = 0;
    canvas->SafeAreaEdges(left, top, right, bottom);
    device.SetSafeArea(input->Mapper().ToScreenRect(left, top, right, bottom));
}

// Runs from the browser's visibility event, between frames, so audio and engine are paused even
// though no further frame may come while the page is hidden.
void WebGame::SetPaused(bool paused) {
    audio->SetPaused(paused);
    engine->RaiseAppPause(paused);
    // The first frame back must not count the time away.
    lastFrameMs = -1;
}

void WebGame::Frame(double nowMs) {
    // A boot that failed half-way (logged) left nothing to run.
    if (!canvas || !input || !audio) return;
    Engine& e = *engine;
    try {
        // Size and audio state are settled before the tick, so the scene sees the current screen
        // and the mixer clock has one driver.
        FollowCanvas();
        audio->Update();
        // A negative last time marks the first frame or a return from the background, which gets
        // the target frame time.
        double seconds = lastFrameMs < 0 ? e.GetTime().TargetFrameTime() : (nowMs - lastFrameMs) / 1000.0;
        // A 16 ms gap gives 0.016 s, a 5 s stall is cut to 0.1 s, and a clock that steps back
        // gives 0.
        seconds = std::clamp(seconds, 0.0, kLongestFrameSeconds);
        // Stored before the tick, so a frame that throws does not lengthen the next one.
        lastFrameMs = nowMs;
        // Scenes without a camera of their own get the one over the start.
        if (!e.Scenes().HasPendingLoad()) EnsureMainCamera(e);
        e.Tick(static_cast<float>(seconds));
        Draw();
    } catch (const std::exception& error) {
        e.GetLog().Error(std::string("epoch-runner web: a frame failed: ") + error.what());
    }
    // Failed frames count too, so the page's frame number shows that the loop is alive. Reports
    // come at frames 1, 10, 20 and so on.
    ++frames;
    epoch_page_frames(static_cast<double>(frames));
    if (frames == 1 || frames % kReportEveryFrames == 0) Report();
}

// The default colour covers three cases: no camera system, no main camera, or a camera that does
// not clear to a solid colour.
Color WebGame::ClearColor() const {
    if (CameraSystem* cameras = engine->Services().Get<CameraSystem>())
        if (Camera* camera = cameras->MainCamera(); camera && camera->clear == CameraClear::SolidColor)
            return camera->clearColor;
    return kDefaultClearColor;
}

// Parts that do not apply are left out. Before a scene and its game controller exist, a healthy
// page might read "loading · visit 2 · 1170×2532 · sound tap to start".
std::string WebGame::StatusLine() const {
    Engine& e = *engine;
    std::string line = e.Scenes().ActiveSceneName();
    if (line.empty()) line = "loading";
    if (GameController* game = GameController::Instance(e)) {
        line += " · level " + std::to_string(game->playerData.level);
        line += " · " + Fixed(game->playerData.totalCollectable, 0) + " coins";
    }
    line += " · visit " + std::to_string(visit);
    if (!storageKept) line += " · not saved";
    line += " · " + std::to_string(canvas->BufferWidth()) + "×" + std::to_string(canvas->BufferHeight());
    if (!webgl) line += " · no WebGL 2";
#if EPOCH_WEB_HAS_RENDERER
    // Covers both a missing renderer and one whose shaders failed.
    if (webgl && !(renderer && renderer->Ready())) line += " · not drawing";
#else
    line += " · clear colour only";
#endif
    line += " · sound " + std::string(WebAudio::StateName(audio->GetState()));
    if (logSink->ErrorCount() > 0)
        line += " · " + std::to_string(logSink->ErrorCount()) + " error" +
                (logSink->ErrorCount() == 1 ? "" : "s");
    return line;
}

// Takes the snapshot from live objects, so it needs a completed Boot(). The ordered JSON type
// keeps the keys in insertion order; level and coins are absent while there is no game controller.
std::string WebGame::StateJson() const {
    Engine& e = *engine;
    nlohmann::ordered_json state;
    state["scene"] = e.Scenes().ActiveSceneName();
    if (GameController* game = GameController::Instance(e)) {
        state["level"] = game->playerData.level;
        state["coins"] = game->playerData.totalCollectable;
    }
    state["visit"] = visit;
    state["frames"] = frames;
    state["gameTime"] = e.GetTime().GameTime();
    state["screen"] = {e.Device().ScreenWidth(), e.Device().ScreenHeight()};
    const PixelRect& safe = e.Device().SafeArea();
    state["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
    const Input& pointer = Input::Of(e);
    state["pointer"] = {{"held", pointer.GetPointer()},
                        {"x", pointer.PointerPosition().x},
                        {"y", pointer.PointerPosition().y},
                        {"presses", input->Presses()}};
    state["audio"] = WebAudio::StateName(audio->GetState());
    state["audioFrames"] = audio->FramesPlayed();
    state["mixerSeconds"] = AudioSystem::Of(e).Mixer().ClockSeconds();
    state["vibration"] = vibration && vibration->Available();
    // Tells whether boot obtained a context and does not change on a loss; contextLost below
    // covers that.
    state["webgl"] = webgl ? 2 : 0;
    state["contextRestorations"] = canvas->Restorations();
    state["contextLost"] = canvas->ContextLost();
#if EPOCH_WEB_HAS_RENDERER
    state["renderer"] = {{"ready", renderer && renderer->Ready()},
                         {"drawCalls", renderer ? renderer->DrawCalls() : 0}};
#else
    state["renderer"] = {{"ready", false}, {"drawCalls", 0}};
#endif
    const Color clear = ClearColor();
    state["clear"] = {clear.r, clear.g, clear.b};
    state["storage"] = storageKept ? "kept" : "off";
    state["kept"] = storageKept ? dataFolder->KeptFiles() : std::vector<std::string>{};
    state["contentProblems"] = contentProblems;
    state["errors"] = logSink->ErrorCount();
    state["lastError"] = logSink->LastError();
    // An indent of -1 puts everything on one line. Invalid UTF-8, which a logged error could
    // contain, becomes a replacement character instead of making dump() throw.
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WebGame::Report() {
    std::string status = StatusLine();
    std::string state = StateJson();
    if (status == lastStatus && state == lastState) return;
    epoch_page_report(status.c_str(), state.c_str());
    // Moved only after the page has copied both texts, since the call above reads their storage.
    lastStatus = std::move(status);
    lastState = std::move(state);
}

}  // namespace epoch
