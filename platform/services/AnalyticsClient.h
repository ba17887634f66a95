#pragma once

#include <string_view>

#include "platform/services/AnalyticsEvent.h"

namespace epoch {

// The publisher's analytics service as the game reaches it: a readiness test,
// the three level reports and custom events. A client that is not ready drops
// every report, so each implementation records exactly what a ready client
// would have sent and nothing else.
class AnalyticsClient {
public:
    // Event names of the level reports, as they reach the service.
    static constexpr std::string_view kLevelStartedEvent = "level_started";
    static constexpr std::string_view kLevelCompletedEvent = "level_completed";
    static constexpr std::string_view kLevelFailedEvent = "level_failed";

    AnalyticsClient() = default;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;
    virtual ~AnalyticsClient() = default;

    // Brings the client up and returns whether it is ready; calling it again is harmless.
    virtual bool Initialise() = 0;
    virtual bool IsReady() const = 0;

    void LevelStarted(int level, const AnalyticsParams& params = {});
    void LevelCompleted(int level, const AnalyticsParams& params = {});
    void LevelFailed(int level, const AnalyticsParams& params = {});
    void CustomEvent(const AnalyticsEvent& event, int level);

protected:
    // Records one report. Only called while the client is ready.
    virtual void Send(std::string_view eventName, int level, const AnalyticsParams& params) = 0;

private:
    void SendIfReady(std::string_view eventName, int level, const AnalyticsParams& params);
};

}  // namespace epoch
