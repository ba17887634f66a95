#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/store/JsonScalar.h"
#include "platform/store/RecordFields.h"

namespace epoch {

// Visitor that fills a record from a stored JSON object. A stored field
// overwrites the member; a field the object lacks keeps the member's value;
// members the record does not declare are ignored. A stored value that does
// not fit the member (wrong JSON type, null, out of range) keeps the member and
// logs an error naming the record and the field path, e.g.
//   Save store: "PlayerData" field "upgrades[1].level" has the wrong type; keeping 3
// A stored list replaces the list whole; if any element does not fit, the list
// is kept as it was. Elements of record lists start as a value-initialised
// record and are then filled by the same rules. Every report is counted in
// `problemCount` when one is given, so the caller can tell a clean load.
class JsonFieldReader {
public:
    JsonFieldReader(const nlohmann::ordered_json& storedObject, Log& storeLog, std::string_view recordName,
                    std::string fieldPathPrefix, std::size_t* problemCount = nullptr)
        : object(storedObject),
          log(storeLog),
          context(recordName),
          pathPrefix(std::move(fieldPathPrefix)),
          problems(problemCount) {}

    template <class T>
    void Field(const char* name, T& value) {
        const auto found = object.find(name);
        if (found == object.end()) return;
        Read(*found, value, pathPrefix + name);
    }

private:
    template <class T>
    void Read(const nlohmann::ordered_json& stored, T& value, const std::string& path) {
        if constexpr (Record<T>) {
            if (!stored.is_object()) {
                Report(stored.is_null() ? DecodeStatus::Null : DecodeStatus::WrongType, path, "its fields");
                return;
            }
            JsonFieldReader nested(stored, log, context, path + ".", problems);
            VisitRecordFields(value, nested);
        } else if constexpr (isVectorField<T>) {
            ReadList(stored, value, path);
        } else {
            static_assert(ScalarField<T>,
                          "unsupported field type: use float, double, std::int32_t, std::int64_t, "
                          "bool, std::string, a record or a std::vector of one of these");
            const DecodeStatus status = JsonScalar::Decode(stored, value);
            if (status != DecodeStatus::Ok) Report(status, path, JsonScalar::Describe(value));
        }
    }

    template <class List>
    void ReadList(const nlohmann::ordered_json& stored, List& list, const std::string& path) {
        using Element = typename List::value_type;
        static_assert(!isVectorField<Element>, "lists of lists are not a supported field type");
        if (!stored.is_array()) {
            Report(stored.is_null() ? DecodeStatus::Null : DecodeStatus::WrongType, path, DescribeList(list));
            return;
        }
        List loaded;
        loaded.reserve(stored.size());
        for (std::size_t index = 0; index < stored.size(); ++index) {
            const nlohmann::ordered_json& storedElement = stored[index];
            const std::string elementPath = path + "[" + std::to_string(index) + "]";
            Element element{};
            if constexpr (Record<Element>) {
                if (!storedElement.is_object()) {
                    Report(storedElement.is_null() ? DecodeStatus::Null : DecodeStatus::WrongType,
                           elementPath, DescribeList(list));
                    return;
                }
                JsonFieldReader nested(storedElement, log, context, elementPath + ".", problems);
                VisitRecordFields(element, nested);
            } else {
                const DecodeStatus status = JsonScalar::Decode(storedElement, element);
                if (status != DecodeStatus::Ok) {
                    Report(status, elementPath, DescribeList(list));
                    return;
                }
            }
            loaded.push_back(std::move(element));
        }
        list = std::move(loaded);
    }

    template <class List>
    static std::string DescribeList(const List& list) {
        return "the list of " + std::to_string(list.size()) + (list.size() == 1 ? " entry" : " entries");
    }

    void Report(DecodeStatus status, const std::string& path, const std::string& kept);

    const nlohmann::ordered_json& object;
    Log& log;
    std::string_view context;
    std::string pathPrefix;
    // Counts every reported field, nested ones included, when given.
    std::size_t* problems;
};

}  // namespace epoch
