#pragma once

#include <cstdint>
#include <string_view>

namespace epoch {

class Engine;

// Reports the life of each level to the analytics client, checking first that the
// client is ready, with one log line per report.
class EventController {
public:
    EventController() = delete;

    // Logs whether the analytics client is ready.
    static void CheckQuorvel(Engine& engine);
    static void SendLevelStartedEvent(Engine& engine, std::int32_t level);
    static void SendLevelCompletedEvent(Engine& engine, std::int32_t level);
    static void SendLevelFailedEvent(Engine& engine, std::int32_t level);
    // "custom_error_event" with the record's level and "error_message". A client that
    // is not ready turns it into an error line, like the level reports.
    static void SendCustomErrorEvent(Engine& engine, std::string_view message);
};

}  // namespace epoch
