/*
 * Stands in for the browser's storage in tests, keeping entries in a sorted map that outlives a
 * simulated page load. Tests reach into the map directly to plant or inspect entries.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/KeyValueStorage.h"

namespace epoch::test {

// The browser's storage as a map, which can be made to refuse writes (a full quota).
class MemoryKeyValueStorage final : public KeyValueStorage {
public:
    bool Available() override { return true; }
    std::optional<std::string> Get(std::string_view key) override {
        const auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool Set(std::string_view key, std::string_view bytes) override {
        // A refused write leaves the earlier value of the key untouched.
        if (refuseWrites) return false;
        values[std::string(key)] = std::string(bytes);
        return true;
    }
    void Remove(std::string_view key) override { values.erase(std::string(key)); }
    std::vector<std::string> KeysWithPrefix(std::string_view prefix) override {
        std::vector<std::string> keys;
        // Keys come out whole, prefix included, and in sorted order, so tests can compare them as
        // an exact sequence.
        for (const auto& [key, value] : values)
            if (key.starts_with(prefix)) keys.push_back(key);
        return keys;
    }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& [key, value] : values) keys.push_back(key);
        return keys;
    }

    std::map<std::string, std::string> values;
    // Affects Set only; reading and removing still work while it is on.
    bool refuseWrites = false;
};

}  // namespace epoch::test
