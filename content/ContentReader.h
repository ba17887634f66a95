#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch {

// Problems found in content files, each naming the file and the JSON path.
class ContentReport {
public:
    void Add(const std::string& file, const std::string& path, const std::string& message) {
        problems.push_back(file + ": " + (path.empty() ? "" : path + ": ") + message);
    }
    const std::vector<std::string>& Problems() const { return problems; }
    bool Ok() const { return problems.empty(); }

private:
    std::vector<std::string> problems;
};

// Names of an enumeration's values in content files. Specialise for each enum
// that content may set: a static array of {name, value} pairs.
template <class E>
struct EnumNames;

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::values)>> : std::true_type {};

// Reads a record's fields from a content JSON object, strictly: a field of the
// wrong type and a key the record does not have are reported (with the file and
// the JSON path); fields the object lacks keep their authored defaults.
class ContentReader {
public:
    ContentReader(const nlohmann::json& source, ContentReport& problems, std::string fileName,
                  std::string jsonPath)
        : object(source), report(problems), file(std::move(fileName)), path(std::move(jsonPath)) {}

    // Reads and parses a content file through SafeJson (regular files only, size
    // and depth limits); a missing, unreadable or broken file is reported under
    // `name` (the path shown to designers) and gives false.
    static bool ReadFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out,
                         ContentReport& report);
    // The two halves of ReadFile: the file's bytes, and their parse (the same reports).
    static bool ReadText(const std::filesystem::path& path, const std::string& name, std::string& bytes,
                         ContentReport& report);
    static bool ParseText(std::string_view bytes, const std::string& name, nlohmann::json& out,
                          ContentReport& report);

    // A JSON number that fits a float; false for anything else (1e39, not a number).
    static bool ReadFloat(const nlohmann::json& j, double& value);

    // Reads a record and reports the keys it did not use.
    template <class R>
    static void Read(const nlohmann::json& source, R& record, ContentReport& report, const std::string& file,
                     const std::string& path) {
        if (!source.is_object()) {
            report.Add(file, path, "expected an object");
            return;
        }
        ContentReader reader(source, report, file, path);
        record.VisitFields(reader);
        reader.ReportUnknownKeys();
    }

    template <class T>
    void Field(const char* name, T& value) {
        Use(name);
        auto found = object.find(name);
        if (found == object.end()) return;
        ReadValueAt(*found, value, [&] { return Join(name); });
    }

    // Keys the caller reads itself (not fields of the record).
    void Allow(const char* name) { Use(name); }

    void ReportUnknownKeys() {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!Used(it.key())) report.Add(file, Join(it.key()), "unknown field");
    }

    ContentReport& Report() { return report; }
    const std::string& File() const { return file; }

    template <class T>
    bool ReadValue(const nlohmann::json& j, T& value, const std::string& at) {
        return ReadValueAt(j, value, [&at] { return at; });
    }

    static bool ParseColor(const nlohmann::json& j, Color& out);

private:
    // ReadValue with the value's path made by `at()` only when it is needed (a problem or
    // a nested record), so reading well-formed content builds no path texts.
    template <class T, class At>
    bool ReadValueAt(const nlohmann::json& j, T& value, const At& at) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Wrong(at(), "true or false");
            value = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(HasEnumNames<T>::value, "specialise EnumNames for this enumeration");
            if (!j.is_string()) return Wrong(at(), "a name");
            for (const auto& [name, v] : EnumNames<T>::values)
                if (j.get_ref<const std::string&>() == name) {
                    value = v;
                    return true;
                }
            std::string names;
            for (const auto& [name, v] : EnumNames<T>::values)
                names += (names.empty() ? "" : ", ") + std::string(name);
            report.Add(file, at(), "unknown value \"" + j.get<std::string>() + "\" (one of: " + names + ")");
            return false;
        } else if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) return Wrong(at(), "a whole number");
            // Above the signed 64-bit range the stored number is unsigned and would read back negative.
            if (j.is_number_unsigned() &&
                j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Wrong(at(), "a whole number in range");
            auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                return Wrong(at(), "a whole number in range");
            value = static_cast<T>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) return Wrong(at(), "a number");
            double number = 0;
            if (!ReadFloat(j, number)) return Wrong(at(), "a number in the float range");
            value = static_cast<T>(number);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return Wrong(at(), "a text");
            value = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, Vec3>) {
            if (!j.is_array() || j.size() != 3) return Wrong(at(), "[x, y, z]");
            Vec3 read = value;
            for (int i = 0; i < 3; ++i) {
                double number = 0;
                if (!ReadFloat(j[static_cast<std::size_t>(i)], number))
                    return Wrong(at(), "[x, y, z] of numbers in the float range");
                read[i] = static_cast<float>(number);
            }
            value = read;
        } else if constexpr (std::is_same_v<T, Color>) {
            // "#RRGGBB" or "#RRGGBBAA", as colour pickers give them, or [r, g, b, a] in 0..1.
            if (!ParseColor(j, value))
                return Wrong(at(), "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return Wrong(at(), "a list");
            T list;
            for (std::size_t i = 0; i < j.size(); ++i) {
                typename T::value_type element{};
                if (!ReadValueAt(j[i], element, [&at, i] { return at() + "[" + std::to_string(i) + "]"; }))
                    return false;
                list.push_back(std::move(element));
            }
            value = std::move(list);
        } else {
            // A nested record.
            if (!j.is_object()) return Wrong(at(), "an object");
            ContentReader nested(j, report, file, at());
            value.VisitFields(nested);
            nested.ReportUnknownKeys();
        }
        return true;
    }

    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    void Use(const char* name) {
        if (usedCount < kInlineKeys)
            usedInline[usedCount++] = name;
        else
            usedMore.emplace_back(name);
    }
    bool Used(std::string_view key) const {
        for (std::size_t i = 0; i < usedCount; ++i)
            if (usedInline[i] == key) return true;
        return std::find(usedMore.begin(), usedMore.end(), key) != usedMore.end();
    }

    std::string Join(const std::string& name) const { return path.empty() ? name : path + "." + name; }
    bool Wrong(const std::string& at, const char* expected) {
        report.Add(file, at, std::string("wrong type: expected ") + expected);
        return false;
    }

    const nlohmann::json& object;
    ContentReport& report;
    std::string file;
    std::string path;
    // The keys read or allowed: names the callers spell in the code, few per record, so
    // they are kept in place and looked through.
    static constexpr std::size_t kInlineKeys = 24;
    std::string_view usedInline[kInlineKeys];
    std::size_t usedCount = 0;
    std::vector<std::string_view> usedMore;
};

}  // namespace epoch
