#include "app/SessionDriver.h"

#include "app/CommandLine.h"

namespace epoch {

std::vector<std::unique_ptr<SessionDriver>> MakeSessionDrivers(const RunOptions& options) {
    std::vector<std::unique_ptr<SessionDriver>> drivers;
    auto add = [&drivers](std::unique_ptr<SessionDriver> driver) {
        if (driver) drivers.push_back(std::move(driver));
    };
    if (!options.scriptFile.empty() || options.Traces("panels")) add(MakeScriptDriver(options));
    // A replay's events stand in for the player: no bot plays beside them.
    if (!options.replayFile.empty())
        add(MakeReplayDriver(options));
    else if (options.autoplay)
        add(MakeAutoplayDriver(options));
    if (!options.audioOutFile.empty()) add(MakeAudioOutDriver(options));
    if (options.Traces("haptics")) add(MakeHapticsTraceDriver(options));
    if (options.Traces("gates")) add(MakeGateTraceDriver(options));
    if (options.Traces("targets")) add(MakeTargetTraceDriver(options));
    if (options.Traces("contacts")) add(MakeContactTraceDriver(options));
    if (options.Traces("shots")) add(MakeShotTraceDriver(options));
    if (options.Traces("progress")) add(MakeProgressTraceDriver(options));
    // Last, so that it hears the events of every driver before it.
    if (!options.recordFile.empty()) add(MakeRecordDriver(options));
    return drivers;
}

}  // namespace epoch
