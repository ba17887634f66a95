#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/store/JsonFieldReader.h"
#include "platform/store/JsonFieldWriter.h"
#include "platform/store/RecordFields.h"

namespace epoch {

// Converts a record (see RecordFields.h) to a JSON object and back. The object
// keeps the fields in declared order so that a saved file reads like the
// struct. Loading follows the rules of JsonFieldReader: stored fields
// overwrite, missing ones keep the record's values, unknown ones are ignored,
// and values that do not fit keep the field and log an error.
class RecordJson {
public:
    template <Record R>
    static nlohmann::ordered_json ToJson(const R& record) {
        return JsonFieldWriter::Encode(record);
    }

    // `context` names the record in log lines (the save key). Returns false,
    // logging an error and changing nothing, when `stored` is not an object.
    // `problems`, when given, counts the fields that did not fit.
    template <Record R>
    static bool FromJson(const nlohmann::ordered_json& stored, R& record, Log& log, std::string_view context,
                         std::size_t* problems = nullptr) {
        if (!stored.is_object()) {
            LogNotAnObject(log, context);
            return false;
        }
        JsonFieldReader reader(stored, log, context, "", problems);
        VisitRecordFields(record, reader);
        return true;
    }

private:
    static void LogNotAnObject(Log& log, std::string_view context);
};

}  // namespace epoch
