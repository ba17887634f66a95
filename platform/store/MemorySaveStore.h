#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/SaveStore.h"

namespace epoch {

// Save store that keeps its records in memory, for tests of code that saves.
// Damaged content planted with PutBytes is dropped when it is set aside.
class MemorySaveStore final : public SaveStore {
public:
    explicit MemorySaveStore(Log& storeLog) : SaveStore(storeLog) {}

    // The bytes stored under a key, as the file store would write them.
    std::optional<std::string> StoredBytes(std::string_view key) const;
    // Stores raw bytes under a key, e.g. a damaged or hand-written record.
    void PutBytes(std::string_view key, std::string bytes);
    // Copies kept aside by KeepCopy, oldest first.
    const std::vector<std::string>& KeptCopies() const { return keptCopies; }

protected:
    std::optional<std::string> Read(std::string_view key) override { return StoredBytes(key); }
    bool Write(std::string_view key, std::string_view bytes) override;
    bool Remove(std::string_view key) override;
    bool Exists(std::string_view key) override { return entries.find(key) != entries.end(); }
    bool SetAside(std::string_view key) override { return Remove(key); }
    bool KeepCopy(std::string_view key) override;

private:
    std::map<std::string, std::string, std::less<>> entries;
    std::vector<std::string> keptCopies;
};

}  // namespace epoch
