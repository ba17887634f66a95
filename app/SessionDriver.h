#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace epoch {

class Engine;
struct RunOptions;

// Something that takes part in a headless session frame by frame: a scripted
// player, a bot, a tracer. The app boots the engine, calls Begin, then Frame before
// every tick, and End after the last one.
class SessionDriver {
public:
    virtual ~SessionDriver() = default;
    virtual void Begin(Engine& engine) { (void)engine; }
    // Called before frame `frame` (counted from 1) is ticked. Returning false ends the session.
    virtual bool Frame(Engine& engine, long long frame) {
        (void)engine;
        (void)frame;
        return true;
    }
    // Called after the last frame; returns false when the session failed (exit code 1).
    virtual bool End(Engine& engine) {
        (void)engine;
        return true;
    }
    // True when the driver decides when the session ends (it stops by returning false);
    // the frame limit then only applies when given explicitly.
    virtual bool EndsSession() const { return false; }
};

// The drivers the options ask for.
std::vector<std::unique_ptr<SessionDriver>> MakeSessionDrivers(const RunOptions& options);

// Each lives in its own file.
std::unique_ptr<SessionDriver> MakeScriptDriver(const RunOptions& options);        // --script, --trace panels
std::unique_ptr<SessionDriver> MakeAutoplayDriver(const RunOptions& options);      // --autoplay
std::unique_ptr<SessionDriver> MakeAudioOutDriver(const RunOptions& options);      // --audio-out
std::unique_ptr<SessionDriver> MakeHapticsTraceDriver(const RunOptions& options);  // --trace haptics
std::unique_ptr<SessionDriver> MakeGateTraceDriver(const RunOptions& options);     // --trace gates
std::unique_ptr<SessionDriver> MakeTargetTraceDriver(const RunOptions& options);   // --trace targets
std::unique_ptr<SessionDriver> MakeContactTraceDriver(const RunOptions& options);  // --trace contacts
std::unique_ptr<SessionDriver> MakeShotTraceDriver(const RunOptions& options);     // --trace shots
std::unique_ptr<SessionDriver> MakeProgressTraceDriver(const RunOptions& options);  // --trace progress
std::unique_ptr<SessionDriver> MakeRecordDriver(const RunOptions& options);         // --record
std::unique_ptr<SessionDriver> MakeReplayDriver(const RunOptions& options);         // --replay

// The seed a replay file was recorded with, or fallback when it says none or cannot be read.
std::uint64_t ReplaySeed(const std::string& file, std::uint64_t fallback);

}  // namespace epoch
