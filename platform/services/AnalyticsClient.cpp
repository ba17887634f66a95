/*
 * Sends the level reports and custom events through one shared readiness check before the
 * implementation's Send, with no queue or retry.
 */
#include "platform/services/AnalyticsClient.h"

namespace epoch {

void AnalyticsClient::LevelStarted(int level, const AnalyticsParams& params) {
    SendIfReady(kLevelStartedEvent, level, params);
}

void AnalyticsClient::LevelCompleted(int level, const AnalyticsParams& params) {
    SendIfReady(kLevelCompletedEvent, level, params);
}

void AnalyticsClient::LevelFailed(int level, const AnalyticsParams& params) {
    SendIfReady(kLevelFailedEvent, level, params);
}

void AnalyticsClient::CustomEvent(const AnalyticsEvent& event, int level) {
    SendIfReady(event.Name(), level, event.Params());
}

// The name is only a view, so a Send that keeps it after returning must copy it.
void AnalyticsClient::SendIfReady(std::string_view eventName, int level, const AnalyticsParams& params) {
    // Readiness is asked afresh per report; those dropped earlier are not replayed.
    if (IsReady()) Send(eventName, level, params);
}

}  // namespace epoch
