/*
 * Works out an upgrade's value at a level and lets remote data replace its lists and cap.
 */
#include "core/UpgradeVariable.h"

#include "platform/base/Log.h"

namespace epoch {

float UpgradeVariable::GetCurrentValue(std::int32_t L, Log& log) const {
    const auto n = static_cast<std::int32_t>(upgradeValues.size());
    if (n == 0) return upgradeValueIncrease * static_cast<float>(L);
    if (L >= 1 && L - 1 < n) return upgradeValues[static_cast<std::size_t>(L - 1)];
    if (L < 1 || n < 2) {
        // The list has no entry for this level and no line to extend.
        log.Error("Upgrade \"" + UpgradeName + "\" has no value for level " + std::to_string(L) + "; using its first value");
        return upgradeValues[0];
    }
    float last = upgradeValues[static_cast<std::size_t>(n - 1)];
    float before = upgradeValues[static_cast<std::size_t>(n - 2)];
    // With values 10, 20, 35 and level 5, n is 3: the last step of 15 is added twice, giving 65.
    return last + (last - before) * static_cast<float>(L - n);
}

void UpgradeVariable::SetRemoteValues(const std::vector<float>& values, const std::vector<float>& prices,
                                      std::int32_t max) {
    // Each list is judged alone, so new values can apply while the authored prices stay.
    if (values.size() >= 3) upgradeValues = values;
    if (prices.size() >= 3) upgradePrices = prices;
    if (max != -1) MaxValue = static_cast<float>(max);
}

}  // namespace epoch
