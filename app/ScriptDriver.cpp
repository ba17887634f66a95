#include <cstdio>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"

namespace epoch {

// Scripted sessions arrive with the screens.
std::unique_ptr<SessionDriver> MakeScriptDriver(const RunOptions& options) {
    if (!options.scriptFile.empty()) std::fprintf(stderr, "epoch-runner: --script is not available in this build\n");
    return nullptr;
}

}  // namespace epoch
