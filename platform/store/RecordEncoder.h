#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/RecordFields.h"

namespace epoch {

// Writes a record (see RecordFields.h) as the save store keeps it: a JSON object
// with the fields in declared order, indented by two spaces, ending in a newline;
// the very bytes of RecordJson::ToJson(record) dumped with indent 2 and invalid
// UTF-8 replaced. The text goes into a buffer kept from one record to the next, so
// once a save has reached its size a later save allocates nothing: the store saves
// the player's record on every pickup.
//
// A number that is not finite has no JSON form: it is written as null (as the
// JSON library writes it) and the path of the first one ("stats.distance",
// "lanes[1]") is kept, so the store can refuse the record and say why.
class RecordEncoder {
public:
    RecordEncoder() { levels.reserve(16); }

    // Replaces the text with `record`'s; false when a number in it is not finite.
    template <Record R>
    bool Encode(const R& record) {
        text.clear();
        nonFinitePath.clear();
        foundNonFinite = false;
        levels.clear();
        WriteRecord(record);
        text += '\n';
        return !foundNonFinite;
    }

    const std::string& Text() const { return text; }
    // The first non-finite number's path; empty when there was none.
    const std::string& NonFinitePath() const { return nonFinitePath; }

    // The visitor's step: one member of the record being written.
    template <class T>
    void Field(const char* name, const T& value) {
        BeginMember(name);
        WriteValue(value);
        levels.back().name = nullptr;
    }

private:
    // One open object or array: how many entries it has so far, and the name of
    // the member or the index of the element being written (for a non-finite path).
    struct Level {
        std::size_t count = 0;
        const char* name = nullptr;
        bool array = false;
    };

    template <class R>
    void WriteRecord(const R& record) {
        Open('{', false);
        VisitRecordFields(record, *this);
        Close('}');
    }

    template <class T>
    void WriteValue(const T& value) {
        if constexpr (Record<T>) {
            WriteRecord(value);
        } else if constexpr (isVectorField<T>) {
            Open('[', true);
            for (const auto& element : value) {
                BeginElement();
                WriteValue(element);
            }
            Close(']');
        } else {
            static_assert(ScalarField<T>, "unsupported field type (see JsonFieldWriter)");
            WriteScalar(value);
        }
    }

    void Open(char bracket, bool array);
    void Close(char bracket);
    // Starts an entry of the innermost level: its separator, line and indent.
    void BeginEntry();
    void BeginMember(const char* name);
    void BeginElement();
    void WriteScalar(float value);
    void WriteScalar(double value);
    void WriteScalar(std::int32_t value);
    void WriteScalar(std::int64_t value);
    void WriteScalar(bool value);
    void WriteScalar(const std::string& value);
    void WriteNumber(double value);
    void WriteString(const char* begin, std::size_t size);
    void NoteNonFinite();

    std::string text;
    std::string nonFinitePath;
    bool foundNonFinite = false;
    std::vector<Level> levels;
};

}  // namespace epoch
