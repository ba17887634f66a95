#include "app/GameApp.h"

#include "content/LevelEndBuilder.h"

#include "app/SessionDriver.h"

#include <cstdio>

#include "content/ContentLibrary.h"
#include "content/scenes/AudioSetup.h"
#include "content/scenes/GameScenes.h"
#include "content/scenes/InterfaceSetup.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "core/Constants.h"
#include "feedback/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundCache.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/services/FileAnalyticsClient.h"
#include "platform/services/NullAnalyticsClient.h"
#include "platform/services/RemoteConfig.h"
#include "platform/store/FilePreferenceStore.h"
#include "platform/store/FileSaveStore.h"
#include "ui/PausePanel.h"

#ifdef EPOCH_HAS_FRONTEND
#include "app/frontend/FrontendSession.h"
#include "app/frontend/GamepadHapticsBackend.h"
#include "content/templates/Looks.h"
#include "platform/scene/SceneObject.h"
#endif

#ifndef EPOCH_DEFAULT_CONTENT_DIR
#define EPOCH_DEFAULT_CONTENT_DIR "content"
#endif

namespace epoch {

namespace {
constexpr std::int64_t kDefaultHeadlessFrames = 600;
// The screenshot's exit code when this machine cannot render at all (tests skip on it).
constexpr int kCannotRender = 3;
// Ten minutes of play: the longest a self-ending session may run without --frames.
constexpr std::int64_t kDriverFrameLimit = 60 * 60 * 10;
// The run's saves on disk before it reports: the store writes them behind the game.
void FlushSaves(Engine& engine) {
    if (auto* store = dynamic_cast<FileSaveStore*>(engine.Services().Get<SaveStore>())) store->Flush();
}
}  // namespace

GameApp::GameApp(RunOptions runOptions)
    : options(std::move(runOptions)), engine(std::make_unique<Engine>(options.seed)) {
    if (options.contentDir.empty()) options.contentDir = EPOCH_DEFAULT_CONTENT_DIR;
}

GameApp::~GameApp() = default;

bool GameApp::Boot(std::unique_ptr<HapticsBackend> haptics) {
    Engine& e = *engine;
    Log& log = e.GetLog();
    const std::filesystem::path data(options.dataDir);
    // Saves are written behind the game, so that a frame never waits for the disk's
    // syncs; the store waits for them before it reads and when the run ends.
    e.Services().Add<SaveStore>(
        std::make_unique<FileSaveStore>(data, log, nullptr, FileSaveStore::Writes::Behind));
    e.Services().Add<PreferenceStore>(std::make_unique<FilePreferenceStore>(data, log));
    if (options.analyticsOff) {
        e.Services().Add<AnalyticsClient>(std::make_unique<NullAnalyticsClient>());
    } else {
        auto client = std::make_unique<FileAnalyticsClient>(log, data);
        client->Initialise();
        e.Services().Add<AnalyticsClient>(std::move(client));
    }
    auto& remote = e.Services().Add(std::make_unique<RemoteConfig>(log));
    if (options.remoteConfigFile.empty())
        remote.LoadFromDataDir(data);
    else
        remote.LoadFromFile(options.remoteConfigFile);
    // Headless: pulses are recorded, not felt.
    if (!haptics) haptics = std::make_unique<RecordingHapticsBackend>(log);
    e.Services().Add(std::make_unique<Haptics>(log, std::move(haptics)));
    AudioSystem::Of(e);
    // Synthesised sounds are kept here so that only the first heard start makes them.
    e.Services().Add(std::make_unique<SoundCache>(data / "sound-cache", log));

    ContentLibrary& content = ContentLibrary::Of(e);
    RegisterCoreTemplates(content);
    RegisterGateTemplates(content);
    ContentReport report;
    // A run builds only the templates and layouts it plays (validate builds them all).
    bool ok = content.Load(options.contentDir, report, ContentLibrary::Building::OnDemand);
    for (const std::string& problem : report.Problems()) log.Error("Content: " + problem);
    RegisterGameScenes(e);
    return ok;
}

int GameApp::RunHeadless() {
    Boot();
    Engine& e = *engine;
    // Without --audio-out nobody hears a headless run: the sounds need no synthesis.
    AudioSystem::Of(e).SetUnheard(options.audioOutFile.empty());
    // Nor does anyone see it: the ages' merged scenery meshes are never built.
    RenderWorld::Of(e).SetUnseen(true);
    std::vector<std::unique_ptr<SessionDriver>> drivers = MakeSessionDrivers(options);
    bool driverEnds = false;
    for (auto& driver : drivers) {
        driver->Begin(e);
        driverEnds = driverEnds || driver->EndsSession();
    }
    e.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    // A driver that ends the session itself may run past the default length.
    const std::int64_t frames =
        options.frames ? *options.frames : (driverEnds ? kDriverFrameLimit : kDefaultHeadlessFrames);
    std::int64_t ran = 0;
    bool going = true;
    while (going && ran < frames) {
        for (auto& driver : drivers) going = driver->Frame(e, ran + 1) && going;
        if (!going) break;
        e.Tick(e.GetTime().TargetFrameTime());
        ++ran;
    }
    bool ok = true;
    for (auto& driver : drivers) ok = driver->End(e) && ok;
    FlushSaves(e);
    std::printf("epoch-runner: ran %lld frames headless (scene \"%s\", %.2f s of game time)\n",
                static_cast<long long>(ran), e.Scenes().ActiveSceneName().c_str(), e.GetTime().GameTime());
    return ok ? 0 : 1;
}

int GameApp::RunWindowed() {
#ifdef EPOCH_HAS_FRONTEND
    return RunFrontend(false);
#else
    std::puts("No window front-end in this build; running headless.");
    return RunHeadless();
#endif
}

int GameApp::RunScreenshot() {
#ifdef EPOCH_HAS_FRONTEND
    return RunFrontend(true);
#else
    std::fprintf(stderr, "epoch-runner: this build has no window front-end, so no screenshot\n");
    return kCannotRender;
#endif
}

int GameApp::RunFrontend(bool offscreen) {
#ifdef EPOCH_HAS_FRONTEND
    Engine& e = *engine;
    Log& log = e.GetLog();
    FrontendSession::Options session;
    session.window.width = options.windowWidth;
    session.window.height = options.windowHeight;
    session.window.offscreen = offscreen;
    session.frames = offscreen ? std::optional<std::int64_t>(options.frames.value_or(kDefaultHeadlessFrames))
                               : options.frames;
    session.screenshotFolder = options.dataDir;
    session.screenshotPath = options.screenshotFile;
    FrontendSession frontend(e, session);
    if (!frontend.Open()) {
        if (offscreen) {
            log.Error("Screenshot: no offscreen OpenGL ES 3 here: " + frontend.Problem() +
                      "; nothing written");
            return kCannotRender;
        }
        log.Info("Window: " + frontend.Problem() + "; running headless");
        return RunHeadless();
    }
    // A controller's rumble on the desktop; screenshots keep to the record.
    if (offscreen)
        Boot();
    else
        Boot(std::make_unique<GamepadHapticsBackend>(log, std::make_unique<RecordingHapticsBackend>(log)));
    // With no sound device (always so offscreen) and no --audio-out, nobody hears the run.
    AudioSystem::Of(e).SetUnheard(options.audioOutFile.empty());
    // The shipped levels have no scenery of their own yet: give each layout a track,
    // as it is built (the layouts are built when first played).
    ContentLibrary::Of(e).DressLayouts(
        [](SceneObject& layout) { AddTrackLooks(layout, LayoutLength(layout)); });

    std::vector<std::unique_ptr<SessionDriver>> drivers = MakeSessionDrivers(options);
    for (auto& driver : drivers) driver->Begin(e);
    e.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    // Scenes without a camera of their own get one behind the runner: before each
    // tick, so the cameras follow it in the frame, and before each draw, for a scene
    // that was loaded at the end of the tick.
    frontend.SetBeforeFrame([&](std::int64_t frame) {
        bool going = true;
        for (auto& driver : drivers) going = driver->Frame(e, frame) && going;
        if (!e.Scenes().HasPendingLoad()) EnsureMainCamera(e);
        return going;
    });
    frontend.SetBeforeDraw([&e] { EnsureMainCamera(e); });
    frontend.SetOnEscape([&e] { PausePanel::TogglePause(e); });
    const int code = frontend.Run();
    bool ok = true;
    for (auto& driver : drivers) ok = driver->End(e) && ok;
    FlushSaves(e);
    return code != 0 ? code : (ok ? 0 : 1);
#else
    (void)offscreen;
    return RunHeadless();
#endif
}

int GameApp::BuildLevelEnd() {
    ContentReport report;
    const int written = LevelEndBuilder::Run(options.contentDir, true, report);
    for (const std::string& problem : report.Problems()) std::printf("%s\n", problem.c_str());
    std::printf("epoch-runner build-level-end: %d level file%s written\n", written, written == 1 ? "" : "s");
    return report.Ok() ? 0 : 1;
}

int GameApp::Validate() {
    ContentLibrary& content = ContentLibrary::Of(*engine);
    RegisterCoreTemplates(content);
    RegisterGateTemplates(content);
    ContentReport report;
    content.Load(options.contentDir, report);
    ValidateInterface(*engine, options.contentDir, report);
    CheckGateGroups(content, options.contentDir, report);
    LevelEndBuilder::Run(options.contentDir, false, report);
    // The sound records and their synth patches, read into a manager that never runs.
    AudioManager sounds;
    LoadSounds(*engine, options.contentDir, sounds, report);
    for (const std::string& problem : report.Problems()) std::printf("%s\n", problem.c_str());
    if (!report.Ok()) {
        std::printf("epoch-runner validate: %zu problem%s in %s\n", report.Problems().size(),
                    report.Problems().size() == 1 ? "" : "s", options.contentDir.c_str());
        return 1;
    }
    std::printf("epoch-runner validate: content in %s is valid (%zu levels, %zu upgrades)\n",
                options.contentDir.c_str(), content.Levels().size(), content.Upgrades().size());
    return 0;
}

}  // namespace epoch
