#pragma once

#include <string>

namespace epoch {

// A number as the shortest text that reads back as the same single-precision value
// (3 shows as 3, 2.5 as 2.5, 0.1 as 0.1): the stackables' counts and the trace lines.
std::string PlainNumberText(float value);

}  // namespace epoch
