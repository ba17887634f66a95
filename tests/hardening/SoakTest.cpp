// Plays a thousand levels headless in one run while sampling the run's resident
// memory: at the end it must be within 5% of its value once every layout has been
// played (a layout and its templates are built when first played: after two rounds
// of the twelve shipped levels), and the run must log no error. EPOCH_SOAK_LEVELS
// sets the number of levels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/base/SafeJson.h"
#include "tests/hardening/ChildRun.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

// Resident memory of a process in KiB, 0 when it is gone.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The level in the record, 0 while there is none to read.
long StoredLevel(const fs::path& record) {
    nlohmann::json parsed;
    std::string error;
    if (!SafeJson::Parse(test::ReadWhole(record), parsed, error) || !parsed.is_object()) return 0;
    const auto level = parsed.find("level");
    return level != parsed.end() && level->is_number_integer() ? level->get<long>() : 0;
}

TEST(SoakTest, AThousandLevelsKeepMemoryFlatAndLogNoError) {
    const int levels = test::EnvInt("EPOCH_SOAK_LEVELS", 1000);
    const fs::path root = fs::temp_directory_path() / ("epoch-soak-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    const fs::path script = root / "levels.json";
    // Each level runs for a second of play (the track, its gates and the shooting) before it completes.
    nlohmann::json actions = test::LevelScript(levels, test::EnvInt("EPOCH_SOAK_PLAY_MS", 1000) / 1000.0);
    // After the last level the run idles for a while, so the end is sampled too.
    const double last = actions.back()["at"].get<double>();
    actions.back() = {{"at", last + 20.0}, {"action", "end"}};
    std::ofstream(script) << actions.dump();
    const fs::path record = root / "data" / "PlayerData.json";
    const fs::path errors = root / "errors.txt";

    // A long session needs its frames named: without them a script stops after ten minutes of play.
    const std::string frames = std::to_string(static_cast<long long>((last + 30.0) * 60));
    test::ChildRun run({EPOCH_RUNNER_PATH, "--headless", "--data-dir", (root / "data").string(), "--script",
                        script.string(), "--frames", frames},
                       "/dev/null", errors.string());
    ASSERT_TRUE(run.Started());
    // Two rounds of the shipped play order: the first builds every layout, the second plays them built.
    constexpr long kWarmLevels = 24;
    long afterWarm = 0;
    long atEnd = 0;
    long peak = 0;
    long reached = 0;
    int samples = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!run.Ended() && std::chrono::steady_clock::now() < deadline) {
        const long level = StoredLevel(record);
        const long resident = ResidentKiB(run.Pid());
        if (resident > 0 && level > 0) {
            ++samples;
            reached = std::max(reached, level);
            // Level N+1 is stored once N levels are complete.
            if (afterWarm == 0 && level >= kWarmLevels + 1) afterWarm = resident;
            // The end: the first sample once the last level is complete (the idle after it only frees).
            if (level > levels && atEnd == 0) atEnd = resident;
            peak = std::max(peak, resident);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(run.Ended()) << "the run did not end in time";
    EXPECT_TRUE(WIFEXITED(run.LastStatus()) && WEXITSTATUS(run.LastStatus()) == 0);
    std::printf(
        "levels completed: %ld, samples: %d, resident after %ld levels: %ld KiB, at the end: %ld KiB, "
        "peak: %ld KiB\n",
        reached - 1, samples, kWarmLevels, afterWarm, atEnd, peak);
    EXPECT_GE(reached - 1, levels);
    ASSERT_GT(afterWarm, 0);
    ASSERT_GT(atEnd, 0) << "the end of the run was not sampled";
    EXPECT_LE(atEnd, afterWarm + afterWarm / 20) << "memory grew more than 5% over the run";
    EXPECT_GE(atEnd, afterWarm - afterWarm / 20);
    EXPECT_EQ(test::ReadWhole(errors), "") << "the run logged errors";
    fs::remove_all(root);
}

}  // namespace
}  // namespace epoch
