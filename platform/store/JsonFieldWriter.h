/*
 * Encodes a record by having VisitRecordFields call Field, which stores each encoded value under
 * its name. Encode handles nesting by recursion: a record gets a fresh writer, a list encodes its
 * elements one by one, and a scalar goes to JsonScalar.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "platform/store/JsonScalar.h"
#include "platform/store/RecordFields.h"

namespace epoch {

// Visitor that turns a record into a JSON object, one member per field in
// declared order. Nested records become objects and lists become arrays.
class JsonFieldWriter {
public:
    template <class T>
    void Field(const char* name, const T& value) {
        object[name] = Encode(value);
    }

    // Moves the object out, so this is the last call to make on a writer.
    nlohmann::ordered_json TakeObject() { return std::move(object); }

    template <class T>
    static nlohmann::ordered_json Encode(const T& value) {
        if constexpr (Record<T>) {
            JsonFieldWriter nested;
            VisitRecordFields(value, nested);
            return nested.TakeObject();
        } else if constexpr (isVectorField<T>) {
            static_assert(!isVectorField<typename T::value_type>,
                          "lists of lists are not a supported field type");
            // Starting from an explicit array makes an empty list come out as [] rather than null.
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& element : value) array.push_back(Encode(element));
            return array;
        } else {
            static_assert(ScalarField<T>,
                          "unsupported field type: use float, double, std::int32_t, std::int64_t, "
                          "bool, std::string, a record or a std::vector of one of these");
            return JsonScalar::Encode(value);
        }
    }

private:
    // Starts as an object, so a record without fields gives {} rather than null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

}  // namespace epoch
