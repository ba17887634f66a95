/*
 * Checks how a slider turns an amount into bar movements, level changes, checkpoint weapons and
 * gate openings. Fill works in two stages: it books the result at once in achievedLevel and
 * achievedPercentage and queues steps in sliderValues; the steps then run over engine time and
 * move sliderLevel and CurrentFillAmount. A test therefore reads the booked fields right after
 * Fill and the shown ones after Seconds. Fixture settings such as checkPoints, gates, layouts and
 * moreBuild have to be set before Load, which builds the scene from them.
 */
#include <gmock/gmock.h>

#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

using test::ProgressFixture;

// The increase itself grows by 2 per level: 10 + 5 = 15, then 15 + 7 = 22, then 22 + 9 = 31.
// Explicit amounts replace the formula by index and do not shift it, so level 2 after {4, 6} costs
// 22, as it does without them.
TEST(SliderNeeds, FormulaAndExplicitAmounts) {
    struct Case {
        std::vector<float> explicitAmounts;
        std::int32_t level;
        float expected;
    };
    // initial 10, increase 5, increase of increase 2: 10, 15, 22, 31, ...
    const Case cases[] = {
        {{}, 0, 10},
        {{}, 1, 15},
        {{}, 2, 22},
        {{}, 3, 31},
        // Explicit amounts win where they exist; past them the formula, never a sum of them.
        {{4, 6}, 0, 4},
        {{4, 6}, 1, 6},
        {{4, 6}, 2, 22},
    };
    for (const Case& c : cases) {
        SliderController slider;
        slider.initialNeededAmount = 10;
        slider.increase = 5;
        slider.increseOfIncrease = 2;
        slider.neededAmounts = c.explicitAmounts;
        EXPECT_FLOAT_EQ(slider.GetNeededAmount(c.level), c.expected) << "level " << c.level;
    }
}

class SliderTest : public ProgressFixture {
protected:
    // The main slider with nothing animating, so that a Fill only books and queues.
    SliderController& Held() {
        SliderController& slider = MainSlider();
        // A raised isFilling tells Fill that a step is already running, so it does not start the
        // first step and sliderValues keeps the whole split for the test to read.
        slider.isFilling = true;
        return slider;
    }
    static std::vector<float> Steps(const SliderController& slider) {
        std::vector<float> out;
        for (const auto& step : slider.sliderValues) out.push_back(step.fillPercentage);
        return out;
    }
};

// An amount first pays for the rest of the booked level, then goes on at the next level's cost.
// From 0.4 of level 0 the rest costs 6, and the other 14 of the 20 buy 14/15 of level 1. With
// maxLevel 3, 100 pays 10 and 15 to reach level 2 and the remaining 75 books nothing.
TEST_F(SliderTest, BookingSplitsAnAmountIntoBarMovements) {
    struct Case {
        const char* what;
        std::int32_t maxLevel;
        float bookedPercentage;
        float amount;
        std::vector<float> steps;
        std::int32_t bookedLevel;
        float bookedAfter;
        bool atMax;
    };
    // Level 0 costs 10, level 1 costs 15, level 2 costs 20.
    const Case cases[] = {
        {"rest of the bar, then 14/15 of the next", 5, 0.4f, 20, {0.6f, 14.0f / 15}, 1, 14.0f / 15, false},
        {"exactly one level: no trailing step of 0", 5, 0, 10, {1}, 1, 0, false},
        {"part of a level", 5, 0, 5, {0.5f}, 0, 0.5f, false},
        {"reaching the last level drops the rest", 3, 0, 100, {1, 1}, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        SliderController& slider = Held();
        slider.maxLevel = c.maxLevel;
        slider.achievedPercentage = c.bookedPercentage;
        slider.Fill(c.amount, 1);
        const std::vector<float> steps = Steps(slider);
        // The sizes must agree before the loop, which indexes both vectors with the same i.
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.steps[i], 1e-5);
        EXPECT_EQ(slider.achievedLevel, c.bookedLevel);
        EXPECT_NEAR(slider.achievedPercentage, c.bookedAfter, 1e-5);
        EXPECT_EQ(slider.achievedLevelMax, c.atMax);
    }
}

TEST_F(SliderTest, TimeIsSharedInProportionToBarMovement) {
    Load();
    SliderController& slider = Held();
    slider.achievedPercentage = 0.4f;
    slider.Fill(20, 1);
    ASSERT_EQ(slider.sliderValues.size(), 2u);
    // The bar moves 0.6 and then 14/15, together about 1.533. The first step gets 0.6 / 1.533 of
    // the one second and the second gets the rest, so the bar keeps one speed across the level
    // change.
    EXPECT_NEAR(slider.sliderValues[0].duration, 0.3913f, 1e-4);
    EXPECT_NEAR(slider.sliderValues[1].duration, 0.6087f, 1e-4);
}

TEST_F(SliderTest, AmountsAfterTheLastLevelAreIgnored) {
    Load();
    SliderController& slider = Held();
    slider.maxLevel = 3;
    slider.Fill(100, 1);
    const std::size_t queued = slider.sliderValues.size();
    slider.Fill(5, 1);
    EXPECT_EQ(slider.sliderValues.size(), queued);
    EXPECT_EQ(slider.achievedLevel, 2);
}

TEST_F(SliderTest, TheLastLevelShowsMaxAndKeepsTheBarFull) {
    Load(0);
    SliderController& slider = MainSlider();
    SceneObject* max = engine.GetWorld().CreateObject("MaximumText", &slider.Object());
    max->SetActive(false);
    slider.maximumObject = ObjectHandle(max);
    slider.maxLevel = 2;
    // 10 is the cost of level 0, so the step ends on level 1, the last one with maxLevel 2. On
    // other levels a full bar starts over at 0; here it has to stay at 1.
    slider.Fill(10, 0.1f);
    Seconds(0.3f);
    EXPECT_TRUE(slider.sliderLevelMax);
    EXPECT_TRUE(slider.achievedLevelMax);
    EXPECT_TRUE(max->ActiveSelf());
    EXPECT_FLOAT_EQ(slider.CurrentFillAmount(), 1);
}

TEST_F(SliderTest, NoFillImageDropsTheAmount) {
    Load();
    SliderController& slider = MainSlider();
    // Fill gives up before it books anything: 5 of 10 would otherwise leave achievedPercentage at
    // 0.5.
    slider.fillArea = {};
    slider.Fill(5, 1);
    EXPECT_TRUE(log.Contains("Fill area is null"));
    EXPECT_EQ(slider.achievedPercentage, 0);
}

TEST_F(SliderTest, StepsAnimateInOrderAndCallTheActionOncePerFullBar) {
    Load(0, 0.4f);  // the bar starts at the stored 0.4
    SliderController& slider = MainSlider();
    // Load sets the shown bar but not the booking, which has to be brought in line by hand. Left
    // at 0, the 20 would be split into 1 and 10/15.
    slider.achievedPercentage = 0.4f;
    std::vector<std::int32_t> calls;
    slider.Fill(20, 1, [&calls](std::int32_t level) { calls.push_back(level); });
    Seconds(0.2f);
    EXPECT_GT(slider.CurrentFillAmount(), 0.4f);
    EXPECT_TRUE(calls.empty());
    Seconds(1.0f);
    EXPECT_THAT(calls, ::testing::ElementsAre(1));
    EXPECT_EQ(slider.sliderLevel, 1);
    EXPECT_NEAR(slider.CurrentFillAmount(), 14.0f / 15, 1e-4);
    EXPECT_FALSE(slider.isFilling);
    // The main slider keeps its position in the record.
    EXPECT_NEAR(Game().playerData.sliderValue, 14.0f / 15, 1e-4);
}

TEST_F(SliderTest, AnOvershootingStepIsFullEarlyAndCountsAsAFullBar) {
    Load(0, 0.5f);
    SliderController& slider = MainSlider();
    // The booking starts at 0, not at the shown 0.5, so the step would end at 1.2. The bar stops
    // at 1 after 0.5 s, but the level changes when the step's 0.7 s are over; the surplus 0.2 is
    // dropped and the bar starts over at 0.
    slider.Fill(7, 0.7f);  // one step of 0.7 from a bar at 0.5
    Seconds(0.55f);
    EXPECT_FLOAT_EQ(slider.CurrentFillAmount(), 1) << "full after 0.5/0.7 of the step";
    EXPECT_EQ(slider.sliderLevel, 0);
    Seconds(0.3f);
    EXPECT_EQ(slider.sliderLevel, 1);
    EXPECT_FLOAT_EQ(slider.CurrentFillAmount(), 0);
}

TEST_F(SliderTest, MainSliderCheckpointsRaiseTheWeaponOnceUntilTheBarStartsOver) {
    struct Case {
        std::int32_t age;
        std::vector<float> fractions;  // of the bar, each over 0.1 s
        int weaponLevelsGained;
    };
    const Case cases[] = {
        {0, {0.4f}, 1},              // single checkpoint at 0.35
        {0, {0.3f}, 0},              // short of it
        {0, {0.4f, 0.2f, 0.2f}, 1},  // passed once, not again above it
        {1, {0.4f}, 1},              // double: the first at 0.33
        {1, {0.4f, 0.3f}, 2},        // and the second at 0.66
        {4, {0.4f, 0.3f}, 0},        // an age without checkpoints
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age));
        Load(c.age);
        const std::int32_t before = Game().GunLevel;
        // The bar's level is the age: its cost is that level's.
        const float cost = MainSlider().GetNeededAmount(c.age);
        for (float fraction : c.fractions) {
            // Turns a share of the bar into an amount: at age 1 a bar costs 15, so 0.4 is a Fill
            // of 6. The fills add up, so 0.4 and 0.3 reach 0.7, past both 0.33 and 0.66.
            MainSlider().Fill(fraction * cost, 0.1f);
            Seconds(0.2f);
        }
        EXPECT_EQ(Game().GunLevel - before, c.weaponLevelsGained);
        EXPECT_EQ(Listener().checkpointWeaponChanges, c.weaponLevelsGained);
        EXPECT_EQ(Game().playerData.ActiveGunLevel, Game().GunLevel)
            << "the main slider stores the weapon level";
    }
}

TEST_F(SliderTest, ASingleCheckpointOpensAgainAfterTheBarStartsOver) {
    Load(0);
    SliderController& slider = MainSlider();
    slider.Fill(4, 0.1f);
    Seconds(0.2f);
    slider.Fill(6 + 1, 0.1f);  // fills the bar (level 0) and goes on to 1/15 of level 1
    Seconds(0.5f);
    EXPECT_EQ(slider.sliderLevel, 1);
    // The bar stands at about 0.067. Dropping under kRestartBelow opens the checkpoint again, so
    // the next fill can pay a second time.
    EXPECT_LT(slider.CurrentFillAmount(), SliderController::kRestartBelow);
    slider.Fill(6, 0.1f);  // 7/15 of level 1: past 0.35 again
    Seconds(0.2f);
    EXPECT_EQ(Listener().checkpointWeaponChanges, 2);
}

TEST_F(SliderTest, AGateSliderBeforeTheFillingAreaPassesCheckpointsWithoutEffect) {
    Load(0);
    SliderController& slider = GateSlider();
    const std::int32_t before = Game().GunLevel;
    // This is 0.4 of the bar, enough to cross 0.35. SliderTrue has not been called, so the
    // crossing spends the checkpoint without touching the weapon level or the gate's pictures.
    slider.Fill(4, 0.1f);
    Seconds(0.2f);
    EXPECT_FALSE(slider.CanReachCheckPoint1) << "the checkpoint is used up";
    EXPECT_EQ(Game().GunLevel, before);
    EXPECT_FALSE(Gate().CheckPointReached);
    for (ObjectHandle& gun : Gate().guns) EXPECT_FALSE(gun->ActiveSelf());
}

TEST_F(SliderTest, AGateSliderInTheFillingAreaShowsTheCheckpointWeapon) {
    Load(0);
    StartGame();
    // Entering the area has to come before the Fill: a checkpoint crossed earlier is spent without
    // a weapon.
    Gate().SliderTrue();
    GateSlider().Fill(4, 0.1f);
    Seconds(0.2f);
    EXPECT_EQ(Game().GunLevel, 1);
    EXPECT_TRUE(Gate().CheckPointReached);
    EXPECT_TRUE(Gate().guns[1]->ActiveSelf());
    EXPECT_TRUE(Gate().GunEfect->ActiveSelf());
    EXPECT_EQ(Listener().checkpointWeaponChanges, 0) << "a gate raises the channel only when passed";
}

// As described, a full gate bar before the game starts would close the latch without
// an age-up; the latch closes only when the gate really raised the age.
TEST_F(SliderTest, ARefusedAgeUpKeepsTheLatch) {
    checkPoints = {1, 1, 1, 1, 1};
    Load(0);
    SliderController& slider = GateSlider();
    slider.Fill(10, 0.1f);  // a bought starting age fills the bar before the game starts
    Seconds(0.3f);
    EXPECT_EQ(slider.sliderLevel, 1);
    // CanFill is the latch: while it is true, a full bar may still ask the gate for an age-up. The
    // refused request did not stop the bar's own level, so the next full bar costs level 1's 15.
    EXPECT_TRUE(slider.CanFill);
    EXPECT_EQ(Ages().CurrentAge, 0);
    StartGame();
    slider.Fill(15, 0.1f);
    Seconds(0.3f);
    EXPECT_EQ(Ages().CurrentAge, 1) << "the portal can still open in this level";
    EXPECT_TRUE(Gate().IsActive);
    EXPECT_FALSE(slider.CanFill);
}

TEST_F(SliderTest, TheMainSliderMovesTheLayoutsFirstGateAtOnce) {
    gates = 0;
    World& world = engine.GetWorld();
    SceneObject* layout = world.CreateTemplate("One Gate");
    layout->AddComponent<LevelHolder>()->PortalGates.emplace_back(BuildGate(world, "Gate0", 0, layout));
    layouts = {ObjectHandle(layout)};
    Load(0);
    // Taken from the spawned level after Load; the gate built above belongs to the template and is
    // not the one that moves.
    SliderController& gate = *Levels().CurrentLevel()->PortalGates[0]->GetComponent<SliderController>();
    // No time passes between this Fill and the checks, so the 0.4 in the gate and in the record is
    // the booked target, 4 of 10.
    MainSlider().Fill(4, 1);
    EXPECT_NEAR(gate.CurrentFillAmount(), 0.4f, 1e-5) << "no tween: the gate shows the target now";
    EXPECT_NEAR(Game().playerData.sliderValue, 0.4f, 1e-5);
    EXPECT_LT(MainSlider().CurrentFillAmount(), 0.1f) << "the main bar itself animates";
}

TEST_F(SliderTest, DisablingStopsTheRunningStepAndLaterAmountsOnlyQueue) {
    Load(0);
    SliderController& slider = MainSlider();
    slider.Fill(5, 1);
    Seconds(0.2f);
    // Switching the component off halts the step but leaves isFilling set. Once it is on again,
    // Fill still takes a step to be running, so the 2 is booked (0.5 + 0.2 = 0.7) and queued but
    // not animated.
    slider.SetEnabled(false);
    const float stopped = slider.CurrentFillAmount();
    Seconds(1);
    EXPECT_FLOAT_EQ(slider.CurrentFillAmount(), stopped);
    EXPECT_TRUE(slider.isFilling);
    slider.SetEnabled(true);
    slider.Fill(2, 0.1f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(slider.CurrentFillAmount(), stopped);
    EXPECT_EQ(slider.sliderValues.size(), 1u);
    EXPECT_NEAR(slider.achievedPercentage, 0.7f, 1e-5);
}

TEST_F(SliderTest, PrimaryGateTakesTheMainSliderFillAtGameStart) {
    Load(0, 0.3f);
    GateSlider().FillAreaFiller(0);
    StartGame();
    EXPECT_FLOAT_EQ(GateSlider().CurrentFillAmount(), 0.3f);
    GateSlider().FillAreaFiller(0.1f);
    StartGame();
    EXPECT_FLOAT_EQ(GateSlider().CurrentFillAmount(), 0.1f) << "only the first game start";
}

// The shop fills the slider bar's own bar, a main slider as well: the year gauge's bar
// (the game controller's main slider) follows it, so the primary gate, which takes the
// main slider's fill at game start, keeps what the purchase gave it and can still fill up.
TEST_F(SliderTest, TheShopsBarKeepsTheGameControllersMainSliderInStep) {
    moreBuild = [this](Engine& e) {
        World& world = e.GetWorld();
        SceneObject* shopBar = Make(world, "ShopSlider", nullptr);
        AddBar(world, *shopBar);
        auto* shop = shopBar->AddComponent<SliderController>();
        shop->isMainSlider = true;
        Costs(*shop);
    };
    Load(0);
    SliderController& shop = *Find("ShopSlider")->GetComponent<SliderController>();
    shop.Fill(1, 0.1f);
    Seconds(0.5f);
    const float bought = shop.CurrentFillAmount();
    // Without this check, two bars left at 0 would pass the comparison below.
    ASSERT_GT(bought, 0.0f);
    EXPECT_FLOAT_EQ(MainSlider().CurrentFillAmount(), bought);
    GateSlider().FillAreaFiller(bought);
    // The start copies the main slider's fill into the gate. Had that bar stayed at 0, the gate
    // would drop from the bought 0.1 to 0.
    StartGame();
    EXPECT_FLOAT_EQ(GateSlider().CurrentFillAmount(), bought) << "the purchase's step is lost at game start";
}

// Read literally, a double checkpoint on a bar that starts empty would have only its
// second checkpoint ahead: the first marker would pay nothing.
TEST_F(SliderTest, ADoubleCheckpointOnABarStartedPastTheFirstWaitsForTheSecond) {
    struct Case {
        float start;
        bool first;
        bool second;
        float next;
    };
    // 0.5 lies past 0.33 and short of 0.66, so just the second checkpoint is open. At 0.8 both are
    // behind and NextCheckPoint reads 0.33 all the same, so it has to be read together with the
    // two flags.
    const Case cases[] = {{0, true, true, 0.33f}, {0.5f, false, true, 0.66f}, {0.8f, false, false, 0.33f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Load(1, c.start);
        EXPECT_EQ(MainSlider().CanReachCheckPoint1, c.first);
        EXPECT_EQ(MainSlider().CanReachCheckPoint2, c.second);
        EXPECT_FLOAT_EQ(MainSlider().NextCheckPoint, c.next);
    }
}

TEST_F(SliderTest, NewAgePicturesAndMarkers) {
    Load(1);
    SliderController& main = MainSlider();
    EXPECT_EQ(main.GetfillArea()->Picture(), "ui/slider_fill_main1");
    EXPECT_EQ(main.GetfillArea()->Object().Parent()->GetComponent<Image>()->Picture(),
              "ui/slider_frame_main1");
    // With two checkpoints, marker 0 is off and markers 1 and 2 show the weapons to come. Age 1
    // starts at weapon level 2, hence gun3 and gun4.
    EXPECT_EQ(main.CheckPoint, 2);
    EXPECT_FALSE(main.CheckPoints[0]->Enabled());
    EXPECT_TRUE(main.CheckPoints[1]->Enabled());
    EXPECT_EQ(main.CheckPoints[1]->Picture(), "gun3");
    EXPECT_EQ(main.CheckPoints[2]->Picture(), "gun4");
    EXPECT_EQ(GateSlider().GetfillArea()->Picture(), "ui/slider_fill_gate1");
}

}  // namespace
}  // namespace epoch
