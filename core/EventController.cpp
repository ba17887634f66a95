/*
 * Sends level starts, completions, failures and custom errors to the analytics client that the
 * engine's services may hold. The methods are static and keep no state: each looks the client up
 * anew through ReadyClient and, when there is none to use, writes an error line and drops the
 * event. Nothing is queued or sent again later, and the caller isn't told, so code that needs to
 * know must test the client itself.
 */
#include "core/EventController.h"

#include <string>

#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/AnalyticsEvent.h"

namespace epoch {

namespace {

// Null stands for both cases, no client registered and one not ready yet, so callers need a single
// test.
AnalyticsClient* ReadyClient(Engine& engine) {
    AnalyticsClient* client = engine.Services().Get<AnalyticsClient>();
    return client && client->IsReady() ? client : nullptr;
}

}  // namespace

void EventController::CheckQuorvel(Engine& engine) {
    if (ReadyClient(engine))
        engine.GetLog().Info("Quorvel is initialized");
    else
        engine.GetLog().Error("Quorvel is not initialized");
}

void EventController::SendLevelStartedEvent(Engine& engine, std::int32_t level) {
    AnalyticsClient* client = ReadyClient(engine);
    if (!client) {
        engine.GetLog().Error("Level Started Event Error: Quorvel is not initialized ");
        return;
    }
    client->LevelStarted(level);
    engine.GetLog().Info("Quorvel Level Started Event: Level" + std::to_string(level));
}

void EventController::SendLevelCompletedEvent(Engine& engine, std::int32_t level) {
    AnalyticsClient* client = ReadyClient(engine);
    if (!client) {
        engine.GetLog().Error("Level Completed Event Error: Quorvel is not initialized ");
        return;
    }
    client->LevelCompleted(level);
    engine.GetLog().Info("Quorvel Level Completed: Level" + std::to_string(level));
}

void EventController::SendLevelFailedEvent(Engine& engine, std::int32_t level) {
    AnalyticsClient* client = ReadyClient(engine);
    if (!client) {
        engine.GetLog().Error("Level Failed Event Error: Quorvel is not initialized ");
        return;
    }
    client->LevelFailed(level);
    engine.GetLog().Info("Quorvel Level Failed Event: Level" + std::to_string(level));
}

void EventController::SendCustomErrorEvent(Engine& engine, std::string_view message) {
    AnalyticsClient* client = ReadyClient(engine);
    if (!client) {
        engine.GetLog().Error("Custom Error Event Error: Quorvel is not initialized ");
        return;
    }
    std::int32_t level = 0;
    // Without a game controller the event goes out with level 0.
    if (GameController* controller = GameController::Instance(engine)) level = controller->playerData.level;
    // The view is copied into a string, so the event doesn't depend on the caller's buffer.
    client->CustomEvent(AnalyticsEvent::Create("custom_error_event").Add("error_message", std::string(message)), level);
}

}  // namespace epoch
