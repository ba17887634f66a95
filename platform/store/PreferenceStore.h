#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace epoch {

// Small integer settings and flags under free-text keys. Values live in memory
// and every change is persisted at once by the implementation; when that
// fails the change still holds for this run and the call returns false.
// Not thread-safe.
class PreferenceStore {
public:
    using Values = std::map<std::string, std::int32_t, std::less<>>;

    virtual ~PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    bool HasKey(std::string_view key) const { return values.find(key) != values.end(); }
    // These return true when the change was persisted.
    bool SetInt(std::string_view key, std::int32_t value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    const Values& All() const { return values; }

protected:
    PreferenceStore() = default;
    // For implementations that load stored values when they are made.
    void ReplaceAll(Values loaded) { values = std::move(loaded); }
    virtual bool Persist(const Values& current) = 0;

private:
    Values values;
};

}  // namespace epoch
