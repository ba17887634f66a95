#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/ThrowablePoolManager.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

struct TracedShot {
    long long frame;
    int level;
    float head;
    unsigned long long projectile;
};

// A whole headless run with the bot and --trace shots, from a clean data folder: the
// weapon fires from the first play frame to the end of the path, at the rhythm of the
// sling's clip until a gate changes it, and the pool serves every shot with no more projectiles than the
// flight time needs.
TEST(WeaponRunTest, TheSlingFiresAtItsClipsRhythmForTheWholeRunFromThePool) {
    const fs::path dataDir = fs::temp_directory_path() / ("epoch-weapon-run-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    RunOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
    options.autoplay = true;
    options.traces = {"shots"};
    CapturingLogSink log;
    GameApp app(options);
    app.GetEngine().GetLog().SetSink(&log);
    ASSERT_EQ(app.RunHeadless(), 0);
    EXPECT_EQ(log.CountErrors(), 0u);

    std::vector<TracedShot> shots;
    long long started = 0, ended = 0;
    for (const auto& entry : log.Entries()) {
        TracedShot s{};
        if (std::sscanf(entry.line.c_str(), "shot: frame %lld, weapon level %d, head %f, projectile %llu",
                        &s.frame, &s.level, &s.head, &s.projectile) == 4)
            shots.push_back(s);
        std::sscanf(entry.line.c_str(), "autoplay: run started at frame %lld", &started);
        std::sscanf(entry.line.c_str(), "autoplay: level completed at frame %lld", &ended);
    }
    ASSERT_GT(started, 0);
    ASSERT_GT(ended, started);
    ASSERT_GE(shots.size(), 10u);
    // The sling's shot (0.5 s, released at 0.7) at fire rate 1: 0.35 s to the release,
    // then the 0.25 s wait: one shot every 0.6 s, 36 frames.
    const double interval = (0.5 * 0.7 + 0.25) * 60;
    EXPECT_LE(shots.front().frame - started, static_cast<long long>(interval)) << "from the first play frame";
    EXPECT_GE(shots.back().frame, ended - static_cast<long long>(interval) - 1) << "to the level's end";
    // Until the first gate changes the fire rate, one shot every interval.
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NEAR(static_cast<double>(shots[1].frame - shots[0].frame), interval, 1.0);
    // A fresh rack holds 1 in every slot; the tutorial's pickups, raised by the shots
    // that hit them, replace slots with bigger bullets.
    bool bigger = false;
    EXPECT_FLOAT_EQ(shots.front().head, 1);
    // The weapon level starts at 0 and only rises (the tutorial's portal raises it).
    int lastLevel = 0;
    for (const TracedShot& s : shots) {
        EXPECT_GE(s.level, lastLevel);
        lastLevel = s.level;
        EXPECT_GE(s.head, 1) << s.head;
        EXPECT_FLOAT_EQ(s.head, std::round(s.head));
        bigger = bigger || s.head > 1;
        EXPECT_NE(s.projectile, 0u);
    }
    EXPECT_TRUE(bigger) << "the rack took a pickup";

    // Range 25 at 40 units a second: a flight of 0.625 s, so two projectiles serve it all.
    SceneObject* shooter = app.GetEngine().GetWorld().FindByName("Shooter");
    ASSERT_NE(shooter, nullptr);
    const auto* pool = shooter->GetComponent<ThrowablePoolManager>();
    EXPECT_LE(pool->ThrowablePool->CountAll(), 2u);
    // A flight (0.625 s) outlasts the shot interval (0.6 s) by a little: when the path
    // ends, the last two shots may both be out; every earlier one went back.
    EXPECT_LE(pool->ThrowablePool->CountTaken(), 2u)
        << "every projectile but the last ones' flights went back";
    fs::remove_all(dataDir);
}

}  // namespace
}  // namespace epoch
