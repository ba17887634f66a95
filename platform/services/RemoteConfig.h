#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

namespace epoch {

// The publisher's remote tuning values as the game reads them: a flat set of
// keys, each holding an integer, a flag or a text. Every read names a default,
// which comes back whenever the key is absent or holds another kind of value;
// the latter is logged, once per key, with the source and the key. Filled from
// remote-config.json in the data directory, from a given file, or directly
// (tests). The engine owns one; there is no shared instance.
class RemoteConfig {
public:
    static constexpr const char* kFileName = "remote-config.json";

    explicit RemoteConfig(Log& log);
    // Starts with the given values, as SetValues does.
    RemoteConfig(Log& log, const nlohmann::json& values);

    // Replaces all values with those of <dataDir>/remote-config.json.
    void LoadFromDataDir(const std::filesystem::path& dataDir);
    // Replaces all values with the file's. A missing file leaves no values
    // (nothing is served yet); an unreadable or broken one is logged and leaves none.
    void LoadFromFile(const std::filesystem::path& file);
    // Replaces all values; anything but a JSON object is logged and leaves none.
    void SetValues(const nlohmann::json& values);
    void Clear();

    bool Contains(std::string_view key) const;
    // Accepts JSON integers in the 32-bit range, and whole numbers written with a fraction (120.0).
    int GetInt(std::string_view key, int defaultValue) const;
    bool GetBool(std::string_view key, bool defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

private:
    const nlohmann::json* Find(std::string_view key) const;
    void ReportWrongKind(std::string_view key, const nlohmann::json& value, std::string_view expected) const;
    void Replace(nlohmann::json newValues, std::string newSource);

    Log& log;
    std::string source = "in-memory values";
    nlohmann::json values = nlohmann::json::object();
    // Keys already reported as holding the wrong kind, so a value read at every
    // level load is reported once per load of the values rather than every time.
    mutable std::set<std::string, std::less<>> reportedKeys;
};

}  // namespace epoch
