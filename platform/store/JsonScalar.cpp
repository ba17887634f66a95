#include "platform/store/JsonScalar.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace epoch {

namespace {

using Json = nlohmann::ordered_json;

template <class Number>
std::string FormatShortest(Number value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads any JSON number as a double; integers above 2^53 lose precision,
// which is acceptable for fields declared as floating point.
DecodeStatus DecodeNumber(const Json& stored, double& value) {
    if (stored.is_null()) return DecodeStatus::Null;
    if (!stored.is_number()) return DecodeStatus::WrongType;
    const double number = stored.get<double>();
    // The parser already refuses literals such as 1e999; stay safe should one get through.
    if (!std::isfinite(number)) return DecodeStatus::OutOfRange;
    value = number;
    return DecodeStatus::Ok;
}

template <class Integer>
DecodeStatus DecodeInteger(const Json& stored, Integer& value) {
    if (stored.is_null()) return DecodeStatus::Null;
    if (stored.is_number_unsigned()) {
        const auto number = stored.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max()))
            return DecodeStatus::OutOfRange;
        value = static_cast<Integer>(number);
        return DecodeStatus::Ok;
    }
    if (stored.is_number_integer()) {
        const auto number = stored.get<std::int64_t>();
        if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max())
            return DecodeStatus::OutOfRange;
        value = static_cast<Integer>(number);
        return DecodeStatus::Ok;
    }
    return DecodeStatus::WrongType;
}

}  // namespace

Json JsonScalar::Encode(float value) {
    if (!std::isfinite(value)) return nullptr;
    // A float widened to double prints as 0.10000000149011612; going through the
    // float's own shortest text gives the double nearest 0.1, which prints as 0.1
    // and narrows back to the very same float.
    char buffer[64];
    const std::to_chars_result text = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = 0.0;
    std::from_chars(buffer, text.ptr, widened);
    return widened;
}

Json JsonScalar::Encode(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

DecodeStatus JsonScalar::Decode(const Json& stored, float& value) {
    double number = 0.0;
    const DecodeStatus status = DecodeNumber(stored, number);
    if (status != DecodeStatus::Ok) return status;
    // Halfway between the largest float and 2^128: anything from here on would round to infinity.
    constexpr double firstOverflow = 0x1.ffffffp127;
    if (std::abs(number) >= firstOverflow) return DecodeStatus::OutOfRange;
    value = static_cast<float>(number);
    return DecodeStatus::Ok;
}

DecodeStatus JsonScalar::Decode(const Json& stored, double& value) {
    return DecodeNumber(stored, value);
}

DecodeStatus JsonScalar::Decode(const Json& stored, std::int32_t& value) {
    return DecodeInteger(stored, value);
}

DecodeStatus JsonScalar::Decode(const Json& stored, std::int64_t& value) {
    return DecodeInteger(stored, value);
}

DecodeStatus JsonScalar::Decode(const Json& stored, bool& value) {
    if (stored.is_null()) return DecodeStatus::Null;
    if (!stored.is_boolean()) return DecodeStatus::WrongType;
    value = stored.get<bool>();
    return DecodeStatus::Ok;
}

DecodeStatus JsonScalar::Decode(const Json& stored, std::string& value) {
    if (stored.is_null()) return DecodeStatus::Null;
    if (!stored.is_string()) return DecodeStatus::WrongType;
    value = stored.get<std::string>();
    return DecodeStatus::Ok;
}

std::string JsonScalar::Format(float value) {
    return FormatShortest(value);
}

std::string JsonScalar::Format(double value) {
    return FormatShortest(value);
}

std::string JsonScalar::Describe(const std::string& value) {
    // Bytes that are not UTF-8 are shown as U+FFFD rather than failing the log line.
    return Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace epoch
