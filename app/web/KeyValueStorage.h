#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace epoch {

// A flat store of byte strings under text keys that outlives the page: the
// browser's local storage in the web build, a map in tests. Writes are
// synchronous: once Set returns true the value survives a reload.
class KeyValueStorage {
public:
    KeyValueStorage() = default;
    KeyValueStorage(const KeyValueStorage&) = delete;
    KeyValueStorage& operator=(const KeyValueStorage&) = delete;
    virtual ~KeyValueStorage() = default;

    // False when the storage cannot be used at all (switched off, sandboxed page).
    virtual bool Available() = 0;
    // The stored bytes; nullopt when the key is absent or the storage cannot be read.
    virtual std::optional<std::string> Get(std::string_view key) = 0;
    // False when the storage refuses the value (full, or switched off).
    virtual bool Set(std::string_view key, std::string_view bytes) = 0;
    virtual void Remove(std::string_view key) = 0;
    // Every stored key that starts with `prefix`, in no particular order.
    virtual std::vector<std::string> KeysWithPrefix(std::string_view prefix) = 0;
};

}  // namespace epoch
