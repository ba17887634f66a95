#pragma once

#include <map>
#include <string>

namespace epoch {

// Named text parameters of an analytics report. Kept sorted so that a written
// report does not depend on the order in which the game added its values.
using AnalyticsParams = std::map<std::string, std::string>;

// A custom analytics event being put together: its name and its text
// parameters, built in one expression, for example
//   AnalyticsEvent::Create("custom_error_event").Add("error_message", text)
// and then handed to AnalyticsClient::CustomEvent with the level number.
class AnalyticsEvent {
public:
    static AnalyticsEvent Create(std::string name);

    // Adds a named text value; a second value under the same name replaces the first.
    AnalyticsEvent& Add(std::string key, std::string value) &;
    AnalyticsEvent&& Add(std::string key, std::string value) &&;

    const std::string& Name() const { return name; }
    const AnalyticsParams& Params() const { return params; }

private:
    explicit AnalyticsEvent(std::string eventName);

    std::string name;
    AnalyticsParams params;
};

}  // namespace epoch
