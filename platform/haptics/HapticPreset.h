#pragma once

#include <string_view>

namespace epoch {

// The rich vibration patterns a capable device plays: three impact strengths
// and the triple buzz of a failure.
enum class HapticPreset { SoftImpact, MediumImpact, HeavyImpact, Failure };

// The preset's name as written in traces ("HeavyImpact"); "Unknown" for a value outside the enumeration.
std::string_view HapticPresetName(HapticPreset preset);

// Whether the value is one of the enumeration's (a preset may arrive as a number cast by the caller).
bool IsKnownHapticPreset(HapticPreset preset);

}  // namespace epoch
