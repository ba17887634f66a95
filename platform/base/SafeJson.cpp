#include "platform/base/SafeJson.h"

#include <exception>
#include <new>

namespace epoch {

int SafeJson::NestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

template <class Json>
bool SafeJson::Parse(std::string_view text, Json& out, std::string& error, int maxDepth) {
    if (NestingDepth(text, maxDepth) > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        Json parsed = Json::parse(text.begin(), text.end());
        out = std::move(parsed);
        return true;
    } catch (const nlohmann::json::out_of_range& e) {
        // The library reports numbers beyond the double range (1e400) this way.
        error = std::string("a number is out of range: ") + e.what();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("is not valid JSON: ") + e.what();
    } catch (const std::bad_alloc&) {
        error = "too large to read";
    } catch (const std::exception& e) {
        error = std::string("could not be read: ") + e.what();
    } catch (...) {
        error = "could not be read";
    }
    return false;
}

template <class Json>
FileReadStatus SafeJson::ReadFile(const std::filesystem::path& path, std::size_t maxBytes, Json& out,
                                  std::string& error, int maxDepth) {
    std::string bytes;
    const FileReadStatus status = ReadRegularFile(path, maxBytes, bytes, error);
    if (status != FileReadStatus::Ok) return status;
    return Parse(bytes, out, error, maxDepth) ? FileReadStatus::Ok : FileReadStatus::Failed;
}

template bool SafeJson::Parse(std::string_view, nlohmann::json&, std::string&, int);
template bool SafeJson::Parse(std::string_view, nlohmann::ordered_json&, std::string&, int);
template FileReadStatus SafeJson::ReadFile(const std::filesystem::path&, std::size_t, nlohmann::json&,
                                           std::string&, int);
template FileReadStatus SafeJson::ReadFile(const std::filesystem::path&, std::size_t, nlohmann::ordered_json&,
                                           std::string&, int);

}  // namespace epoch
