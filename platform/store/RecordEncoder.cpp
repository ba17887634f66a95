#include "platform/store/RecordEncoder.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/store/JsonScalar.h"

namespace epoch {

void RecordEncoder::Open(char bracket, bool array) {
    text += bracket;
    levels.push_back({0, nullptr, array});
}

void RecordEncoder::Close(char bracket) {
    const std::size_t entries = levels.back().count;
    levels.pop_back();
    if (entries > 0) {
        text += '\n';
        text.append(2 * levels.size(), ' ');
    }
    text += bracket;
}

void RecordEncoder::BeginEntry() {
    Level& level = levels.back();
    text += level.count++ > 0 ? ",\n" : "\n";
    text.append(2 * levels.size(), ' ');
}

void RecordEncoder::BeginMember(const char* name) {
    BeginEntry();
    levels.back().name = name;
    WriteString(name, std::char_traits<char>::length(name));
    text += ": ";
}

void RecordEncoder::BeginElement() {
    BeginEntry();
}

void RecordEncoder::WriteScalar(float value) {
    if (!std::isfinite(value)) return NoteNonFinite();
    // The stored double is the one nearest the float's shortest text (see JsonScalar).
    WriteNumber(JsonScalar::Encode(value).get<double>());
}

void RecordEncoder::WriteScalar(double value) {
    if (!std::isfinite(value)) return NoteNonFinite();
    WriteNumber(value);
}

void RecordEncoder::WriteNumber(double value) {
    // The JSON library's own shortest form ("1.0", "1e+20"), so the bytes match its dump.
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, static_cast<std::size_t>(end - buffer));
}

void RecordEncoder::WriteScalar(std::int32_t value) {
    WriteScalar(static_cast<std::int64_t>(value));
}

void RecordEncoder::WriteScalar(std::int64_t value) {
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void RecordEncoder::WriteScalar(bool value) {
    text += value ? "true" : "false";
}

void RecordEncoder::WriteScalar(const std::string& value) {
    WriteString(value.data(), value.size());
}

void RecordEncoder::WriteString(const char* begin, std::size_t size) {
    // Printable ASCII without quotes or backslashes stands as it is; anything else
    // (escapes, UTF-8, bytes that are not UTF-8) takes the JSON library's way, which
    // allocates but is rare in a record of ids and numbers.
    bool plain = true;
    for (std::size_t i = 0; i < size && plain; ++i) {
        const auto c = static_cast<unsigned char>(begin[i]);
        plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    }
    if (plain) {
        text += '"';
        text.append(begin, size);
        text += '"';
        return;
    }
    text += nlohmann::ordered_json(std::string(begin, size))
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void RecordEncoder::NoteNonFinite() {
    text += "null";
    if (foundNonFinite) return;
    foundNonFinite = true;
    // The path as the store names it: members joined by '.', elements as "[i]".
    for (const Level& level : levels) {
        if (level.array) {
            nonFinitePath += '[';
            nonFinitePath += std::to_string(level.count - 1);
            nonFinitePath += ']';
        } else if (level.name) {
            if (!nonFinitePath.empty()) nonFinitePath += '.';
            nonFinitePath += level.name;
        }
    }
}

}  // namespace epoch
