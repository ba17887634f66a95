/*
 * Runs one shop button from showing its price to applying its purchase. OnEnable hooks up the
 * click and the money channel, OnStart makes the first check, and from then on each money change
 * leads through CheckAvailability to the enabled, disabled or MAX look. CheckAvailability also
 * stores the level and price that ShowPurchasable displays, and Upgrade pays that same stored
 * price. A purchase changes the record through the game controller, then applies the effect chosen
 * by the upgrade's name; for the starting age, the last step waits for the shop slider to report a
 * new level.
 */
#include "ui/UpgradeButtonController.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "core/Constants.h"
#include "core/GameController.h"
#include "feedback/AudioManager.h"
#include "feedback/Velto.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "progress/SliderController.h"
#include "ui/PanelManager.h"
#include "ui/SliderPanel.h"
#include "ui/UpgradePanel.h"

namespace epoch {

namespace {

void SetActive(const ObjectHandle& handle, bool active) {
    if (SceneObject* object = handle.Get()) object->SetActive(active);
}

// Switches the whole object that carries the component, not just the component; an empty handle is
// skipped.
template <class T>
void SetObjectActive(const ComponentHandle<T>& handle, bool active) {
    if (T* component = handle.Get()) component->Object().SetActive(active);
}

template <class T>
void Tint(const ComponentHandle<T>& handle, const UiColor& color) {
    if (T* component = handle.Get()) component->SetColor(color);
}

}  // namespace

// Prints two decimals, then trims: 37.5 becomes "37.50" and then "37.5", while 120 becomes
// "120.00", "120." and then "120". A tiny negative such as -0.001 ends as "-0" and is returned as
// "0".
std::string UpgradeButtonController::FormatPrice(float price) {
    // Two decimals at most, without trailing zeros, with a point in every language.
    std::ostringstream out;
    // The classic locale also keeps out digit grouping, and the search for '.' below relies on its
    // decimal point.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(2) << price;
    std::string text = out.str();
    // Trimming stops at the point, so the zeros of a whole number such as 100 are kept.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

void UpgradeButtonController::OnEnable() {
    Engine& engine = GetEngine();
    // 1. The button on this object gets the purchase as its click.
    button = ComponentHandle<Button>(Object().GetComponent<Button>());
    if (Button* own = button.Get()) {
        // The click looks the controller up through a handle, so it does nothing once the
        // controller is gone.
        const ComponentHandle<UpgradeButtonController> self(this);
        clickToken = own->AddClick([self] {
            if (UpgradeButtonController* controller = self.Get()) controller->Upgrade();
        });
        hasClick = true;
    } else {
        engine.GetLog().Error("UpgradeButtonController: \"" + Object().Name() + "\" has no button to click");
    }
    // 2. Money changes re-check the button.
    GameController::Events(engine).OnCollectableChanged.Subscribe(
        this, &UpgradeButtonController::CheckAvailability);
    // 3. No definition: no button.
    if (!upgradeVar) {
        Object().SetActive(false);
        return;
    }
    // 4. Colours come from the shop.
    currentUpgradePrice = 0;
    SceneObject* parent = Object().Parent();
    // The search begins at the parent. If no shop is found, both colours keep the values they
    // already had.
    if (UpgradePanel* shop = parent ? parent->GetComponentInAncestors<UpgradePanel>() : nullptr) {
        enabledColor = shop->enabledColor;
        disabledColor = shop->disabledColor;
    }
}

// Undoes OnEnable, so that switching the button off and on again does not leave two clicks or two
// subscriptions behind.
void UpgradeButtonController::OnDisable() {
    GameController::Events(GetEngine())
        .OnCollectableChanged.Unsubscribe(this, &UpgradeButtonController::CheckAvailability);
    // Removes this controller's own click by its token and leaves other clicks on the button
    // alone; hasClick tells whether the token was ever filled.
    if (Button* own = button.Get(); own && hasClick) own->RemoveClick(clickToken);
    hasClick = false;
}

void UpgradeButtonController::OnStart() {
    GameController* game = GameController::Instance(GetEngine());
    if (!game) {
        GetEngine().GetLog().Error("UpgradeButtonController: no game controller; the shop cannot sell");
        DisableButton();
        return;
    }
    // Must come before the check below, because AtLastAge reads this handle and answers false
    // while it is empty.
    _ageController = game->AgeController;
    CheckAvailability(game->playerData.totalCollectable, game->playerData.sessionCollectable);
    SetButtonImageAndName();
}

void UpgradeButtonController::SetButtonImageAndName() {
    if (!upgradeVar) return;
    // A definition without a picture leaves the icon as it was authored.
    if (!upgradeVar->upgradeImage.empty())
        if (Image* icon = buttonMiddleIcon.Get()) icon->SetPicture(upgradeVar->upgradeImage);
    if (Text* label = buttonNameLabel.Get()) label->SetText(upgradeVar->DisplayName);
    SceneObject* parent = Object().Parent();
    UpgradePanel* shop = parent ? parent->GetComponentInAncestors<UpgradePanel>() : nullptr;
    // As an unsigned index, a negative colour value would become huge, so the single upper bound
    // check below rejects it too.
    const auto index = static_cast<std::size_t>(upgradeVar->baseColor);
    if (!shop || index >= shop->baseColors.size()) {
        GetEngine().GetLog().Error("UpgradeButtonController: the shop has no background picture for \"" +
                                   upgradeVar->UpgradeName + "\"");
        return;
    }
    baseColorImage = shop->baseColors[index];
    if (Image* background = Object().GetComponent<Image>()) background->SetPicture(baseColorImage);
}

// Returns 0 without a game controller or a definition, which CheckAvailability treats as not for
// sale.
std::int32_t UpgradeButtonController::CurrentLevel() {
    GameController* game = GameController::Instance(GetEngine());
    return game && upgradeVar ? game->GetUpgradeLevel(upgradeVar->UpgradeName) : 0;
}

// Tells whether either cap is reached. With a last age of 7, age 7 gives true; with a MaxValue of
// 5, age 5 already does. A negative last age switches off the first test, and without an age
// controller or a game the answer is false.
bool UpgradeButtonController::AtLastAge() {
    const AgeController* ages = _ageController.Get();
    GameController* game = GameController::Instance(GetEngine());
    if (!ages || !game) return false;
    const std::int32_t age = game->playerData.currentAgeIndex;
    const std::int32_t last = ages->LastAge();
    // The definition's value cap is the highest starting age sold; the tables' last
    // age is the highest there is.
    return (last >= 0 && age >= last) || (upgradeVar && static_cast<float>(age) >= upgradeVar->MaxValue);
}

// Finds the slider by position in the hierarchy, so reordering the bar's first child or that
// child's first child breaks the lookup. Callers must handle a null result.
SliderController* UpgradeButtonController::ShopSlider() {
    SliderPanel* bar = PanelManager::RequirePanel<SliderPanel>(GetEngine(), "UpgradeButtonController");
    SceneObject* frame = bar ? bar->Object().Child(0) : nullptr;
    SceneObject* holder = frame ? frame->Child(0) : nullptr;
    SliderController* slider = holder ? holder->GetComponent<SliderController>() : nullptr;
    if (bar && !slider)
        GetEngine().GetLog().Error(
            "UpgradeButtonController: the slider bar carries no slider; the starting age "
            "cannot advance");
    return slider;
}

// Picks the button's look from the level and the banked money. The MAX cases are tested first and
// return before a price is computed, so currentUpgradePrice keeps its earlier value there. A
// purchase limit of -1 means there is no limit.
void UpgradeButtonController::CheckAvailability(float totalCollectable, float sessionCollectable) {
    (void)sessionCollectable;  // level money is not spendable in the shop
    if (!upgradeVar) return;
    const std::int32_t level = CurrentLevel();
    // Stored for ShowPurchasable, which prints it as the level; the MAX look does not use it.
    shownLevel = level;
    // Maxed only past the limit: with a limit of 5, level 5 can still be bought.
    if (upgradeVar->UpgradeMaxLevel != -1 && level > upgradeVar->UpgradeMaxLevel) {
        MaxButton();
        return;
    }
    // The starting age cannot go past the last age, whatever the purchase limit says.
    if (upgradeVar->UpgradeName == Constants::INITIAL_YEAR && AtLastAge()) {
        MaxButton();
        return;
    }
    // Computed before the comparison and kept, so the price shown, the price checked and the price
    // Upgrade pays are one value.
    currentUpgradePrice = CalculateCurrentPrice(level);
    // An upgrade the record lacks can never be raised, so it is never for sale.
    if (level >= 1 && totalCollectable >= currentUpgradePrice)
        EnableButton();
    else
        DisableButton();
}

// Takes the price from the list while it lasts: with prices 10, 20, 30, level 2 costs 20. Later
// levels are computed by adding steps to the last known price.
float UpgradeButtonController::CalculateCurrentPrice(std::int32_t currentUpgradeLevel) const {
    if (!upgradeVar) return 0;
    const UpgradeVariable& u = *upgradeVar;
    const std::int32_t level = currentUpgradeLevel < 1 ? 1 : currentUpgradeLevel;
    const auto listed = static_cast<std::int32_t>(u.upgradePrices.size());
    if (level - 1 < listed) return u.upgradePrices[static_cast<std::size_t>(level - 1)];
    // Beyond the list (or without one) the price climbs by a step that itself grows
    // by priceIncreaseOfIncrease per level, starting from the list's last price.
    std::int32_t from = listed > 0 ? listed : 1;
    // Without a list, an initial price of 100, a step of 10 and a growth of 5 give 100, 110, 125
    // and 145 for levels 1 to 4. The growth counts from level 2 even when a list exists: after 10,
    // 20, 30 the step to level 4 is 10 + 5 * 2, so it costs 50.
    float price = listed > 0 ? u.upgradePrices.back() : u.initialPrice;
    for (std::int32_t l = from + 1; l <= level; ++l)
        price += u.priceIncreasePerLevel + u.priceIncreaseOfIncrease * static_cast<float>(l - 2);
    return price;
}

// Draws both the enabled and the disabled look from shownLevel and currentUpgradePrice, so those
// must be set beforehand.
void UpgradeButtonController::ShowPurchasable(bool enabled) {
    const UiColor& color = enabled ? enabledColor : disabledColor;
    if (Button* own = button.Get()) own->SetInteractable(enabled);
    if (Text* level = buttonLevelText.Get()) {
        level->SetText("LEVEL " + std::to_string(shownLevel));
        level->SetColor(color);
    }
    if (Text* price = buttonPriceText.Get()) {
        // MaxButton hides the price and the money icon, so both are switched on again here in case
        // the button leaves the MAX look.
        price->Object().SetActive(true);
        price->SetText(FormatPrice(currentUpgradePrice));
        price->SetColor(color);
    }
    SetObjectActive(buttonMoneyIcon, true);
    Tint(buttonMoneyIcon, color);
    Tint(buttonMiddleIcon, color);
    Tint(buttonNameLabel, color);
    SetActive(sphereEffect, enabled);
    SetActive(shineEffect, enabled);
}

void UpgradeButtonController::EnableButton() {
    ShowPurchasable(true);
}

void UpgradeButtonController::DisableButton() {
    ShowPurchasable(false);
}

// Replaces level and price with "MAX" and blocks the click. What it hides, ShowPurchasable brings
// back.
void UpgradeButtonController::MaxButton() {
    if (Button* own = button.Get()) own->SetInteractable(false);
    if (Text* level = buttonLevelText.Get()) {
        level->SetText("MAX");
        level->Object().SetActive(true);
        level->SetColor(disabledColor);
    }
    SetObjectActive(buttonPriceText, false);
    SetObjectActive(buttonMoneyIcon, false);
    Tint(buttonMiddleIcon, disabledColor);
    Tint(buttonNameLabel, disabledColor);
    SetActive(sphereEffect, false);
    SetActive(shineEffect, false);
}

// Carries out a purchase at the price last stored by CheckAvailability, so that check must have
// run before a click can arrive. The payment comes first, and the effects below build on the
// raised level.
void UpgradeButtonController::Upgrade() {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    if (!game || !upgradeVar) return;
    const std::string name = upgradeVar->UpgradeName;
    // 1. Pay and raise the level; the money channel re-checks every button.
    game->UpgradeIncremental(name, currentUpgradePrice);
    // 2.
    if (AudioManager* audio = AudioManager::Instance(engine)) audio->Play("Inc");
    // 3. The upgrade's own effect.
    auto& events = Events(engine);
    if (name == Constants::FIRE_RATE) {
        // The record is changed and saved before the event is raised, so a listener that reads it
        // finds the new rate.
        game->playerData.firerate += 0.02f;
        game->SaveData();
        if (!events.OnFireRateUpgraded.IsEmpty()) events.OnFireRateUpgraded.Raise();
    } else if (name == Constants::RANGE_GAME) {
        game->playerData.RangeGame += 0.5f;
        game->SaveData();
    } else if (name == Constants::BULLET_POWER) {
        // Read after the payment, so listeners receive the level just bought, not the one before
        // it.
        const std::int32_t level = game->GetUpgradeLevel(name);
        if (!events.OnBulletPowerUpgraded.IsEmpty()) events.OnBulletPowerUpgraded.Raise(level);
    } else if (name == Constants::INITIAL_YEAR) {
        // The bar fills by one unit; a full bar moves every later level one age on.
        if (SliderController* slider = ShopSlider()) {
            // The fill reports back later, when this button may already be gone, hence the handle.
            const ComponentHandle<UpgradeButtonController> self(this);
            slider->Fill(1, 0.2f, [self](std::int32_t newLevel) {
                if (UpgradeButtonController* controller = self.Get())
                    controller->InitialYearUpgraded(newLevel);
            });
        }
        // Raised even if no slider was found, and without waiting for the fill to report a new
        // level.
        if (!events.OnSliderFillInitialYearUpgrade.IsEmpty())
            events.OnSliderFillInitialYearUpgrade.Raise(1.0f);
    }
    // 4.
    Velto::VibrateSoft(engine);
    if (SceneObject* burst = purchaseBurst.Get()) {
        // Re-enabling restarts the burst.
        burst->SetActive(false);
        burst->SetActive(true);
    }
}

// Moves the starting age on and compares the record before and after. If the index goes from 3 to
// 4, the age controller is told; if it stays the same, nothing more happens.
void UpgradeButtonController::InitialYearUpgraded(std::int32_t newLevel) {
    (void)newLevel;  // the slider's level; the starting age is the record's
    GameController* game = GameController::Instance(GetEngine());
    if (!game) return;
    const std::int32_t before = game->playerData.currentAgeIndex;
    game->IncreaseInitialYear();
    if (game->playerData.currentAgeIndex == before) return;  // already at the last age
    if (AgeController* ages = _ageController.Get()) ages->GetInitialValue();
}

}  // namespace epoch
