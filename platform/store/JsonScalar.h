#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace epoch {

// Outcome of reading one stored JSON value into a field.
enum class DecodeStatus { Ok, WrongType, Null, OutOfRange };

// Converts the scalar field types of a record to and from JSON, and describes
// a value for a log line. Numbers never go through the C or C++ locale: floats
// are written in their shortest exact form with std::to_chars, so a float 0.1
// is stored as 0.1 and reads back as the same float. Non-finite numbers have
// no JSON form and are stored as null.
class JsonScalar {
public:
    static nlohmann::ordered_json Encode(float value);
    static nlohmann::ordered_json Encode(double value);
    static nlohmann::ordered_json Encode(std::int32_t value) { return value; }
    static nlohmann::ordered_json Encode(std::int64_t value) { return value; }
    static nlohmann::ordered_json Encode(bool value) { return value; }
    static nlohmann::ordered_json Encode(const std::string& value) { return value; }

    // Leaves `value` alone unless the status is Ok.
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, float& value);
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, double& value);
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, std::int32_t& value);
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, std::int64_t& value);
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, bool& value);
    static DecodeStatus Decode(const nlohmann::ordered_json& stored, std::string& value);

    // Shortest text that reads back as exactly this number, always with '.'.
    static std::string Format(float value);
    static std::string Format(double value);

    // The value as it appears in a log line ("3", "0.5", "true", "\"Gun\"").
    static std::string Describe(float value) { return Format(value); }
    static std::string Describe(double value) { return Format(value); }
    static std::string Describe(std::int32_t value) { return std::to_string(value); }
    static std::string Describe(std::int64_t value) { return std::to_string(value); }
    static std::string Describe(bool value) { return value ? "true" : "false"; }
    static std::string Describe(const std::string& value);
};

}  // namespace epoch
