#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RemoteVariablesSO.h"
#include "core/UpgradeVariable.h"
#include "platform/scene/Component.h"

namespace epoch {

class RemoteConfig;

// Applies the publisher's remote tuning at its creation: three scalar values into
// the remote-variables asset and, for four shop upgrades, their value list, price
// list and value cap. The assets are shared for the whole run, so what is applied
// holds for every later reader; it sits in Level Base, so values the client holds
// by a level load apply from that load on.
class RemoteVariables : public Component {
public:
    EPOCH_COMPONENT(RemoteVariables)

    // Before the game controller, so the whole scene sees the tuned assets.
    static constexpr int kExecutionOrder = -1100;
    int ExecutionOrder() const override { return kExecutionOrder; }

    // Authored references; which upgrade stands behind each slot is content.
    std::shared_ptr<RemoteVariablesSO> variables;
    std::shared_ptr<UpgradeVariable> firstUpgrade;
    std::shared_ptr<UpgradeVariable> secondUpgrade;
    std::shared_ptr<UpgradeVariable> thirdUpgrade;
    std::shared_ptr<UpgradeVariable> fourthUpgrade;

    // Reads every key from the engine's remote-configuration client and applies it.
    void SetRemoteVariables();

    // Splits on every comma, keeping empty pieces ("5,,7" gives three pieces).
    static std::vector<std::string> SplitToArray(std::string_view str);
    // Parses every piece as a decimal number with a point, whatever the device's
    // language (no locale, no exceptions); spaces around a piece are allowed.
    // Nothing when a piece is not a finite number; badPiece then receives it.
    static std::optional<std::vector<float>> ConvertStringArrayToFloatArray(
        const std::vector<std::string>& tmpArray, std::string* badPiece = nullptr);
    // The same for whole numbers.
    static std::optional<std::vector<std::int32_t>> ConvertStringArrayToIntArray(
        const std::vector<std::string>& tmpArray, std::string* badPiece = nullptr);

protected:
    void OnCreate() override;

private:
    // A number list key: the parsed list, or the default's when the key's text has
    // a piece that is not a number (logged, naming the key and the piece).
    std::vector<float> ReadList(const RemoteConfig& remote, const std::string& key);
};

}  // namespace epoch
