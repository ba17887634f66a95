#include "platform/base/SafeJson.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>

namespace epoch {

namespace {

// A strict reader for the common case of outside JSON: printable ASCII texts with the
// short escapes, numbers, literals, lists and objects, no deeper than the limit. It
// builds the same document the library's parser builds (the same number kinds, the
// later of two equal keys kept) at a fraction of the library's cost, and declines
// everything else (a syntax error, a non-ASCII byte, a \u escape, a number beyond the
// double range, too deep a nesting): the library's parser then reads the text and
// words the failure, so every reason reported stays the library's own. With kBuild
// false it only checks, and may pick out one text value of the top object.
template <class Json, bool kBuild>
class QuickReader {
public:
    // The reader recurses once per level, so it never goes deeper than the default limit
    // whatever a caller allows; deeper documents are the library's (its parser keeps its
    // own stack).
    QuickReader(std::string_view text, int maxDepth)
        : at(text.data()), end(text.data() + text.size()), limit(std::min(maxDepth, SafeJson::kMaxDepth)) {}

    // The top object's value of the key `name` is kept in `value` while checking; Seen
    // counts the key, WatchedWasText tells whether every one of its values was a text.
    void Watch(std::string_view name, std::string* value) {
        watchedKey = name;
        watchedValue = value;
    }
    int Seen() const { return seen; }
    bool WatchedWasText() const { return watchedText; }

    bool Document(Json* out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return at == end;
    }

private:
    void SkipSpace() {
        while (at != end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
    }

    bool Value(Json* out, int depth) {
        if (at == end) return false;
        switch (*at) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"':
                if constexpr (kBuild) {
                    std::string text;
                    if (!Text(&text)) return false;
                    *out = std::move(text);
                    return true;
                } else {
                    return Text(nullptr);
                }
            case 't':
                return Literal("true", 4) && Set(out, true);
            case 'f':
                return Literal("false", 5) && Set(out, false);
            case 'n':
                return Literal("null", 4) && Set(out, nullptr);
            default:
                return Number(out);
        }
    }

    template <class V>
    static bool Set(Json* out, V value) {
        if constexpr (kBuild) *out = value;
        (void)out;
        (void)value;
        return true;
    }

    bool Literal(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(end - at) < length || std::memcmp(at, word, length) != 0) return false;
        at += length;
        return true;
    }

    bool Object(Json* out, int depth) {
        if (depth > limit) return false;
        ++at;  // '{'
        typename Json::object_t* members = nullptr;
        if constexpr (kBuild) {
            *out = Json::object();
            members = out->template get_ptr<typename Json::object_t*>();
        }
        SkipSpace();
        if (at != end && *at == '}') {
            ++at;
            return true;
        }
        while (true) {
            if (at == end || *at != '"') return false;
            const bool watched = !kBuild && depth == 1 && watchedValue;
            std::string* keyOut = nullptr;
            if constexpr (kBuild) {
                key.clear();
                keyOut = &key;
            } else if (watched) {
                key.clear();
                keyOut = &key;
            }
            if (!Text(keyOut)) return false;
            SkipSpace();
            if (at == end || *at != ':') return false;
            ++at;
            SkipSpace();
            if constexpr (kBuild) {
                // A repeated key keeps its first place and takes the later value, as the library's
                // parser does. Keys mostly come in order, so the place is looked for at the end first.
                Json* slotAt = nullptr;
                if constexpr (requires { members->emplace_hint(members->end(), key, Json()); })
                    slotAt = &members->emplace_hint(members->end(), key, Json())->second;
                else
                    slotAt = &(*members)[key];
                Json& slot = *slotAt;
                if (!Value(&slot, depth)) return false;
            } else if (watched && key == watchedKey) {
                ++seen;
                if (at != end && *at == '"') {
                    watchedValue->clear();
                    if (!Text(watchedValue)) return false;
                } else {
                    watchedText = false;
                    if (!Value(nullptr, depth)) return false;
                }
            } else {
                if (!Value(nullptr, depth)) return false;
            }
            SkipSpace();
            if (at == end) return false;
            if (*at == ',') {
                ++at;
                SkipSpace();
                continue;
            }
            if (*at != '}') return false;
            ++at;
            return true;
        }
    }

    bool Array(Json* out, int depth) {
        if (depth > limit) return false;
        ++at;  // '['
        typename Json::array_t* elements = nullptr;
        if constexpr (kBuild) {
            *out = Json::array();
            elements = out->template get_ptr<typename Json::array_t*>();
        }
        SkipSpace();
        if (at != end && *at == ']') {
            ++at;
            return true;
        }
        while (true) {
            Json* element = nullptr;
            if constexpr (kBuild) element = &elements->emplace_back();
            if (!Value(element, depth)) return false;
            SkipSpace();
            if (at == end) return false;
            if (*at == ',') {
                ++at;
                SkipSpace();
                continue;
            }
            if (*at != ']') return false;
            ++at;
            return true;
        }
    }

    // A text at `at` (its opening quote); decoded into `out` when given.
    bool Text(std::string* out) {
        ++at;  // '"'
        while (true) {
            const char* run = at;
            while (at != end) {
                const auto c = static_cast<unsigned char>(*at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++at;
            }
            if (out) out->append(run, at);
            if (at == end) return false;
            if (*at == '"') {
                ++at;
                return true;
            }
            if (*at != '\\') return false;  // a control character, or a byte the library checks as UTF-8
            if (++at == end) return false;
            char decoded = 0;
            switch (*at) {
                case '"':
                    decoded = '"';
                    break;
                case '\\':
                    decoded = '\\';
                    break;
                case '/':
                    decoded = '/';
                    break;
                case 'b':
                    decoded = '\b';
                    break;
                case 'f':
                    decoded = '\f';
                    break;
                case 'n':
                    decoded = '\n';
                    break;
                case 'r':
                    decoded = '\r';
                    break;
                case 't':
                    decoded = '\t';
                    break;
                default:
                    return false;  // \u and anything else: the library's parser decides
            }
            if (out) out->push_back(decoded);
            ++at;
        }
    }

    bool Number(Json* out) {
        const char* start = at;
        const SafeJson::NumberText scanned = SafeJson::ScanNumber(at, end);
        if (!scanned.end) return false;
        at = scanned.end;
        const bool negative = scanned.negative;
        const bool fraction = scanned.fraction;
        const bool exponent = scanned.exponent;
        const std::size_t length = static_cast<std::size_t>(at - start);
        if constexpr (!kBuild) {
            // Without an exponent a number of fewer than 300 characters is below 1e300, well
            // inside the double range; others are converted to be sure.
            if (!exponent && length < 300) return true;
        }
        if (!fraction && !exponent && !negative && length <= 19) {
            // Up to 19 digits fit 64 bits: strtoull's value, without its set-up.
            std::uint64_t value = 0;
            for (const char* digit = start; digit != at; ++digit)
                value = value * 10 + static_cast<std::uint64_t>(*digit - '0');
            return SetNumber(out, value);
        }
        if (fraction || exponent) {
            // A correctly rounded conversion gives strtod's double without the copy, the
            // locale's decimal point and strtod's set-up; anything it does not take (a
            // number out of its range) goes the library's way below.
            double value = 0;
            const auto [stop, error] = std::from_chars(start, at, value);
            if (error == std::errc() && stop == at) {
                if (!std::isfinite(value)) return false;
                return SetNumber(out, value);
            }
        }
        // The library converts a copy of the number's characters, the decimal point the
        // C locale's, with strtoull / strtoll (whole numbers that fit) or strtod.
        number.assign(start, length);
        if (fraction) number[static_cast<std::size_t>(std::find(start, at, '.') - start)] = decimalPoint;
        char* stop = nullptr;
        if (!fraction && !exponent) {
            errno = 0;
            if (negative) {
                const long long value = std::strtoll(number.c_str(), &stop, 10);
                if (errno == 0) return SetNumber(out, static_cast<std::int64_t>(value));
            } else {
                const unsigned long long value = std::strtoull(number.c_str(), &stop, 10);
                if (errno == 0) return SetNumber(out, static_cast<std::uint64_t>(value));
            }
        }
        const double value = std::strtod(number.c_str(), &stop);
        if (!std::isfinite(value)) return false;  // the library reports it out of range
        return SetNumber(out, value);
    }

    template <class V>
    bool SetNumber(Json* out, V value) {
        if constexpr (kBuild) {
            if constexpr (std::is_same_v<V, std::int64_t>)
                *out = static_cast<typename Json::number_integer_t>(value);
            else if constexpr (std::is_same_v<V, std::uint64_t>)
                *out = static_cast<typename Json::number_unsigned_t>(value);
            else
                *out = static_cast<typename Json::number_float_t>(value);
        }
        (void)out;
        (void)value;
        return true;
    }

    static char DecimalPoint() {
        const std::lconv* conventions = std::localeconv();
        return conventions == nullptr || conventions->decimal_point == nullptr ? '.'
                                                                               : *conventions->decimal_point;
    }

    const char* at;
    const char* end;
    int limit;
    std::string key;
    std::string number;
    char decimalPoint = DecimalPoint();
    std::string_view watchedKey;
    std::string* watchedValue = nullptr;
    int seen = 0;
    bool watchedText = true;
};

}  // namespace

bool SafeJson::TopLevelText(std::string_view text, std::string_view key, std::string& value, int maxDepth) {
    try {
        QuickReader<nlohmann::json, false> reader(text, maxDepth);
        std::string found;
        reader.Watch(key, &found);
        if (!reader.Document(nullptr) || reader.Seen() != 1 || !reader.WatchedWasText()) return false;
        value = std::move(found);
        return true;
    } catch (...) {
        return false;  // out of memory for the value: the full parse reports it
    }
}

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

SafeJson::NumberText SafeJson::ScanNumber(const char* at, const char* end) {
    const auto digit = [&] { return at != end && *at >= '0' && *at <= '9'; };
    NumberText scanned;
    scanned.negative = at != end && *at == '-';
    if (scanned.negative) ++at;
    if (at == end) return {};
    if (*at == '0') {
        ++at;
    } else if (digit()) {
        while (digit()) ++at;
    } else {
        return {};
    }
    if (at != end && *at == '.') {
        scanned.fraction = true;
        ++at;
        if (!digit()) return {};
        while (digit()) ++at;
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        scanned.exponent = true;
        ++at;
        if (at != end && (*at == '+' || *at == '-')) ++at;
        if (!digit()) return {};
        while (digit()) ++at;
    }
    scanned.end = at;
    return scanned;
}

template <class Json>
bool SafeJson::Parse(std::string_view text, Json& out, std::string& error, int maxDepth) {
    try {
        Json quick;
        if (QuickReader<Json, true>(text, maxDepth).Document(&quick)) {
            out = std::move(quick);
            return true;
        }
    } catch (...) {
        // Out of memory on the way: the library's parser below meets it too and words it.
    }
    // Declined by the quick reader: the depth check and the library's parser find and word the reason.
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
