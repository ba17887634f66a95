/*
 * Checks the year label that rides along a slider bar: its text, its suffix and its height. Before
 * the game starts the gauge follows the main slider; after that the label moves when a gate's
 * progress asks for it. Its parent runs from -250 at an empty bar to 250 at a full one and trails
 * its target, so the tests wait with Seconds before they read Height.
 */
#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

class YearGaugeTest : public test::ProgressFixture {
protected:
    FakeSliderManager& Gauge() { return *Find("YearGauge")->GetComponent<FakeSliderManager>(); }
    SceneObject& Label() { return *Find("YearShowUi"); }
    std::string Year() { return Label().GetComponent<Text>()->GetText(); }
    std::string Suffix() { return Find("EraText")->GetComponent<Text>()->GetText(); }
    float Height() { return Label().Parent()->GetTransform().LocalPosition().y; }
};

// Rounding comes before the test for zero: 0.4 and -0.4 both round to 0 and give an empty text,
// with no "-0" left over.
TEST(YearFormat, RoundsWithoutSeparatorsAndLeavesZeroEmpty) {
    EXPECT_EQ(FakeSliderManager::FormatYear(350), "350");
    EXPECT_EQ(FakeSliderManager::FormatYear(-2499.6f), "-2500");
    EXPECT_EQ(FakeSliderManager::FormatYear(12345.4f), "12345");
    EXPECT_EQ(FakeSliderManager::FormatYear(0.4f), "");
    EXPECT_EQ(FakeSliderManager::FormatYear(-0.4f), "");
}

// The year lies between the age's own year and the next one: age 0 at 0.2 gives -3000 + 0.2 * 2500
// = -2500, at height 0.2 * 500 - 250 = -150.
TEST_F(YearGaugeTest, TheLabelRidesTheBarAndReadsTheYearReached) {
    struct Case {
        std::int32_t age;
        float fill;
        float height;
        const char* year;
        const char* suffix;
    };
    // Years {-3000, -500, 1200, 1900, 2000, 2020}; the suffix from age 3 on.
    const Case cases[] = {
        {1, 0.5f, 0, "350", "BC"},
        {3, 0, -250, "1900", "AC"},
        {0, 0.2f, -150, "-2500", "BC"},
        {4, 1, 250, "2020", "AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age));
        Load(c.age, c.fill);
        Seconds(0.5f);
        EXPECT_NEAR(Height(), c.height, 0.05) << "the label trails the bar by a little";
        EXPECT_EQ(Year(), c.year);
        EXPECT_EQ(Suffix(), c.suffix);
    }
}

TEST_F(YearGaugeTest, FollowsTheMainSliderOnlyBeforeTheGameStarts) {
    Load(1, 0);
    MainSlider().FillAreaFiller(0.5f);
    Seconds(0.5f);
    EXPECT_NEAR(Height(), 0, 0.05);
    StartGame();
    Seconds(0.5f);
    const float settled = Height();
    EXPECT_FALSE(MainSlider().Enabled()) << "the main slider stops hearing channels";
    EXPECT_TRUE(Find("MainSlider")->ActiveSelf());
    // The bar still moves with its component off, so a changed height would mean that the gauge is
    // still following it.
    MainSlider().FillAreaFiller(1);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Height(), settled) << "after the start the label moves only when asked";
}

TEST_F(YearGaugeTest, TheBarHidesWhileTheRunStopsAndShowsAPassedGatesProgress) {
    Load(1, 0);
    StartGame();
    InGameEventController::Events(engine).OnGameStop.Raise();
    // Accepts both results of looking up a hidden object: not found, or found inactive.
    EXPECT_FALSE(Find("MainSlider") && Find("MainSlider")->ActiveSelf());
    GateSlider().FillAreaFiller(0.4f);
    GateSlider().SetSliderValues();
    SceneObject* bar = Gauge().Object().Child(0);
    EXPECT_TRUE(bar->ActiveSelf());
    auto* main = bar->GetComponent<SliderController>();
    EXPECT_FLOAT_EQ(main->CurrentFillAmount(), 0.4f);
    EXPECT_EQ(main->GetfillArea()->Picture(), "ui/slider_fill_main1") << "the age's pictures, not the gate's";
    EXPECT_FALSE(main->Enabled());
    Seconds(0.5f);
    EXPECT_NEAR(Height(), -50, 1e-3);
    InGameEventController::Events(engine).OnLevelEndStart.Raise();
    EXPECT_FALSE(bar->ActiveSelf());
}

TEST_F(YearGaugeTest, GateStepsMoveTheLabel) {
    Load(0, 0);
    StartGame();
    MainSlider().FillAreaFiller(0.6f);  // what a passed gate would have left
    Gate().SliderTrue();
    GateSlider().Fill(1, 0.1f);
    Seconds(0.5f);
    // The height comes from the main bar's 0.6, which gives 50; the gate's own 0.1 would put the
    // label at -200.
    EXPECT_NEAR(Height(), 0.6f * 500 - 250, 1e-3);
}

}  // namespace
}  // namespace epoch
