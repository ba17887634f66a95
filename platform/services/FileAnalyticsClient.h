#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "platform/services/AnalyticsClient.h"

namespace epoch {

// Analytics for desktop and headless runs: every report becomes one JSON object
// on its own line of analytics.jsonl in the data directory, with the fields
// "event", "level", "params", "time" (UTC, ISO-8601 with milliseconds) and
// "session". The file is opened for appending, so runs and clients add to one
// history, and each line is flushed as it is written so that a crash loses
// nothing already reported. Disk trouble is logged once per kind of failure
// and never stops the game. So that the history cannot fill a device, a line
// that would take the file past kRotateBytes first moves the file to
// "analytics.jsonl.1" (replacing the one before): at most one old file is kept.
class FileAnalyticsClient final : public AnalyticsClient {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOldFileName = "analytics.jsonl.1";
    static constexpr std::uintmax_t kRotateBytes = std::uintmax_t{1} << 20;

    // clock stamps each line (the system clock when empty). sessionSeed fixes the
    // session id; without one the id is drawn from the device's entropy and the clock.
    FileAnalyticsClient(Log& log, std::filesystem::path dataDir, Clock clock = {},
                        std::optional<std::uint64_t> sessionSeed = std::nullopt);

    // Creates the data directory when missing and opens the file. The client is
    // ready afterwards even if that failed: the failure is logged and opening is
    // tried again at the next report.
    bool Initialise() override;
    bool IsReady() const override { return ready; }

    const std::string& SessionId() const { return sessionId; }
    const std::filesystem::path& FilePath() const { return filePath; }
    // Tests rotate at a smaller size.
    void SetRotateBytes(std::uintmax_t bytes) { rotateBytes = bytes; }

    // 2024-03-05T07:08:09.010Z: UTC, milliseconds rounded down (also before 1970).
    static std::string FormatUtc(std::chrono::system_clock::time_point time);

protected:
    void Send(std::string_view eventName, int level, const AnalyticsParams& params) override;

private:
    enum class Failure { CreateDirectory, Open, Write, Rotate };

    bool EnsureOpen();
    void RotateBefore(std::size_t lineBytes);
    void ReportOnce(Failure kind, const std::string& line);

    Log& log;
    std::filesystem::path dataDir;
    std::filesystem::path filePath;
    Clock clock;
    std::string sessionId;
    std::uintmax_t rotateBytes = kRotateBytes;
    std::ofstream out;
    bool ready = false;
    std::array<bool, 4> reported{};
};

}  // namespace epoch
