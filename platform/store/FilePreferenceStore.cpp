/*
 * Turns the preference map into a JSON file and back. Construction parses the file, filters its
 * entries and hands the accepted ones to ReplaceAll together; Persist serialises the whole map and
 * passes it to DataDirectory's atomic write. The two share damagedFileInTheWay, which loading may
 * set and Persist has to clear before it writes.
 */
#include "platform/store/FilePreferenceStore.h"

#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/SafeJson.h"

namespace epoch {

FilePreferenceStore::FilePreferenceStore(std::filesystem::path directory, Log& storeLog,
                                         std::unique_ptr<FileSystemOps> ops)
    : log(storeLog), files(std::move(directory), storeLog, "Preference store", std::move(ops)) {
    LoadFile();
}

void FilePreferenceStore::LoadFile() {
    const std::optional<std::string> bytes = files.Read(fileName);
    // Read gives nullopt for a missing file and for an unreadable one. Only the missing file is an
    // ordinary first start; the unreadable one goes on to be logged and moved aside.
    if (!bytes && !files.Exists(fileName)) return;
    nlohmann::json stored;
    std::string error = "it could not be read";
    const bool parsed = bytes && SafeJson::Parse(*bytes, stored, error);
    if (!parsed || !stored.is_object()) {
        log.Error(std::string("Preference store: ") + fileName +
                  " is not a readable JSON object; starting empty (" + (parsed ? "not an object" : error) +
                  ")");
        // When the move fails, the flag makes Persist try it again, because a write would rename
        // over the only copy of the damaged data.
        damagedFileInTheWay = !files.MoveAside(fileName);
        return;
    }
    Values loaded;
    for (const auto& [key, value] : stored.items()) {
        bool fits = false;
        // Unsigned values are tested first because is_number_integer is true for them too. Read as
        // int64, 18446744073709551615 would become -1 and pass the range check.
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            fits = number >= std::numeric_limits<std::int32_t>::min() &&
                   number <= std::numeric_limits<std::int32_t>::max();
        }
        if (!fits) {
            log.Error("Preference store: " + nlohmann::json(key).dump() +
                      " is not a 32-bit integer; dropped");
            continue;
        }
        loaded.emplace(key, value.get<std::int32_t>());
    }
    ReplaceAll(std::move(loaded));
}

bool FilePreferenceStore::Persist(const Values& current) {
    if (damagedFileInTheWay) {
        damagedFileInTheWay = !files.MoveAside(fileName);
        if (damagedFileInTheWay) {
            log.Error(std::string("Preference store: ") + fileName +
                      " was not saved; the damaged stored copy could not be moved aside");
            return false;
        }
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : current) object[key] = value;
    // Keys that are not UTF-8 are stored with U+FFFD in place of the bad bytes.
    return files.WriteAtomically(fileName,
                                 object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace epoch
