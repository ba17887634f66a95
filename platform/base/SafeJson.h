#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/RegularFile.h"

namespace epoch {

// The one way outside JSON enters the program (records, preferences, remote
// config, scripts, content files). Nothing here throws: every failure of the
// JSON library (syntax, a number beyond the double range such as 1e400, too
// deep a nesting, running out of memory) comes back as false with a one-line
// reason in `error`, and `out` is left as it was.
class SafeJson {
public:
    // Deeper nesting than this is refused before parsing, so no recursive walk
    // over a document (ours or the library's) can run out of stack.
    static constexpr int kMaxDepth = 256;

    template <class Json>
    static bool Parse(std::string_view text, Json& out, std::string& error, int maxDepth = kMaxDepth);

    // Reads a regular file of at most `maxBytes` (see ReadRegularFile) and
    // parses it. Missing means nothing is at the path; Failed carries a reason.
    template <class Json>
    static FileReadStatus ReadFile(const std::filesystem::path& path, std::size_t maxBytes, Json& out,
                                   std::string& error, int maxDepth = kMaxDepth);

    // True when `text` is surely a document Parse accepts (within `maxDepth`) whose top
    // object has `key` once, with a text value, which goes to `value`; checked without
    // building the document. False means only "not sure": Parse then tells.
    static bool TopLevelText(std::string_view text, std::string_view key, std::string& value,
                             int maxDepth = kMaxDepth);

    // The deepest nesting of arrays and objects in `text` (strings skipped);
    // stops counting once it passes `limit`.
    static int NestingDepth(std::string_view text, int limit);

    // A JSON number's characters at the start of [at, end), as the grammar has them (a
    // minus, no leading zeros, digits after a point and in an exponent). The quick
    // readers use it so they agree on what a number is.
    struct NumberText {
        const char* end = nullptr;  // past its last character; null when none starts at `at`
        bool negative = false;
        bool fraction = false;
        bool exponent = false;
    };
    static NumberText ScanNumber(const char* at, const char* end);
};

extern template bool SafeJson::Parse(std::string_view, nlohmann::json&, std::string&, int);
extern template bool SafeJson::Parse(std::string_view, nlohmann::ordered_json&, std::string&, int);
extern template FileReadStatus SafeJson::ReadFile(const std::filesystem::path&, std::size_t, nlohmann::json&,
                                                  std::string&, int);
extern template FileReadStatus SafeJson::ReadFile(const std::filesystem::path&, std::size_t,
                                                  nlohmann::ordered_json&, std::string&, int);

}  // namespace epoch
