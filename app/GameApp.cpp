#include "app/GameApp.h"

#include "app/SessionDriver.h"

#include <cstdio>

#include "content/ContentLibrary.h"
#include "content/scenes/GameScenes.h"
#include "content/templates/CoreTemplates.h"
#include "core/Constants.h"
#include "platform/audio/AudioSystem.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/scene/Engine.h"
#include "platform/services/FileAnalyticsClient.h"
#include "platform/services/NullAnalyticsClient.h"
#include "platform/services/RemoteConfig.h"
#include "platform/store/FilePreferenceStore.h"
#include "platform/store/FileSaveStore.h"

#ifndef EPOCH_DEFAULT_CONTENT_DIR
#define EPOCH_DEFAULT_CONTENT_DIR "content"
#endif

namespace epoch {

namespace {
constexpr std::int64_t kDefaultHeadlessFrames = 600;
// Ten minutes of play: the longest a self-ending session may run without --frames.
constexpr std::int64_t kDriverFrameLimit = 60 * 60 * 10;
}

GameApp::GameApp(RunOptions runOptions) : options(std::move(runOptions)), engine(std::make_unique<Engine>(options.seed)) {
    if (options.contentDir.empty()) options.contentDir = EPOCH_DEFAULT_CONTENT_DIR;
}

GameApp::~GameApp() = default;

bool GameApp::Boot() {
    Engine& e = *engine;
    Log& log = e.GetLog();
    const std::filesystem::path data(options.dataDir);
    e.Services().Add<SaveStore>(std::make_unique<FileSaveStore>(data, log));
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
    e.Services().Add(std::make_unique<Haptics>(log, std::make_unique<RecordingHapticsBackend>(log)));
    AudioSystem::Of(e);

    ContentLibrary& content = ContentLibrary::Of(e);
    RegisterCoreTemplates(content);
    ContentReport report;
    bool ok = content.Load(options.contentDir, report);
    for (const std::string& problem : report.Problems()) log.Error("Content: " + problem);
    RegisterGameScenes(e);
    return ok;
}

int GameApp::RunHeadless() {
    Boot();
    Engine& e = *engine;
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
    std::printf("epoch-runner: ran %lld frames headless (scene \"%s\", %.2f s of game time)\n",
                static_cast<long long>(ran), e.Scenes().ActiveSceneName().c_str(), e.GetTime().GameTime());
    return ok ? 0 : 1;
}

int GameApp::Validate() {
    ContentLibrary& content = ContentLibrary::Of(*engine);
    RegisterCoreTemplates(content);
    ContentReport report;
    content.Load(options.contentDir, report);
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
