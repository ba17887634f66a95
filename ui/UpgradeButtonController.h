#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "core/UpgradeVariable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiActionList.h"
#include "platform/ui/UiColor.h"

namespace epoch {

class AgeController;
class Button;
class Image;
class SliderController;
class Text;

// One button of the upgrade shop, bound to one upgrade definition: it shows the
// upgrade's name, icon, level and price, is enabled only while the banked money
// covers the price, turns into a "MAX" button past the purchase limit, and checks
// itself again after every money change. Its click buys the upgrade and triggers
// that upgrade's effect.
class UpgradeButtonController : public Component {
public:
    EPOCH_COMPONENT(UpgradeButtonController)

    static UpgradeButtonControllerChannels& Events(Engine& engine) {
        return ChannelsOf<UpgradeButtonControllerChannels>(engine);
    }

    // Authored; without a definition the button hides itself.
    std::shared_ptr<UpgradeVariable> upgradeVar;
    ComponentHandle<Text> buttonNameLabel;
    ComponentHandle<Image> buttonMoneyIcon;
    ComponentHandle<Image> buttonMiddleIcon;
    ComponentHandle<Text> buttonLevelText;
    ComponentHandle<Text> buttonPriceText;
    ObjectHandle sphereEffect;
    ObjectHandle shineEffect;
    // Taken from the own object when enabled.
    ComponentHandle<Button> button;
    // Copied from the shop panel when enabled.
    UiColor enabledColor;
    UiColor disabledColor;
    // Price of the next purchase; 0 until first computed.
    float currentUpgradePrice = 0;
    // The background picture chosen by the definition's base colour.
    std::string baseColorImage;
    // The game controller's age controller, taken on the first frame.
    ComponentHandle<AgeController> _ageController;
    // Authored: a small screen burst restarted by every purchase (may be empty).
    ObjectHandle purchaseBurst;

    // Listener of the money channel; also run on the first frame. Only banked money counts.
    virtual void CheckAvailability(float totalCollectable, float sessionCollectable);
    // The click: pays, raises the level, plays the sound and applies the upgrade's effect.
    virtual void Upgrade();
    virtual void EnableButton();
    virtual void MaxButton();
    virtual void DisableButton();

    void SetButtonImageAndName();
    // Price of the purchase made at a level: the explicit list, then steps growing
    // by priceIncreaseOfIncrease. A level below 1 (an upgrade the record lacks) is
    // priced as level 1.
    float CalculateCurrentPrice(std::int32_t currentUpgradeLevel) const;
    // Completion of the starting-age slider fill: every later level starts one age on.
    void InitialYearUpgraded(std::int32_t newLevel);

    // A price as a plain decimal number: 120, 37.5.
    static std::string FormatPrice(float price);

    template <class V>
    void VisitFields(V& v) {
        v.Field("upgradeVar", upgradeVar);
        v.Field("buttonNameLabel", buttonNameLabel);
        v.Field("buttonMoneyIcon", buttonMoneyIcon);
        v.Field("buttonMiddleIcon", buttonMiddleIcon);
        v.Field("buttonLevelText", buttonLevelText);
        v.Field("buttonPriceText", buttonPriceText);
        v.Field("sphereEffect", sphereEffect);
        v.Field("shineEffect", shineEffect);
        v.Field("purchaseBurst", purchaseBurst);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    // The looks shared by the enabled and disabled states.
    void ShowPurchasable(bool enabled);
    std::int32_t CurrentLevel();
    // Whether the starting age cannot advance any further.
    bool AtLastAge();
    // The slider on the first child of the first child of the slider bar.
    SliderController* ShopSlider();

    UiActionToken clickToken;
    bool hasClick = false;
    std::int32_t shownLevel = 0;
};

}  // namespace epoch
