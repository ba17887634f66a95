/*
 * Reads and writes window.localStorage through small JavaScript functions that the class methods
 * wrap. A read takes two steps: a fetch stages the bytes on the page and returns their count, then
 * Take sizes a string and copies them in. There is a single staging slot, so each fetch must be
 * followed by its Take before the next fetch.
 */
#include "app/web/LocalStorage.h"

#include <emscripten/emscripten.h>

// The values cross into the page through a staging buffer on the page side:
// "fetch" converts and keeps the bytes and returns their count, "take" copies
// them into memory the caller sized.

// The blocks below are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, epoch_local_storage_available, (), {
    try {
        // Tries a real write, because storage can be present and still refuse values; the probe
        // key is removed again at once.
        const probe = "epoch-runner/probe";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, epoch_local_storage_fetch, (const char* key), {
    let value = null;
    try {
        // An absent key and a thrown exception both end as null and return -1, whereas a stored
        // empty value returns 0 and reads back as an empty string.
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        value = null;
    }
    Module.epochStaged = null;
    if (value === null) return -1;
    let bytes = new Uint8Array(value.length);
    for (let i = 0; i < value.length; ++i) {
        const code = value.charCodeAt(i);
        // One character above 255 cannot be a stored byte, so the bytes copied so far are dropped
        // and the whole value is encoded again.
        if (code > 255) {
            bytes = new TextEncoder().encode(value);
            break;
        }
        bytes[i] = code;
    }
    Module.epochStaged = bytes;
    return bytes.length;
});

EM_JS(int, epoch_local_storage_fetch_keys, (const char* prefix), {
    const start = UTF8ToString(prefix);
    const keys = [];
    try {
        const storage = window.localStorage;
        for (let i = 0; i < storage.length; ++i) {
            const key = storage.key(i);
            if (key !== null && key.startsWith(start)) keys.push(key);
        }
    } catch (e) {
        // Clears the slot so that the Take that follows cannot pick up bytes from an earlier
        // fetch.
        Module.epochStaged = null;
        return 0;
    }
    Module.epochStaged = new TextEncoder().encode(keys.join("\n"));
    return Module.epochStaged.length;
});

// Copies without checking the size, so out must have room for the count the last fetch returned.
// The slot is emptied afterwards, which makes a second take copy nothing.
EM_JS(void, epoch_local_storage_take, (char* out), {
    if (Module.epochStaged) HEAPU8.set(Module.epochStaged, out);
    Module.epochStaged = null;
});

// Each byte becomes one character from 0 to 255. The text is built in chunks because engines limit
// how many arguments apply may pass: 20000 bytes go as 8192, 8192 and 3616.
EM_JS(int, epoch_local_storage_set, (const char* key, const char* bytes, int length), {
    let text = "";
    const chunk = 8192;
    for (let i = 0; i < length; i += chunk)
        text += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(length, i + chunk)));
    try {
        window.localStorage.setItem(UTF8ToString(key), text);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, epoch_local_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

namespace epoch {

namespace {

// The length must be the non-negative result of the fetch just made.
std::string Take(int length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    epoch_local_storage_take(bytes.data());
    return bytes;
}

}  // namespace

bool LocalStorage::Available() {
    return epoch_local_storage_available() != 0;
}

std::optional<std::string> LocalStorage::Get(std::string_view key) {
    // A string_view need not end in a zero, which UTF8ToString relies on, so the key is copied
    // into a string that lives until the call returns.
    const int length = epoch_local_storage_fetch(std::string(key).c_str());
    if (length < 0) return std::nullopt;
    return Take(length);
}

bool LocalStorage::Set(std::string_view key, std::string_view bytes) {
    // The value's length is passed along, so zero bytes inside it are stored like any others.
    return epoch_local_storage_set(std::string(key).c_str(), bytes.data(), static_cast<int>(bytes.size())) !=
           0;
}

void LocalStorage::Remove(std::string_view key) {
    epoch_local_storage_remove(std::string(key).c_str());
}

std::vector<std::string> LocalStorage::KeysWithPrefix(std::string_view prefix) {
    const std::string joined = Take(epoch_local_storage_fetch_keys(std::string(prefix).c_str()));
    std::vector<std::string> keys;
    std::size_t start = 0;
    // With no matching keys the joined text is empty and the loop does not run, so the result is
    // an empty list and not one empty key.
    while (start < joined.size()) {
        std::size_t end = joined.find('\n', start);
        if (end == std::string::npos) end = joined.size();
        keys.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

}  // namespace epoch
