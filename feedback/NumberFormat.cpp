/*
 * Turns a single-precision number into decimal text and tests two floats for near equality. Fixed
 * works on a string of seven digits plus a decimal exponent, rounding by hand on the characters,
 * so the result doesn't depend on float arithmetic or the locale. Both functions are pure and
 * share no state.
 */
#include "feedback/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace epoch {

std::string NumberFormat::Fixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const bool negative = std::signbit(value) && value != 0.0f;
    // Seven significant digits, as "d.dddddde±x".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(std::fabs(value)));
    std::string digits;
    // Copying only the digit characters skips the separator, which snprintf takes from the current
    // locale.
    for (const char* p = buffer; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    // digits = 7 significant digits of magnitude; value = 0.d1d2... x 10^(exponent + 1).
    int integerDigits = exponent + 1;
    int keep = integerDigits + decimals;  // digits kept after rounding
    std::string kept;
    if (keep <= 0) {
        // Everything is below the last kept decimal: 0, or one unit there when it rounds up.
        bool up = keep == 0 && digits[0] >= '5';
        kept = std::string(static_cast<std::size_t>(decimals + 1), '0');
        if (up) kept.back() = '1';
        integerDigits = 1;
    } else {
        if (keep < static_cast<int>(digits.size())) {
            kept = digits.substr(0, static_cast<std::size_t>(keep));
            if (digits[static_cast<std::size_t>(keep)] >= '5') {
                int i = keep - 1;
                while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
                if (i >= 0) {
                    ++kept[static_cast<std::size_t>(i)];
                } else {
                    // The carry ran through nines only, so the number gains an integer digit:
                    // 999.96 with one decimal keeps "9999", turns into "10000" and reads "1000.0".
                    kept.insert(kept.begin(), '1');
                    ++integerDigits;
                }
            }
        } else {
            kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
        }
        // 0.05 with two decimals arrives here as "5" with integerDigits -1; two zeros make it
        // "005", split into "0" and "05".
        if (integerDigits <= 0) {
            // 0.00ddd: pad with leading zeros so there is one integer digit.
            kept.insert(0, static_cast<std::size_t>(1 - integerDigits), '0');
            integerDigits = 1;
        }
    }
    std::string integerPart = kept.substr(0, static_cast<std::size_t>(integerDigits));
    std::string fraction = kept.substr(static_cast<std::size_t>(integerDigits));
    std::string text = (negative ? "-" : "") + integerPart;
    if (decimals > 0) text += "." + fraction;
    return text;
}

bool NumberFormat::Approximately(float a, float b) {
    // The floor keeps the tolerance above zero, otherwise the strict comparison would reject 0
    // against 0. NaN compares false with anything.
    const float smallest = 1.401298e-45f;
    return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), smallest * 8.0f);
}

}  // namespace epoch
