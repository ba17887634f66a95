#pragma once

#include "platform/services/AnalyticsClient.h"

namespace epoch {

// A client that never comes up: IsReady() stays false and every report is
// dropped. Stands in for a missing or broken analytics service, so that the
// game's not-ready paths can be run.
class NullAnalyticsClient final : public AnalyticsClient {
public:
    bool Initialise() override { return false; }
    bool IsReady() const override { return false; }

protected:
    void Send(std::string_view, int, const AnalyticsParams&) override {}
};

}  // namespace epoch
