/*
 * Answers lookups from an in-memory map; a change edits the map first and then hands the whole
 * map, not the difference, to Persist.
 */
#include "platform/store/PreferenceStore.h"

namespace epoch {

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto found = values.find(key);
    return found == values.end() ? defaultValue : found->second;
}

bool PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    const auto found = values.find(key);
    if (found == values.end()) {
        values.emplace(std::string(key), value);
    } else {
        found->second = value;
    }
    return Persist(values);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    // A missing key leaves the map unchanged, so Persist is not called.
    if (found == values.end()) return true;
    values.erase(found);
    return Persist(values);
}

bool PreferenceStore::DeleteAll() {
    values.clear();
    return Persist(values);
}

}  // namespace epoch
