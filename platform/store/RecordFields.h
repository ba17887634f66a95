#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace epoch {

// What a persisted record looks like to the save store: a plain struct with a
// member template `template <class V> void VisitFields(V& v)` that calls
// `v.Field("name", member)` for every persisted field in declared order.
// A const overload of VisitFields is optional; without one, saving a const
// record calls the non-const overload through a const_cast, which is sound
// because the writing visitor only reads the members it is handed.

// Accepts any field; used only to ask whether a type has VisitFields.
struct FieldProbe {
    template <class T>
    void Field(const char*, T&) {}
};

template <class R>
concept Record = std::is_class_v<R> && requires(R& record, FieldProbe& probe) {
    record.VisitFields(probe);
};

template <class R, class V>
concept HasConstVisitFields = requires(const R& record, V& visitor) {
    record.VisitFields(visitor);
};

// The field types stored as a single JSON value.
template <class T>
concept ScalarField =
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::int32_t> ||
    std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>;

template <class T>
inline constexpr bool isVectorField = false;
template <class T, class A>
inline constexpr bool isVectorField<std::vector<T, A>> = true;

// Visits a record that is only read (saving). Prefers a const VisitFields.
template <Record R, class V>
void VisitRecordFields(const R& record, V& visitor) {
    if constexpr (HasConstVisitFields<R, V>) {
        record.VisitFields(visitor);
    } else {
        const_cast<R&>(record).VisitFields(visitor);
    }
}

// Visits a record that is filled (loading).
template <Record R, class V>
void VisitRecordFields(R& record, V& visitor) {
    record.VisitFields(visitor);
}

}  // namespace epoch
