/*
 * Maps presets to trace names and checks that a value is a listed one; a new enumerator needs a
 * case in both switches, or it reads as "Unknown" and counts as not known.
 */
#include "platform/haptics/HapticPreset.h"

namespace epoch {

std::string_view HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::SoftImpact:
            return "SoftImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::Failure:
            return "Failure";
    }
    return "Unknown";
}

bool IsKnownHapticPreset(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::SoftImpact:
        case HapticPreset::MediumImpact:
        case HapticPreset::HeavyImpact:
        case HapticPreset::Failure:
            return true;
    }
    return false;
}

}  // namespace epoch
