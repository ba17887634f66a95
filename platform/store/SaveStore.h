#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/store/RecordEncoder.h"
#include "platform/store/RecordJson.h"

namespace epoch {

// Keeps whole records (see RecordFields.h) under string keys, as JSON. The
// record templates live here; implementations only move bytes. Keys are file
// names in the file store, so every store accepts only letters, digits,
// spaces and "._-", not empty, at most 128 characters and not starting with
// '.'; a bad key is logged at error level and the call fails.
//
// Stored content that is not a JSON object is set aside (the file store
// renames it, see DataDirectory::MoveAside) and treated as absent. This also
// happens before the first write to a key, so a damaged record is never
// overwritten without a copy being kept. A readable record with fields that do
// not fit (wrong type, out of range) loads what does fit, and the file as found
// is copied aside before the first write of the session (KeepFoundCopy), so
// nothing a player had is lost without a copy. A record holding a number that
// is not finite is never written. Stored bytes go through SafeJson (depth and
// size limits, no exception). Not thread-safe.
class SaveStore {
public:
    explicit SaveStore(Log& storeLog) : log(storeLog) {}
    virtual ~SaveStore() = default;
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool HasKey(std::string_view key);

    // Writes the whole record under `key`; false (and logged) when it could not be stored.
    // The text is encoded into a buffer the store keeps, so saving the same record
    // again allocates nothing here.
    template <Record R>
    bool Save(std::string_view key, const R& record) {
        if (!CheckKey(key)) return false;
        encoder.Encode(record);
        return WriteEncoded(key);
    }

    // Fills `record` from the stored one (see RecordJson for the field rules).
    // False, with `record` unchanged, when the key is absent or unreadable.
    template <Record R>
    bool Load(std::string_view key, R& record) {
        const std::optional<nlohmann::ordered_json> stored = ReadObject(key);
        std::size_t problems = 0;
        const bool loaded = stored && RecordJson::FromJson(*stored, record, log, key, &problems);
        if (loaded && problems > 0) KeepFoundCopy(key);
        return loaded;
    }

    // Asks that the stored copy under `key`, as it is now, be copied aside before
    // the next write to it: for a record the caller found partly unusable (a field
    // out of the game's range) and is about to repair and save.
    void KeepFoundCopy(std::string_view key);

    // True when nothing is stored under `key` afterwards.
    bool DeleteKey(std::string_view key);

    static bool IsValidKey(std::string_view key);

protected:
    // The byte level below the records. Keys reaching these are valid.
    // Read gives nullopt when the key is absent or unreadable (the latter logged).
    virtual std::optional<std::string> Read(std::string_view key) = 0;
    virtual bool Write(std::string_view key, std::string_view bytes) = 0;
    virtual bool Remove(std::string_view key) = 0;
    virtual bool Exists(std::string_view key) = 0;
    // Takes damaged content out of the way, keeping a copy where the store can.
    virtual bool SetAside(std::string_view key) = 0;
    // Keeps a copy of the stored content next to it, leaving the content in place.
    virtual bool KeepCopy(std::string_view key) = 0;

private:
    bool CheckKey(std::string_view key);
    std::optional<nlohmann::ordered_json> ReadObject(std::string_view key);
    // Stores the encoder's text under a valid key.
    bool WriteEncoded(std::string_view key);

    Log& log;
    RecordEncoder encoder;
    // Keys whose stored content was already seen to be readable (or set aside).
    std::set<std::string, std::less<>> checkedKeys;
    // Keys whose stored copy is copied aside before their next write.
    std::set<std::string, std::less<>> copyBeforeWrite;
};

}  // namespace epoch
