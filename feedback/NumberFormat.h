#pragma once

#include <string>

namespace epoch {

// Locale-free number text in the counters' style: the single-precision value is
// first rounded to 7 significant digits, then to a fixed number of decimals with
// halves away from zero; a point as separator and a leading minus for negatives.
class NumberFormat {
public:
    static std::string Fixed(float value, int decimals);
    // |a - b| below a millionth of the larger magnitude (or a few smallest floats).
    static bool Approximately(float a, float b);
};

}  // namespace epoch
