// Kills a headless run at random moments while it plays and saves levels, and
// checks after every kill that the record is whole: the one from before the
// run, or one the run saved, never a torn, empty or missing one.
// EPOCH_KILLS sets the number of kills (300 by default), EPOCH_KILL_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/base/SafeJson.h"
#include "tests/hardening/ChildRun.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

TEST(KillTest, RecordSurvivesBeingKilledAtAnyMoment) {
    const int kills = test::EnvInt("EPOCH_KILLS", 300);
    const auto seed =
        static_cast<unsigned>(test::EnvInt("EPOCH_KILL_SEED", static_cast<int>(std::random_device{}())));
    std::printf("kills: %d, seed: %u (EPOCH_KILL_SEED)\n", kills, seed);
    std::mt19937 random(seed);

    const fs::path root = fs::temp_directory_path() / ("epoch-kill-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    const fs::path script = root / "levels.json";
    std::ofstream(script) << test::LevelScript(400).dump();
    const fs::path record = root / "data" / "PlayerData.json";

    // How long a run takes to its first save, so that kills land from before it to long after.
    const auto began = std::chrono::steady_clock::now();
    {
        test::ChildRun first({EPOCH_RUNNER_PATH, "--headless", "--data-dir", (root / "data").string(),
                              "--script", script.string()});
        ASSERT_TRUE(first.Started());
        const int status = first.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an unkilled run must succeed";
    }
    const auto wholeRun =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    // Kills land from before the first save to well into the levels; a longer window
    // only adds more of the same level saves and time.
    const long long window =
        std::clamp<long long>(wholeRun.count(), 1000, test::EnvInt("EPOCH_KILL_WINDOW_US", 200000));
    std::printf("whole run: %lld us, kill window: %lld us\n", static_cast<long long>(wholeRun.count()),
                window);
    std::uniform_int_distribution<long long> when(0, window);

    int changed = 0;
    int unchanged = 0;
    int finished = 0;
    long long highestLevel = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const std::string before = test::ReadWhole(record);
        test::ChildRun run({EPOCH_RUNNER_PATH, "--headless", "--data-dir", (root / "data").string(),
                            "--script", script.string(), "--seed", std::to_string(kill)});
        ASSERT_TRUE(run.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        if (run.Ended()) {
            ++finished;
        } else {
            run.Kill();
            run.Wait();
        }

        const std::string after = test::ReadWhole(record);
        nlohmann::json parsed;
        std::string error;
        ASSERT_TRUE(SafeJson::Parse(after, parsed, error)) << "kill " << kill << ": " << error << "\n"
                                                           << after;
        ASSERT_TRUE(parsed.is_object()) << "kill " << kill;
        if (after == before) {
            ++unchanged;
        } else {
            // A record this run saved: whole, with every field, and no progress lost.
            ++changed;
            const nlohmann::json old = nlohmann::json::parse(before);
            ASSERT_EQ(parsed.size(), old.size()) << "kill " << kill << ": " << after;
            ASSERT_GE(parsed.at("level").get<long long>(), old.at("level").get<long long>())
                << "kill " << kill;
        }
        highestLevel = parsed.at("level").get<long long>();
        for (const auto& entry : fs::directory_iterator(root / "data"))
            ASSERT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos)
                << "kill " << kill << " left a record the next start found damaged";
    }
    std::printf("killed %d runs (%d ran to the end first): %d changed the record, %d left it; level %lld\n",
                kills - finished, finished, changed, unchanged, highestLevel);
    EXPECT_GE(kills - finished, kills * 9 / 10) << "most runs must be killed, not finish";
    EXPECT_GT(changed, 0) << "some kills must land after a save";
    fs::remove_all(root);
}

}  // namespace
}  // namespace epoch
