/*
 * Turns the members of a parsed JSON object into typed C++ values, logging an error that names the
 * path when a value is unusable. Each typed read looks its key up through Find, tests the kind
 * before converting, and writes the output only after the whole value has passed, so a default set
 * by the caller survives a failure. Callers build paths with Member and Element as they descend;
 * the reader itself holds only the log and a message prefix.
 */
#include "platform/anim/AnimJsonReader.h"

#include <cmath>
#include <limits>

namespace epoch {

// The point goes in only after a non-empty parent: "clips[0]" and "length" give "clips[0].length",
// while an empty parent gives plain "length".
std::string AnimJsonReader::Member(std::string_view parent, std::string_view key) {
    std::string path(parent);
    if (!path.empty()) path += '.';
    path += key;
    return path;
}

std::string AnimJsonReader::Element(std::string_view parent, std::size_t index) {
    std::string path(parent);
    path += '[';
    path += std::to_string(index);
    path += ']';
    return path;
}

// The problem continues a sentence whose subject is the quoted path, so it starts with a verb, as
// in "is missing".
void AnimJsonReader::Error(std::string_view path, std::string_view problem) {
    std::string line = context;
    line.append(": \"").append(path).append("\" ").append(problem);
    log.Error(line);
}

// The result points into the caller's document and lasts only as long as that value does. A key
// holding null counts as present, so even an optional one goes on to fail the caller's kind test
// and is logged.
const nlohmann::json* AnimJsonReader::Find(const nlohmann::json& object, std::string_view objectPath,
                                           const char* key, bool required) {
    const auto found = object.find(key);
    if (found == object.end()) {
        if (required) Error(Member(objectPath, key), "is missing");
        return nullptr;
    }
    return &*found;
}

bool AnimJsonReader::ReadString(const nlohmann::json& object, std::string_view objectPath, const char* key,
                                std::string& out, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return false;
    if (!value->is_string()) {
        Error(Member(objectPath, key), "must be a string");
        return false;
    }
    out = value->get<std::string>();
    return true;
}

bool AnimJsonReader::ReadFloat(const nlohmann::json& object, std::string_view objectPath, const char* key,
                               float& out, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return false;
    // The kind is tested first because get<double>() throws on a string or an array. Integers pass
    // too, so 1 serves as well as 1.0.
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        Error(Member(objectPath, key), "must be a number");
        return false;
    }
    out = value->get<float>();
    return true;
}

bool AnimJsonReader::ReadInt(const nlohmann::json& object, std::string_view objectPath, const char* key,
                             int& out, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return false;
    // A float counts as whole when cutting its fraction changes nothing: 3.0 passes and 2.5 does
    // not.
    const bool whole = value->is_number_integer() ||
                       (value->is_number_float() && std::trunc(value->get<double>()) == value->get<double>());
    // The limits are compared as double, before the cast, since casting an out-of-range double to
    // int is undefined. The 0.0 merely avoids a throwing get on a non-number, which `whole`
    // already rules out.
    const double number = value->is_number() ? value->get<double>() : 0.0;
    if (!whole || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        Error(Member(objectPath, key), "must be a whole number");
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

bool AnimJsonReader::ReadBool(const nlohmann::json& object, std::string_view objectPath, const char* key,
                              bool& out, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return false;
    if (!value->is_boolean()) {
        Error(Member(objectPath, key), "must be true or false");
        return false;
    }
    out = value->get<bool>();
    return true;
}

bool AnimJsonReader::ReadVec3(const nlohmann::json& object, std::string_view objectPath, const char* key,
                              Vec3& out, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return false;
    bool ok = value->is_array() && value->size() == 3;
    // Having `ok` in the condition means an array of the wrong size is never indexed, and the
    // first bad element ends the scan. Whichever element fails, one error is logged for the whole
    // vector.
    for (std::size_t i = 0; ok && i < 3; ++i) {
        ok = (*value)[i].is_number() && std::isfinite((*value)[i].get<double>());
    }
    if (!ok) {
        Error(Member(objectPath, key), "must be an array of three numbers");
        return false;
    }
    out = {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
    return true;
}

const nlohmann::json* AnimJsonReader::ReadArray(const nlohmann::json& object, std::string_view objectPath,
                                                const char* key, bool required) {
    const nlohmann::json* value = Find(object, objectPath, key, required);
    if (value == nullptr) return nullptr;
    if (!value->is_array()) {
        Error(Member(objectPath, key), "must be an array");
        return nullptr;
    }
    // An empty array is a success and comes back non-null, so a caller's loop simply runs zero
    // times.
    return value;
}

}  // namespace epoch
