/*
 * Guards the byte-level calls of an implementation with key checks and with rules that protect
 * stored content. Save encodes into the shared encoder and then calls WriteEncoded, which relies
 * on that text still being there. Reads and writes share checkedKeys, so content is examined
 * before a first write only if no earlier read or write did so.
 */
#include "platform/store/SaveStore.h"

#include "platform/base/SafeJson.h"

namespace epoch {

bool SaveStore::IsValidKey(std::string_view key) {
    constexpr std::size_t longestKey = 128;
    // Size counts bytes, and bytes outside ASCII fail the loop below. "run 1.v2" passes, while
    // ".tmp" and "a/b" do not.
    if (key.empty() || key.size() > longestKey || key.front() == '.') return false;
    for (const char c : key) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != ' ' && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool SaveStore::CheckKey(std::string_view key) {
    if (IsValidKey(key)) return true;
    log.Error("Save store: invalid key " + JsonScalar::Describe(std::string(key)) +
              "; use 1 to 128 letters, digits, spaces and ._- not starting with '.'");
    return false;
}

bool SaveStore::HasKey(std::string_view key) {
    return CheckKey(key) && Exists(key);
}

bool SaveStore::DeleteKey(std::string_view key) {
    return CheckKey(key) && Remove(key);
}

std::optional<nlohmann::ordered_json> SaveStore::ReadObject(std::string_view key) {
    if (!CheckKey(key)) return std::nullopt;
    std::optional<std::string> bytes = Read(key);
    if (!bytes) return std::nullopt;
    nlohmann::ordered_json stored;
    std::string error;
    const bool parsed = SafeJson::Parse(*bytes, stored, error);
    // Valid JSON such as "[1]" is also rejected here, because records are read from objects only.
    if (!parsed || !stored.is_object()) {
        log.Error("Save store: \"" + std::string(key) +
                  "\" is not a readable JSON object; treating it as absent (" +
                  (parsed ? std::string("not an object") : error) + ")");
        // Marked only if the content really moved; otherwise WriteEncoded must still refuse to
        // overwrite it.
        if (SetAside(key)) checkedKeys.emplace(key);
        return std::nullopt;
    }
    checkedKeys.emplace(key);
    return stored;
}

void SaveStore::KeepFoundCopy(std::string_view key) {
    if (IsValidKey(key)) copyBeforeWrite.emplace(key);
}

bool SaveStore::WriteEncoded(std::string_view key) {
    if (!checkedKeys.contains(key)) {
        if (Exists(key)) {
            // Reading sets damaged content aside and marks the key as checked. A copy that
            // could neither be read nor set aside may still hold progress: keep it.
            ReadObject(key);
            if (!checkedKeys.contains(key)) {
                log.Error("Save store: \"" + std::string(key) +
                          "\" was not saved; the stored copy could neither be read nor set aside");
                return false;
            }
        }
        checkedKeys.emplace(key);
    }
    // Save ignores Encode's result, so a non-empty path is what reports the bad number here.
    if (!encoder.NonFinitePath().empty()) {
        log.Error("Save store: \"" + std::string(key) + "\" field \"" + encoder.NonFinitePath() +
                  "\" is not a finite number; the record was not saved");
        return false;
    }
    // On failure the mark stays, so the next save tries the copy again. If the key has been
    // deleted meanwhile, there is nothing to copy and the mark is simply dropped.
    if (const auto pending = copyBeforeWrite.find(key); pending != copyBeforeWrite.end()) {
        if (Exists(key) && !KeepCopy(key)) {
            log.Error("Save store: \"" + std::string(key) +
                      "\" was not saved; a copy of the stored record could not be kept");
            return false;
        }
        copyBeforeWrite.erase(pending);
    }
    // Pretty-printed for people who open the file. Bytes that are not UTF-8 in
    // text fields are stored as U+FFFD instead of failing the save.
    return Write(key, encoder.Text());
}

}  // namespace epoch
