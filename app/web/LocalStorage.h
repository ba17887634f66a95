#pragma once

#include "app/web/KeyValueStorage.h"

namespace epoch {

// The page's window.localStorage. Values are byte strings, kept one byte per
// character so that any file comes back exactly; a value typed by hand in the
// browser's developer tools (characters above U+00FF) is read as UTF-8.
// Every call catches the browser's exceptions (storage switched off, quota).
class LocalStorage final : public KeyValueStorage {
public:
    bool Available() override;
    std::optional<std::string> Get(std::string_view key) override;
    bool Set(std::string_view key, std::string_view bytes) override;
    void Remove(std::string_view key) override;
    std::vector<std::string> KeysWithPrefix(std::string_view prefix) override;
};

}  // namespace epoch
