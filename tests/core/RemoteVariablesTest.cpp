/*
 * Checks how remote configuration values reach the scalar asset and the four upgrades, and what
 * happens to missing, broken or wrongly typed ones. Create hands the values to the client, loads a
 * scene holding a RemoteVariables component and runs one frame; the tests then read the shared
 * objects directly. Upgrade lists without a usable remote value keep what was authored, whereas
 * scalars fall back to fixed defaults. The last test covers the splitting and converting helpers
 * without an engine.
 */
#include <gtest/gtest.h>

#include <locale>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/RemoteVariables.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/RemoteConfig.h"

namespace epoch {
namespace {

// Four authored upgrades and the scalar asset, tuned by a RemoteVariables created
// with whatever the test puts in the engine's remote-configuration client.
class RemoteVariablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        remote = &engine.Services().Add(std::make_unique<RemoteConfig>(engine.GetLog()));
        // Taken by reference because the array starts out with null pointers that this loop has to
        // fill.
        for (auto& upgrade : upgrades) {
            upgrade = std::make_shared<UpgradeVariable>();
            upgrade->upgradeValues = {1, 2, 3, 4};
            upgrade->upgradePrices = {10, 20, 30};
            upgrade->MaxValue = 50;
            upgrade->UpgradeMaxLevel = 9;
        }
    }

    // Creates the component with its references set, so creation applies the values.
    void Create(const nlohmann::json& values) {
        // The values must be in place before the load, because the component applies them when it
        // is created. Create may be called repeatedly in one test; each call registers and loads
        // the scene again.
        remote->SetValues(values);
        engine.Scenes().RegisterScene("Test", [this](Engine& e) {
            auto* component = e.GetWorld().CreateObject("Remote")->AddComponent<RemoteVariables>();
            // The component shares these objects with the fixture, so the tests see its changes
            // without looking the component up.
            component->variables = variables;
            component->firstUpgrade = upgrades[0];
            component->secondUpgrade = upgrades[1];
            component->thirdUpgrade = upgrades[2];
            component->fourthUpgrade = upgrades[3];
        });
        engine.Scenes().LoadScene("Test");
        engine.Tick(1.0f / 60);
    }

    CapturingLogSink log;
    Engine engine;
    RemoteConfig* remote = nullptr;
    std::shared_ptr<RemoteVariablesSO> variables = std::make_shared<RemoteVariablesSO>();
    std::shared_ptr<UpgradeVariable> upgrades[4];
};

TEST_F(RemoteVariablesTest, WithoutRemoteDataTheUpgradesStayAsAuthoredAndTheScalarsTakeTheirDefaults) {
    // Values other than the defaults go in first, so that the reset is visible: 7 must become 120
    // and true must become false.
    variables->interstitial_wait_time = 7;
    variables->show_economy_button = true;
    Create(nlohmann::json::object());
    EXPECT_EQ(variables->interstitial_wait_time, 120);
    EXPECT_EQ(variables->interstitial_start_level, 1);
    EXPECT_FALSE(variables->show_economy_button);
    for (const auto& upgrade : upgrades) {
        EXPECT_EQ(upgrade->upgradeValues, (std::vector<float>{1, 2, 3, 4}));
        EXPECT_EQ(upgrade->upgradePrices, (std::vector<float>{10, 20, 30}));
        EXPECT_FLOAT_EQ(upgrade->MaxValue, 50);
    }
    // A missing key is a normal case and is not logged as an error.
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(RemoteVariablesTest, EachKeyReachesItsOwnSlot) {
    // Each upgrade receives a different choice of keys, so a value landing in the wrong slot or
    // field shows up below. The spaces around the 1 in the last list must not hinder its parsing.
    Create({{"interstitial_wait_time", 45},
            {"interstitial_start_level", 4},
            {"show_economy_button", true},
            {"upgrade_one_prices", "5,6,7"},
            {"upgrade_one_max_value", 8},
            {"upgrade_two_values", "1,1.5,2.25,3.5"},
            {"upgrade_three_prices", "50,100"},
            {"upgrade_four_values", "0.5, 1 ,2"}});
    EXPECT_EQ(variables->interstitial_wait_time, 45);
    EXPECT_EQ(variables->interstitial_start_level, 4);
    EXPECT_TRUE(variables->show_economy_button);
    EXPECT_EQ(upgrades[0]->upgradePrices, (std::vector<float>{5, 6, 7}));
    EXPECT_FLOAT_EQ(upgrades[0]->MaxValue, 8);
    EXPECT_EQ(upgrades[0]->UpgradeMaxLevel, 9);  // the purchase limit is not the value cap
    EXPECT_EQ(upgrades[0]->upgradeValues, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(upgrades[1]->upgradeValues, (std::vector<float>{1, 1.5f, 2.25f, 3.5f}));
    EXPECT_EQ(upgrades[1]->upgradePrices, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(upgrades[2]->upgradePrices, (std::vector<float>{10, 20, 30}));  // two entries are too few
    EXPECT_EQ(upgrades[3]->upgradeValues, (std::vector<float>{0.5f, 1, 2}));
    EXPECT_FLOAT_EQ(upgrades[3]->MaxValue, 50);
}

TEST_F(RemoteVariablesTest, ABrokenListIsIgnoredWholeWithOneLineAndTheLaterKeysStillApply) {
    // `piece` is the first part of `text` that fails to convert, as the error line must quote it.
    struct Case {
        const char* text;
        const char* piece;
    };
    // "5,,7" splits into "5", "" and "7", so the empty middle piece is reported; the final comma
    // of "5,6,7," likewise leaves an empty fourth piece. Spellings of not-a-number and infinity
    // are refused although common float parsers accept them. 1e40 is beyond the largest float,
    // about 3.4e38.
    for (const Case& c : {Case{"5,,7", ""}, Case{"5,six,7", "six"}, Case{"5,6,7,", ""},
                          Case{"5,nan,7", "nan"}, Case{"5,inf,7", "inf"}, Case{"5,Infinity,7", "Infinity"},
                          Case{"5,6.5x,7", "6.5x"}, Case{"5,1e40,7", "1e40"}}) {
        SCOPED_TRACE(c.text);
        // The log and both lists are restored in each pass, since the previous one logged an error
        // and replaced the fourth upgrade's prices.
        log.Clear();
        upgrades[0]->upgradePrices = {10, 20, 30};
        upgrades[3]->upgradePrices = {10, 20, 30};
        Create({{"upgrade_one_prices", c.text}, {"upgrade_four_prices", "1,2,3"}});
        EXPECT_EQ(upgrades[0]->upgradePrices, (std::vector<float>{10, 20, 30}));
        // The fourth upgrade's key is valid, so it shows that a broken list does not stop the
        // remaining keys.
        EXPECT_EQ(upgrades[3]->upgradePrices, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(log.CountErrors(), 1u);
        EXPECT_TRUE(
            log.ContainsError(std::string("Remote config: key \"upgrade_one_prices\" has the piece \"") +
                              c.piece + "\", which is not a number; the authored list stays"));
    }
}

TEST_F(RemoteVariablesTest, AValueOfTheWrongKindIsLoggedAndTakesTheDefault) {
    // A number stands where list text is expected, and text where numbers are. For the upgrade the
    // fallback is its authored value, 50 for the maximum, and for the scalar it is the default
    // 120.
    Create(
        {{"upgrade_two_prices", 5}, {"upgrade_two_max_value", "eight"}, {"interstitial_wait_time", "soon"}});
    EXPECT_EQ(upgrades[1]->upgradePrices, (std::vector<float>{10, 20, 30}));
    EXPECT_FLOAT_EQ(upgrades[1]->MaxValue, 50);
    EXPECT_EQ(variables->interstitial_wait_time, 120);
    EXPECT_TRUE(log.ContainsError("\"upgrade_two_prices\""));
    EXPECT_TRUE(log.ContainsError("\"upgrade_two_max_value\""));
}

// A device whose language writes decimals with a comma changes neither the
// parsing nor the splitting.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(RemoteVariablesTest, DecimalsParseWithAPointWhateverTheLocale) {
    // The locale takes ownership of the facet, so there is no matching delete. Calling global
    // returns the locale that was in force, which is kept for restoring.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // The engine's device setting is separate from the C++ locale, so both are switched to a
    // comma.
    engine.Device().SetDecimalSeparator(",");
    Create({{"upgrade_two_values", "1,1.5,2.25,3.5"}});
    // The global locale applies to the whole process, so it is put back before other tests run.
    std::locale::global(previous);
    EXPECT_EQ(upgrades[1]->upgradeValues, (std::vector<float>{1, 1.5f, 2.25f, 3.5f}));
}

TEST(RemoteVariablesHelpers, SplitKeepsEveryPieceAndTheConvertersKeepOrderAndCount) {
    EXPECT_EQ(RemoteVariables::SplitToArray("10,25,60,2.5"),
              (std::vector<std::string>{"10", "25", "60", "2.5"}));
    // The number of pieces is one more than the number of commas: three commas here give four
    // pieces, two of them empty.
    EXPECT_EQ(RemoteVariables::SplitToArray("5,,7,"), (std::vector<std::string>{"5", "", "7", ""}));
    // Empty text gives one empty piece, not an empty list.
    EXPECT_EQ(RemoteVariables::SplitToArray(""), (std::vector<std::string>{""}));
    EXPECT_EQ(RemoteVariables::ConvertStringArrayToFloatArray({"10", "25", "60", "2.5", "-1"}),
              (std::vector<float>{10, 25, 60, 2.5f, -1}));
    EXPECT_EQ(RemoteVariables::ConvertStringArrayToIntArray({"3", "-4", "12"}),
              (std::vector<std::int32_t>{3, -4, 12}));
    std::string bad;
    // One bad piece fails the whole conversion, and `bad` receives that piece. "4.5" is refused
    // rather than cut down to 4.
    EXPECT_FALSE(RemoteVariables::ConvertStringArrayToIntArray({"3", "4.5"}, &bad));
    EXPECT_EQ(bad, "4.5");
    // This number exceeds 2147483647, the largest 32-bit signed value, and must fail rather than
    // wrap.
    EXPECT_FALSE(RemoteVariables::ConvertStringArrayToIntArray({"99999999999"}, &bad));
    EXPECT_EQ(bad, "99999999999");
}

}  // namespace
}  // namespace epoch
