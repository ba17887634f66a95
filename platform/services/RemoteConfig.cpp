/*
 * Holds a JSON object of settings and hands out typed values, falling back to the caller's
 * default. Loading and setting both end in Replace, which changes the values and their source
 * together and forgets which keys were reported. The getters look a key up through Find, check its
 * JSON kind themselves and pass a mismatch to ReportWrongKind, which only logs. The stored value
 * is an object at all times, because other kinds are turned away before Replace.
 */
#include "platform/services/RemoteConfig.h"

#include "platform/base/SafeJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace epoch {

namespace {

const char* KindName(const nlohmann::json& value) {
    // Has to come before is_number, which is true for fractional numbers too.
    if (value.is_number_float()) return "a fractional number";
    if (value.is_number()) return "an integer";
    if (value.is_boolean()) return "a flag";
    if (value.is_string()) return "a text";
    if (value.is_null()) return "null";
    if (value.is_array()) return "a list";
    return "an object";
}

}  // namespace

RemoteConfig::RemoteConfig(Log& logRef) : log(logRef) {}

RemoteConfig::RemoteConfig(Log& logRef, const nlohmann::json& initial) : log(logRef) {
    SetValues(initial);
}

void RemoteConfig::LoadFromDataDir(const std::filesystem::path& dataDir) {
    LoadFromFile(dataDir / kFileName);
}

void RemoteConfig::LoadFromFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Emptied first, so that each early return below leaves no values from an earlier load and the
    // source already names this file.
    Replace(nlohmann::json::object(), name);

    nlohmann::json parsed;
    std::string error;
    switch (SafeJson::ReadFile(file, kRecordMaxBytes, parsed, error)) {
        case FileReadStatus::Missing:
            log.Info("Remote config: no " + name + "; using defaults");
            return;
        case FileReadStatus::Failed:
            log.Error("Remote config: " + name + " cannot be used (" + error + "); using defaults");
            return;
        case FileReadStatus::Ok:
            break;
    }
    if (!parsed.is_object()) {
        log.Error("Remote config: " + name + " does not hold a JSON object; using defaults");
        return;
    }
    Replace(std::move(parsed), name);
}

void RemoteConfig::SetValues(const nlohmann::json& newValues) {
    if (!newValues.is_object()) {
        log.Error("Remote config: in-memory values are not a JSON object; using defaults");
        Replace(nlohmann::json::object(), "in-memory values");
        return;
    }
    Replace(newValues, "in-memory values");
}

void RemoteConfig::Clear() {
    Replace(nlohmann::json::object(), "in-memory values");
}

// True for a key of any kind, null included, so a getter may still return its default for a key
// that is present.
bool RemoteConfig::Contains(std::string_view key) const {
    return Find(key) != nullptr;
}

int RemoteConfig::GetInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value) return defaultValue;
    if (value->is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own 64-bit type before narrowing. For example, 3000000000 is above
        // 2147483647, so it is reported and the default returned rather than a wrapped number.
        if (value->is_number_unsigned()) {
            const auto number = value->get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return static_cast<int>(number);
        } else {
            const auto number = value->get<std::int64_t>();
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                return static_cast<int>(number);
        }
        ReportWrongKind(key, *value, "an integer in the 32-bit range");
        return defaultValue;
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined. 120.0 gives 120, 120.5 fails the trunc test, and 1e10 is whole but too
        // large; the last two are reported.
        if (std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    }
    ReportWrongKind(key, *value, "an integer");
    return defaultValue;
}

bool RemoteConfig::GetBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value) return defaultValue;
    if (value->is_boolean()) return value->get<bool>();
    ReportWrongKind(key, *value, "a flag (true or false)");
    return defaultValue;
}

std::string RemoteConfig::GetString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value) return std::string(defaultValue);
    if (value->is_string()) return value->get<std::string>();
    ReportWrongKind(key, *value, "a text");
    return std::string(defaultValue);
}

// The pointer leads into the stored values, so it must not be kept across a Replace.
const nlohmann::json* RemoteConfig::Find(std::string_view key) const {
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &*found;
}

void RemoteConfig::ReportWrongKind(std::string_view key, const nlohmann::json& value,
                                   std::string_view expected) const {
    // Only the key counts, not the expected kind: after a failed GetInt, a failed GetBool on the
    // same key stays silent until the values are replaced.
    if (reportedKeys.find(key) != reportedKeys.end()) return;
    reportedKeys.emplace(key);
    // Enough of the value to recognise it, without pasting a whole nested object into the log.
    constexpr std::size_t kShownLength = 60;
    // The replace handler keeps dump from throwing on text that is not valid UTF-8.
    std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > kShownLength) shown = shown.substr(0, kShownLength) + "...";
    log.Error("Remote config: " + source + ": key \"" + std::string(key) + "\" holds " + KindName(value) +
              " (" + shown + "), not " + std::string(expected) + "; using the default");
}

void RemoteConfig::Replace(nlohmann::json newValues, std::string newSource) {
    values = std::move(newValues);
    source = std::move(newSource);
    reportedKeys.clear();
}

}  // namespace epoch
