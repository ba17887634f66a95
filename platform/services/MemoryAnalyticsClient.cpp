/*
 * Records each report as an entry with its own copy of the event name and parameters, for later
 * comparison.
 */
#include "platform/services/MemoryAnalyticsClient.h"

namespace epoch {

bool MemoryAnalyticsClient::Initialise() {
    ready = true;
    return true;
}

void MemoryAnalyticsClient::Send(std::string_view eventName, int level, const AnalyticsParams& params) {
    events.push_back({std::string(eventName), level, params});
}

}  // namespace epoch
