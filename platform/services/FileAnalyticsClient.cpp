/*
 * Turns each report into one line of JSON and appends it to a file that stays open between
 * reports. Send opens the stream if needed, builds the line, lets RotateBefore move a full file
 * aside, opens again if that closed the stream, then writes and flushes. Rotation and a failed
 * write both close the stream, and the next EnsureOpen starts it afresh. Failures go through
 * ReportOnce, which logs the first of each kind for the life of the client.
 */
#include "platform/services/FileAnalyticsClient.h"

#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace epoch {

namespace {

// One 64-bit draw prints as 16 hexadecimal digits, which with the terminator fill the 17 bytes
// exactly. The same seed gives the same id.
std::string MakeSessionId(std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// Two draws are joined because one is shifted into the upper 32 bits. Mixing in the clock still
// varies the seed where random_device is deterministic.
std::uint64_t EntropySeed(std::chrono::system_clock::time_point now) {
    std::random_device device;
    std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return seed ^ static_cast<std::uint64_t>(now.time_since_epoch().count());
}

}  // namespace

// filePath is built from the member dataDir, since the parameter has been moved from by then; this
// relies on dataDir being declared first.
FileAnalyticsClient::FileAnalyticsClient(Log& logRef, std::filesystem::path dir, Clock clockFn,
                                         std::optional<std::uint64_t> sessionSeed)
    : log(logRef),
      dataDir(std::move(dir)),
      filePath(dataDir / kFileName),
      clock(clockFn ? std::move(clockFn) : Clock([] { return std::chrono::system_clock::now(); })) {
    sessionId = MakeSessionId(sessionSeed ? *sessionSeed : EntropySeed(clock()));
}

bool FileAnalyticsClient::Initialise() {
    ready = true;
    EnsureOpen();
    return ready;
}

std::string FileAnalyticsClient::FormatUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past where a cast would round towards zero: half a millisecond
    // before 1970 becomes -1 ms and prints as 1969-12-31T23:59:59.999Z. The time of day is
    // therefore never negative.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss clockTime{millis - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clockTime.hours().count()), static_cast<int>(clockTime.minutes().count()),
                  static_cast<int>(clockTime.seconds().count()),
                  static_cast<int>(clockTime.subseconds().count()));
    return text;
}

void FileAnalyticsClient::Send(std::string_view eventName, int level, const AnalyticsParams& params) {
    if (!EnsureOpen()) return;

    // Ordered so that the fields read in the same order on every line.
    nlohmann::ordered_json paramObject = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) paramObject[key] = value;
    nlohmann::ordered_json line = {{"event", eventName},
                                   {"level", level},
                                   {"params", std::move(paramObject)},
                                   {"time", FormatUtc(clock())},
                                   {"session", sessionId}};
    // Texts come from the game and content; bytes that are not UTF-8 are
    // replaced rather than allowed to abort the report.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';

    // Needs the finished line, newline included, to know whether it still fits.
    RotateBefore(text.size());
    if (!EnsureOpen()) return;
    // One write per line keeps lines whole when two clients append to one file.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
        ReportOnce(Failure::Write, "Analytics: cannot write to " + filePath.string() + "; reports are lost");
        // Reopen at the next report, in case the trouble was passing.
        out.close();
        out.clear();
    }
}

void FileAnalyticsClient::RotateBefore(std::size_t lineBytes) {
    // The size on disk, not a count of our own writes: other clients append to the same file.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(filePath, error);
    // An empty file is not rotated, so a line longer than the limit is still written. At the
    // default 1048576 bytes, a file of 1048500 takes a 76-byte line as it is, while a 77-byte line
    // rotates first.
    if (error || size == 0 || size + lineBytes <= rotateBytes) return;
    out.close();
    out.clear();
    // The stream is closed before this because some platforms refuse to rename an open file. If
    // the rename fails, Send reopens the same file and appends to it.
    std::filesystem::rename(filePath, filePath.parent_path() / kOldFileName, error);
    if (error)
        ReportOnce(Failure::Rotate, "Analytics: cannot move " + filePath.string() + " aside (" +
                                        error.message() + "); the file keeps growing");
}

bool FileAnalyticsClient::EnsureOpen() {
    if (out.is_open()) return true;
    // With an empty dataDir the file path is relative to the working directory, so there is
    // nothing to create.
    if (!dataDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(dataDir, error);
        if (error) {
            ReportOnce(Failure::CreateDirectory, "Analytics: cannot create the data directory " +
                                                     dataDir.string() + " (" + error.message() +
                                                     "); reports are lost");
            return false;
        }
    }
    out.clear();
    out.open(filePath, std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) {
        ReportOnce(Failure::Open,
                   "Analytics: cannot open " + filePath.string() + " for appending; reports are lost");
        out.clear();
        return false;
    }
    return true;
}

void FileAnalyticsClient::ReportOnce(Failure kind, const std::string& line) {
    // The enum value is the index, so a new Failure kind also needs a larger array.
    bool& done = reported[static_cast<std::size_t>(kind)];
    if (done) return;
    done = true;
    log.Error(line);
}

}  // namespace epoch
