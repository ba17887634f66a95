/*
 * Holds each record as a string in a map, so the save store's checks run against memory instead of
 * files. PutBytes bypasses those checks, and Write goes through it.
 */
#include "platform/store/MemorySaveStore.h"

namespace epoch {

std::optional<std::string> MemorySaveStore::StoredBytes(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

void MemorySaveStore::PutBytes(std::string_view key, std::string bytes) {
    entries.insert_or_assign(std::string(key), std::move(bytes));
}

bool MemorySaveStore::Write(std::string_view key, std::string_view bytes) {
    PutBytes(key, std::string(bytes));
    return true;
}

// Copies by value, so later writes under the key leave the kept bytes unchanged.
bool MemorySaveStore::KeepCopy(std::string_view key) {
    const auto found = entries.find(key);
    if (found == entries.end()) return false;
    keptCopies.push_back(found->second);
    return true;
}

// Gives true for an absent key too.
bool MemorySaveStore::Remove(std::string_view key) {
    const auto found = entries.find(key);
    if (found != entries.end()) entries.erase(found);
    return true;
}

}  // namespace epoch
