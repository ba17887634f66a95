/*
 * Builds an event by chained calls that fill its parameter map.
 */
#include "platform/services/AnalyticsEvent.h"

#include <utility>

namespace epoch {

AnalyticsEvent::AnalyticsEvent(std::string eventName) : name(std::move(eventName)) {}

AnalyticsEvent AnalyticsEvent::Create(std::string name) {
    return AnalyticsEvent(std::move(name));
}

AnalyticsEvent& AnalyticsEvent::Add(std::string key, std::string value) & {
    params.insert_or_assign(std::move(key), std::move(value));
    return *this;
}

// Chosen for temporaries: returning an rvalue lets the end of a chain be moved, not copied, into
// its destination.
AnalyticsEvent&& AnalyticsEvent::Add(std::string key, std::string value) && {
    params.insert_or_assign(std::move(key), std::move(value));
    return std::move(*this);
}

}  // namespace epoch
