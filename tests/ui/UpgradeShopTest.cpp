/*
 * Checks the upgrade shop from the price rule up to the saved player record. The price tests call
 * the button controller directly, while the shop tests run the whole interface from a stored
 * record and the shipped upgrade definitions. A shop test edits the definitions and the in-memory
 * record first, then starts the game, taps buttons by their path and compares what the screen
 * shows with what the game has saved. Edits to the record reach the game only through the save
 * made just before the start, so their order matters. The last group adds an age controller,
 * because the starting age has its own limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "core/Constants.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "tests/ui/ScreenFixture.h"
#include "ui/UpgradeButtonController.h"
#include "ui/UpgradePanel.h"

namespace epoch {
namespace {

// One row of the price table. The last field holds the expected prices for levels 1 to 5, so level
// n is found at index n - 1.
struct PriceCase {
    const char* name;
    std::vector<float> list;
    float initial, step, growth;
    std::vector<float> levels1To5;
};

class PriceRule : public ::testing::TestWithParam<PriceCase> {};

// The step up to level n is step + growth * (n - 2), added to the price of the level before. With
// the list {10, 20, 40}, step 25 and growth 5, level 4 costs 40 + 25 + 10 = 75 and level 5 costs
// 75 + 25 + 15 = 115. The growth thus counts from level 2 even when the list covers the first
// levels.
TEST_P(PriceRule, FollowsTheListThenGrowingSteps) {
    const PriceCase& c = GetParam();
    UpgradeButtonController button;
    button.upgradeVar = std::make_shared<UpgradeVariable>();
    button.upgradeVar->upgradePrices = c.list;
    button.upgradeVar->initialPrice = c.initial;
    button.upgradeVar->priceIncreasePerLevel = c.step;
    button.upgradeVar->priceIncreaseOfIncrease = c.growth;
    for (int level = 1; level <= 5; ++level)
        EXPECT_FLOAT_EQ(button.CalculateCurrentPrice(level),
                        c.levels1To5[static_cast<std::size_t>(level - 1)])
            << "level " << level;
    // An upgrade the record lacks reads level 0 (or less); it is priced as level 1.
    EXPECT_FLOAT_EQ(button.CalculateCurrentPrice(0), c.levels1To5[0]);
    EXPECT_FLOAT_EQ(button.CalculateCurrentPrice(-3), c.levels1To5[0]);
}

// The 999 stands where a list exists and turns up in no expected price: the initial price counts
// only when the list is empty. The growth of 0 in the last case gives even steps of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceRule,
    ::testing::Values(PriceCase{"NoList", {}, 100, 50, 10, {100, 150, 210, 280, 360}},
                      PriceCase{"ListThenSteps", {10, 20, 40}, 999, 25, 5, {10, 20, 40, 75, 115}},
                      PriceCase{"OneEntry", {30}, 999, 10, 0, {30, 40, 50, 60, 70}}),
    [](const ::testing::TestParamInfo<PriceCase>& param) { return std::string(param.param.name); });

// The label has no exponent, no trailing zeros and no grouping. Default stream formatting would
// turn 2500000 into 2.5e+06, which is why a price that large is among the cases.
TEST(PriceText, IsAPlainDecimalNumber) {
    EXPECT_EQ(UpgradeButtonController::FormatPrice(120), "120");
    EXPECT_EQ(UpgradeButtonController::FormatPrice(37.5f), "37.5");
    EXPECT_EQ(UpgradeButtonController::FormatPrice(2500000), "2500000");
    EXPECT_EQ(UpgradeButtonController::FormatPrice(0.25f), "0.25");
}

// Hears the three shop channels, as the shooter, the rack and the portal gates do.
class UpgradeListener : public Component {
public:
    EPOCH_COMPONENT(UpgradeListener)
    int fireRateRaised = 0;
    // Levels and fills are kept as lists rather than as the last value, so that a test can tell
    // one event from two with the same content.
    std::vector<std::int32_t> bulletLevels;
    std::vector<float> sliderFills;
    void FireRate() { ++fireRateRaised; }
    void Bullets(std::int32_t level) { bulletLevels.push_back(level); }
    void Slider(float fill) { sliderFills.push_back(fill); }

protected:
    // Subscribing happens on enable, so a listener created after the start hears nothing that was
    // raised during it.
    void OnEnable() override {
        auto& events = UpgradeButtonController::Events(GetEngine());
        events.OnFireRateUpgraded.Subscribe(this, &UpgradeListener::FireRate);
        events.OnBulletPowerUpgraded.Subscribe(this, &UpgradeListener::Bullets);
        events.OnSliderFillInitialYearUpgrade.Subscribe(this, &UpgradeListener::Slider);
    }
    // Mirrors OnEnable with the same object and method pairs, so no event can call a listener that
    // is disabled.
    void OnDisable() override {
        auto& events = UpgradeButtonController::Events(GetEngine());
        events.OnFireRateUpgraded.Unsubscribe(this, &UpgradeListener::FireRate);
        events.OnBulletPowerUpgraded.Unsubscribe(this, &UpgradeListener::Bullets);
        events.OnSliderFillInitialYearUpgrade.Unsubscribe(this, &UpgradeListener::Slider);
    }
};

// The shipped interface and upgrade definitions, with a stored record.
class ShopTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        // The shop's buttons name their upgrades in the shipped definitions, which
        // must be there before the interface is built.
        RegisterCoreTemplates(ContentLibrary::Of(engine));
        RegisterGateTemplates(ContentLibrary::Of(engine));
        ContentReport loaded;
        ContentLibrary::Of(engine).Load(EPOCH_SHIPPED_CONTENT_DIR, loaded);
        ScreenFixture::SetUp();
        // A fresh install's record: every field at its default, every upgrade at level 1.
        std::vector<UpgradeVariable> definitions;
        // Copies the definitions by value. SetLevel can then change the record without touching
        // the shared definitions, and edits made through Definition do not reach this copy.
        for (const auto& upgrade : upgrades) definitions.push_back(*upgrade);
        record = PlayerData(definitions);
    }
    // Saves the record before starting, since the game takes its state from the store. Changes a
    // test makes to the record after this call have no effect on the running game; it has to look
    // at Game() or Stored() instead.
    void StartWith(float banked) {
        record.totalCollectable = banked;
        saveStore->Save(Constants::PLAYER_DATA_KEY, record);
        Start();
    }
    // Hands out the shared definition itself, not a copy, so prices and limits set through it are
    // the ones the shop uses. Tests do this before StartWith, so that the first frame already
    // shows them.
    std::shared_ptr<UpgradeVariable> Definition(const char* name) {
        return ContentLibrary::Of(engine).Upgrade(name);
    }
    // Works on the in-memory record, so it belongs before StartWith. A name that the record lacks
    // changes nothing.
    void SetLevel(const char* name, int level) {
        for (auto& upgrade : record.upgrades)
            if (upgrade.name == name) upgrade.level = level;
    }

    static std::string Path(const std::string& button) { return "HUD/Upgrade Shop/Shop Buttons/" + button; }
    UpgradeButtonController& Controller(const char* button) {
        return *Element(Path(button)).GetComponent<UpgradeButtonController>();
    }
    std::string TextOf(const char* button, const char* child) {
        return Element(Path(button) + "/" + child).GetComponent<Text>()->GetText();
    }
    bool Interactable(const char* button) {
        return Element(Path(button)).GetComponent<Button>()->Interactable();
    }
    // Goes through a tap on the screen rather than a call to the controller, so a disabled button
    // can be seen to refuse the purchase.
    void Buy(const char* button) { Tap(Path(button)); }

    const UpgradePanel& Shop() { return PanelOf<UpgradePanel>(); }
    // The cast is unchecked and relies on the fixture running the haptics service with a recording
    // backend.
    RecordingHapticsBackend& Pulses() {
        return static_cast<RecordingHapticsBackend&>(engine.Services().Get<Haptics>()->Backend());
    }

    // The state to start from. It is not updated by play; Stored() reads back what the game has
    // saved.
    PlayerData record;
};

TEST_F(ShopTest, TheFirstFrameShowsEachButtonsNameIconBackgroundLevelAndPrice) {
    StartWith(0);
    const auto fireRate = Definition("FireRate");
    EXPECT_EQ(TextOf("FireRate", "Name"), fireRate->DisplayName);
    EXPECT_EQ(Element(Path("FireRate") + "/Icon").GetComponent<Image>()->Picture(), fireRate->upgradeImage);
    EXPECT_EQ(TextOf("FireRate", "Level"), "LEVEL 1");
    EXPECT_EQ(TextOf("FireRate", "Price"), UpgradeButtonController::FormatPrice(fireRate->upgradePrices[0]));
    for (const char* name : {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"}) {
        SCOPED_TRACE(name);
        // The definition's base colour doubles as an index into the panel's list of backgrounds.
        // at() makes an index outside that list fail the test instead of reading past the end.
        const auto index = static_cast<std::size_t>(Definition(name)->baseColor);
        EXPECT_EQ(Element(Path(name)).GetComponent<Image>()->Picture(), Shop().baseColors.at(index));
        EXPECT_EQ(Controller(name).baseColorImage, Shop().baseColors.at(index));
    }
}

// Pins the comparison at its edge: with 50 banked, a price of 50 is affordable and 51 is not.
// Single-entry lists are enough because both upgrades stay at level 1.
TEST_F(ShopTest, APriceEqualToTheBankedMoneyEnablesAndOneAboveItDisables) {
    Definition("FireRate")->upgradePrices = {50};
    Definition("BulletPower")->upgradePrices = {51};
    StartWith(50);
    const UiColor on = Shop().enabledColor;
    const UiColor off = Shop().disabledColor;
    // If both colours were the same, the colour checks below would pass whatever state the buttons
    // were in.
    ASSERT_NE(on, off);

    EXPECT_TRUE(Interactable("FireRate"));
    EXPECT_EQ(Element(Path("FireRate") + "/Name").GetComponent<Text>()->Color(), on);
    EXPECT_EQ(Element(Path("FireRate") + "/Price").GetComponent<Text>()->Color(), on);
    EXPECT_EQ(Element(Path("FireRate") + "/Money Icon").GetComponent<Image>()->Color(), on);
    EXPECT_EQ(Element(Path("FireRate") + "/Icon").GetComponent<Image>()->Color(), on);
    EXPECT_TRUE(Active(Path("FireRate") + "/Sphere"));
    EXPECT_TRUE(Active(Path("FireRate") + "/Shine"));

    EXPECT_FALSE(Interactable("BulletPower"));
    // A button that is merely too dear keeps its level and price texts, unlike one past its limit,
    // which shows MAX and hides the price.
    EXPECT_EQ(TextOf("BulletPower", "Level"), "LEVEL 1");
    EXPECT_EQ(TextOf("BulletPower", "Price"), "51");
    EXPECT_EQ(Element(Path("BulletPower") + "/Level").GetComponent<Text>()->Color(), off);
    EXPECT_EQ(Element(Path("BulletPower") + "/Price").GetComponent<Text>()->Color(), off);
    EXPECT_EQ(Element(Path("BulletPower") + "/Money Icon").GetComponent<Image>()->Color(), off);
    EXPECT_FALSE(Active(Path("BulletPower") + "/Sphere"));
    EXPECT_FALSE(Active(Path("BulletPower") + "/Shine"));
}

// The 100000 is money of the running level, while the bank stays at 0. The shop compares prices
// with the banked total alone.
TEST_F(ShopTest, LevelMoneyDoesNotMakeAButtonAffordable) {
    StartWith(0);
    Game().SetCollectable(100000, false);
    EXPECT_FALSE(Interactable("FireRate"));
    EXPECT_FALSE(Interactable("Income"));
}

// The limit is the last level that still sells: with a limit of 5, level 5 can be bought from and
// level 6 shows MAX. A limit of -1 means no limit, so level 500 still sells. The huge bank rules
// out a lack of money as the reason for a disabled button.
TEST_F(ShopTest, AButtonMaxesOnlyPastItsLimit) {
    Definition("RangeGame")->UpgradeMaxLevel = 5;
    Definition("Income")->UpgradeMaxLevel = -1;
    SetLevel("FireRate", 5);
    Definition("FireRate")->UpgradeMaxLevel = 5;
    SetLevel("RangeGame", 6);
    SetLevel("Income", 500);
    StartWith(1e9f);

    EXPECT_TRUE(Interactable("FireRate"));
    EXPECT_EQ(TextOf("FireRate", "Level"), "LEVEL 5");

    EXPECT_FALSE(Interactable("RangeGame"));
    EXPECT_EQ(TextOf("RangeGame", "Level"), "MAX");
    EXPECT_FALSE(Active(Path("RangeGame") + "/Price"));
    EXPECT_FALSE(Active(Path("RangeGame") + "/Money Icon"));
    EXPECT_FALSE(Active(Path("RangeGame") + "/Sphere"));
    EXPECT_EQ(Element(Path("RangeGame") + "/Name").GetComponent<Text>()->Color(), Shop().disabledColor);
    EXPECT_EQ(Element(Path("RangeGame") + "/Level").GetComponent<Text>()->Color(), Shop().disabledColor);

    EXPECT_TRUE(Interactable("Income"));
    EXPECT_EQ(TextOf("Income", "Level"), "LEVEL 500");
}

TEST_F(ShopTest, BuyingEachUpgradeRaisesItsLevelPaysThePriceShownAndAppliesItsEffect) {
    StartWith(1000);
    // Created after the start, so the counts checked at the end come from the purchases alone.
    auto* heard = engine.GetWorld().CreateObject("Listener")->AddComponent<UpgradeListener>();

    float paid = 0;
    for (const char* name : {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Interactable(name));
        // Read before the tap, because buying moves the label on to the price of the next level.
        // The sum is later compared with what left the bank.
        paid += std::stof(TextOf(name, "Price"));
        // The count is taken anew for each button, so exactly one pulse must belong to this
        // purchase, whatever was played before.
        const std::size_t pulses = Pulses().Pulses().size();
        Buy(name);
        EXPECT_EQ(Game().GetUpgradeLevel(name), 2);
        EXPECT_EQ(TextOf(name, "Level"), "LEVEL 2");
        ASSERT_EQ(Pulses().Pulses().size(), pulses + 1);
        EXPECT_EQ(Pulses().Pulses().back().preset, HapticPreset::SoftImpact);
    }
    const PlayerData stored = Stored();
    EXPECT_FLOAT_EQ(stored.totalCollectable, 1000 - paid);
    // One purchase adds 0.02 to a fire rate of 1 and 0.5 to a range of 25.
    EXPECT_FLOAT_EQ(stored.firerate, 1.02f);
    EXPECT_FLOAT_EQ(stored.RangeGame, 25.5f);
    for (const auto& upgrade : stored.upgrades) EXPECT_EQ(upgrade.level, 2) << upgrade.name;
    EXPECT_EQ(heard->fireRateRaised, 1);
    // The bullet event carries the new level, 2, and not the one the player had before buying.
    EXPECT_EQ(heard->bulletLevels, std::vector<std::int32_t>{2});
    EXPECT_EQ(heard->sliderFills, std::vector<float>{1.0f});
    // The starting age waits for the slider bar to fill.
    EXPECT_EQ(stored.currentAgeIndex, 0);
}

// The bonus is added, not multiplied: 1 + 0.02 + 0.02 = 1.04, where compounding would give 1.0404.
// Buying range first shows that the two values do not leak into each other.
TEST_F(ShopTest, FireRateTwiceFromOneGivesOneOhFourAndRangeLeavesTheFireRateAlone) {
    StartWith(1000);
    Buy("RangeGame");
    EXPECT_FLOAT_EQ(Game().playerData.RangeGame, 25.5f);
    EXPECT_FLOAT_EQ(Game().playerData.firerate, 1);
    Buy("FireRate");
    Buy("FireRate");
    EXPECT_FLOAT_EQ(Game().playerData.firerate, 1.04f);
    EXPECT_FLOAT_EQ(Stored().firerate, 1.04f);
}

// Follows the bank from 100 to 50 to 0. At 50 the 50-priced buttons still sell and the 60-priced
// one is already off; at 0 nothing sells. Three equal entries keep a button's price the same after
// it has been bought once.
TEST_F(ShopTest, APurchaseThatLeavesTooLittleDisablesEveryDearerButtonAtOnce) {
    for (const char* name : {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"})
        Definition(name)->upgradePrices = {50, 50, 50};
    Definition("BulletPower")->upgradePrices = {60, 60, 60};
    StartWith(100);
    Buy("RangeGame");
    EXPECT_TRUE(Interactable("FireRate"));
    EXPECT_FALSE(Interactable("BulletPower"));
    Buy("FireRate");
    for (const char* name : {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"})
        EXPECT_FALSE(Interactable(name)) << name;
    // A tap on a greyed button buys nothing.
    Buy("Income");
    EXPECT_EQ(Game().GetUpgradeLevel("Income"), 1);
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, 0);
}

TEST_F(ShopTest, AnUpgradeMissingFromTheRecordIsPricedAsLevelOneAndNeverForSale) {
    // The game controller does not know "Income", so the record has no level for it.
    upgrades.pop_back();
    // The record was copied from the definitions in SetUp, so removing the upgrade from the
    // fixture's list alone would leave its level in the save.
    record.upgrades.pop_back();
    StartWith(1e6f);
    EXPECT_TRUE(log.ContainsError("No such upgrade found"));
    EXPECT_FALSE(Interactable("Income"));
    // The price falls back to that of level 1 although the label says level 0. A million in the
    // bank shows that the button is off because of the missing level, not the price.
    EXPECT_FLOAT_EQ(Controller("Income").currentUpgradePrice, Definition("Income")->upgradePrices[0]);
    EXPECT_EQ(TextOf("Income", "Level"), "LEVEL 0");
}

TEST_F(ShopTest, TheSliderFillingUpMovesEveryLaterLevelOneAgeOn) {
    record.sliderValue = 0.7f;
    StartWith(0);
    // Called directly in place of a bar that has just filled. A purchase alone leaves the age
    // where it is, as the buying test checks; this call raises the stored age from 0 to 1 and
    // empties the bar.
    Controller("InitialYear").InitialYearUpgraded(3);
    EXPECT_EQ(Stored().currentAgeIndex, 1);
    EXPECT_FLOAT_EQ(Stored().sliderValue, 0);
}

// A controller added without a definition switches its object off at once and hooks nothing to the
// button, so no tap could start a purchase that has no price.
TEST_F(ShopTest, AButtonWithoutADefinitionHidesItself) {
    Start();
    SceneObject* object = engine.GetWorld().CreateObject("Empty Button");
    object->AddComponent<Button>();
    auto* controller = object->AddComponent<UpgradeButtonController>();
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(object->GetComponent<Button>()->ClickActionCount(), 0u);
    (void)controller;
}

}  // namespace
}  // namespace epoch

namespace epoch {
namespace {

// The shop with the age controller on the game controller's object and age tables
// for three ages (0, 1 and 2).
class StartingAgeTest : public ShopTest {
protected:
    // extraBuild runs during the start, so the hook has to be in place before StartWith. The
    // earlier hook is captured by value and called at the end; calling the member itself from
    // inside the lambda would make it recurse without end.
    void SetUp() override {
        ShopTest::SetUp();
        auto build = extraBuild;
        extraBuild = [build](Engine& e) {
            SceneObject* controller = e.GetWorld().FindWithTag("GameController");
            auto* game = controller->GetComponent<GameController>();
            // One gun level for each age, found by age index: reaching age 2 makes gun level 5 the
            // active one. The length of this table also makes 2 the last age.
            game->GunLevels = {0, 2, 5};
            game->AgeController = ComponentHandle<AgeController>(controller->AddComponent<AgeController>());
            build(e);
        };
    }
    // Valid only after the start, since the hook that adds the controller has not run before.
    AgeController& Ages() { return *Game().AgeController.Get(); }
};

// Moving on an age discards the bought bonuses: the fire rate goes from 1.3 back to 1 and the
// range from 27 back to 25, while the gun level comes from the table entry for the new age.
TEST_F(StartingAgeTest, AFullBarMovesTheStartingAgeOnAndResetsTheWeaponBases) {
    record.currentAgeIndex = 1;
    record.firerate = 1.3f;
    record.RangeGame = 27;
    StartWith(0);
    // Makes sure that the stored age has reached the controller, so the 2 below is known to be a
    // step from 1.
    ASSERT_EQ(Ages().CurrentAge, 1);
    Controller("InitialYear").InitialYearUpgraded(4);
    EXPECT_EQ(Ages().CurrentAge, 2);
    const PlayerData stored = Stored();
    EXPECT_EQ(stored.currentAgeIndex, 2);
    EXPECT_EQ(stored.ActiveGunLevel, 5);
    EXPECT_FLOAT_EQ(stored.firerate, 1);
    EXPECT_FLOAT_EQ(stored.RangeGame, 25);
}

// The upgrade itself is still at level 1 and the bank is full, so MAX can only come from the age.
// The unchanged bank after the tap shows that no money is taken for an age that does not exist.
TEST_F(StartingAgeTest, AtTheLastAgeTheButtonShowsMaxAndTheAgeNeverMovesOn) {
    record.currentAgeIndex = 2;
    StartWith(1e6f);
    EXPECT_EQ(TextOf("InitialYear", "Level"), "MAX");
    EXPECT_FALSE(Interactable("InitialYear"));
    Buy("InitialYear");
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, 1e6f);
    // A bar that fills anyway (the portal gates' sliders) cannot raise it either.
    Controller("InitialYear").InitialYearUpgraded(3);
    EXPECT_EQ(Stored().currentAgeIndex, 2);
    EXPECT_TRUE(log.ContainsError("IncreaseInitialYear: age 2 is the last age; the starting age stays"));
}

// MaxValue can end the sale before the tables do: with a cap of 1, age 1 already shows MAX
// although age 2 exists. The next test has the same age without that cap and still sells.
TEST_F(StartingAgeTest, TheStartingAgeValueCapIsTheHighestAgeSold) {
    Definition("InitialYear")->MaxValue = 1;
    record.currentAgeIndex = 1;
    StartWith(1e6f);
    EXPECT_EQ(TextOf("InitialYear", "Level"), "MAX");
}

TEST_F(StartingAgeTest, OneAgeShortOfTheLastTheButtonStillSells) {
    record.currentAgeIndex = 1;
    StartWith(1e6f);
    EXPECT_EQ(TextOf("InitialYear", "Level"), "LEVEL 1");
    EXPECT_TRUE(Interactable("InitialYear"));
}

}  // namespace
}  // namespace epoch
