// The shipped levels played by the bot as a player starts them (the record in the
// data folder sets the level), drawn offscreen by the real renderer at a sample of
// frames: every frame drawn keeps to the level frame's budget of draw calls. The
// levels chosen are those whose frames show the most at once: a portal gate with
// the next age's world in its view and the gun previews behind it, stickmen with
// their bodies, limbs and guns, the page stack in the left hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameApp.h"
#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "content/ContentLibrary.h"
#include "content/templates/Looks.h"
#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "player/AutoplayBot.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the test plays the shipped levels"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

constexpr int kDrawCallBudget = 20;
constexpr int kWidth = 270;
constexpr int kHeight = 480;
// Frames played (past a level's end: the level-end run and its rows), and how often one is drawn.
constexpr std::int64_t kFrames = 2700;
constexpr std::int64_t kSampleEvery = 15;

struct LevelCase {
    int level;
};

class LevelDrawCalls : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("epoch-draw-calls-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam().level));
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data / "PlayerData.json")
            << R"({"level": )" << GetParam().level << R"(, "tutorialPlayed": true})";
        FrontendWindow::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.offscreen = true;
        if (!window.Open(options)) GTEST_SKIP() << "no offscreen OpenGL ES 3 here: " << window.Problem();
        RunOptions run;
        run.headless = true;
        run.dataDir = data.string();
        run.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
        run.frames = 0;  // boots the game and asks for the first scene
        app = std::make_unique<GameApp>(run);
        app->GetEngine().GetLog().SetSink(&log);
        ASSERT_EQ(app->RunHeadless(), 0);
    }
    void TearDown() override {
        renderer.reset();
        app.reset();
        fs::remove_all(data);
    }

    fs::path data;
    CapturingLogSink log;  // outlives the engine
    FrontendWindow window;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<Renderer> renderer;
};

TEST_P(LevelDrawCalls, EverySampledFrameKeepsToTheBudget) {
    Engine& engine = app->GetEngine();
    engine.Device().SetScreenSize(kWidth, kHeight);
    // Seen as a window shows it: the ages' scenery is built, the layouts have their track.
    RenderWorld::Of(engine).SetUnseen(false);
    ContentLibrary& content = ContentLibrary::Of(engine);
    for (const ObjectHandle& layout : content.Levels())
        if (SceneObject* root = layout.Get()) AddTrackLooks(*root, LayoutLength(*root));
    renderer = std::make_unique<Renderer>(engine);
    ASSERT_TRUE(renderer->Ready());
    AutoplayBot bot(engine);

    std::string over;
    int most = 0;
    int mostCameras = 0;
    int levelSeen = 0;
    for (std::int64_t frame = 1; frame <= kFrames; ++frame) {
        bot.Frame(frame);
        if (!engine.Scenes().HasPendingLoad()) EnsureMainCamera(engine);
        engine.Tick(engine.GetTime().TargetFrameTime());
        if (frame % kSampleEvery != 0) continue;
        EnsureMainCamera(engine);
        renderer->RenderFrame(kWidth, kHeight);
        const int drawCalls = renderer->DrawCalls();
        most = std::max(most, drawCalls);
        mostCameras = std::max(mostCameras, renderer->LastFrame().cameras);
        if (GameController* game = GameController::Instance(engine)) levelSeen = game->playerData.level;
        if (drawCalls > kDrawCallBudget)
            over += "\n  level " + std::to_string(GetParam().level) + " frame " + std::to_string(frame) +
                    ": " + std::to_string(drawCalls) + " draw calls";
    }
    RecordProperty("most_draw_calls", most);
    EXPECT_EQ(levelSeen, GetParam().level) << "the record's level is played";
    EXPECT_TRUE(bot.Result().started) << "the bot started the run";
    EXPECT_GE(mostCameras, 2) << "a frame drew the portal's view of the next age";
    EXPECT_TRUE(over.empty()) << "frames above " << kDrawCallBudget << " draw calls (at most " << most
                              << "):" << over;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelDrawCalls,
                         ::testing::Values(LevelCase{7}, LevelCase{8}, LevelCase{11}, LevelCase{12}),
                         [](const ::testing::TestParamInfo<LevelCase>& param) {
                             return "Level" + std::to_string(param.param.level);
                         });

}  // namespace
}  // namespace epoch
