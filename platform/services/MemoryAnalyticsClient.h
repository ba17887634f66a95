#pragma once

#include <string>
#include <vector>

#include "platform/services/AnalyticsClient.h"

namespace epoch {

// Keeps the reports in memory, in the order they were sent, for tests of the
// game. Like a real client it is not ready, and drops reports, until Initialise().
class MemoryAnalyticsClient final : public AnalyticsClient {
public:
    struct Entry {
        std::string event;
        int level = 0;
        AnalyticsParams params;

        bool operator==(const Entry&) const = default;
    };

    bool Initialise() override;
    bool IsReady() const override { return ready; }

    const std::vector<Entry>& Events() const { return events; }
    void Clear() { events.clear(); }

protected:
    void Send(std::string_view eventName, int level, const AnalyticsParams& params) override;

private:
    bool ready = false;
    std::vector<Entry> events;
};

}  // namespace epoch
