/*
 * Converts a float through to_chars, which ignores the locale and adds no terminator.
 */
#include "track/PlainNumber.h"

#include <charconv>

namespace epoch {

std::string PlainNumberText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

}  // namespace epoch
