#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epoch {

class Log;

// One shop upgrade as the designers authored it: its name, button looks, prices
// and the value it gives at each level. Shared for the whole run; only the
// remote override changes it, and never on disk.
class UpgradeVariable {
public:
    enum class BaseColor { Green = 0, Purple = 1, Red = 2, Yellow = 3, Blue = 4, Orange = 5 };

    std::string UpgradeName;
    std::string upgradeImage;
    BaseColor baseColor = BaseColor::Green;
    std::string DisplayName;
    std::int32_t UpgradeMaxLevel = -1;
    std::vector<float> upgradePrices;
    float initialPrice = 0;
    float priceIncreasePerLevel = 0;
    float priceIncreaseOfIncrease = 0;
    std::vector<float> upgradeValues;
    float upgradeValueIncrease = 0;
    float MaxValue = 0;
    float MinValue = 0;

    // The value at a level: entry L-1 of the list, the list's line extended past its
    // end, or upgradeValueIncrease x L without a list. Not clamped. Levels the list
    // cannot answer (below 1, or above 1 with one entry) use entry 0 and log an error.
    float GetCurrentValue(std::int32_t upgradeLevel, Log& log) const;
    // Overrides the lists (3 or more entries) and the value cap (not -1) from remote data.
    void SetRemoteValues(const std::vector<float>& values, const std::vector<float>& prices, std::int32_t max);

    template <class V>
    void VisitFields(V& v) {
        v.Field("UpgradeName", UpgradeName);
        v.Field("upgradeImage", upgradeImage);
        v.Field("baseColor", baseColor);
        v.Field("DisplayName", DisplayName);
        v.Field("UpgradeMaxLevel", UpgradeMaxLevel);
        v.Field("upgradePrices", upgradePrices);
        v.Field("initialPrice", initialPrice);
        v.Field("priceIncreasePerLevel", priceIncreasePerLevel);
        v.Field("priceIncreaseOfIncrease", priceIncreaseOfIncrease);
        v.Field("upgradeValues", upgradeValues);
        v.Field("upgradeValueIncrease", upgradeValueIncrease);
        v.Field("MaxValue", MaxValue);
        v.Field("MinValue", MinValue);
    }
};

}  // namespace epoch
