#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

class CalendarTest : public test::ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        moreBuild = [this](Engine& e) { BuildCalendar(e.GetWorld()); };
    }

    void BuildCalendar(World& world) {
        SceneObject* pageTemplate = world.CreateTemplate("CalendarPage");
        pageTemplate->AddComponent<CalendarPageController>();
        SceneObject* stackable = world.CreateTemplate("StackablePage");
        stackable->SetActive(false);
        SceneObject* root = world.CreateObject("Calendar");
        root->GetTransform().SetPosition({0, 0, 30});
        world.CreateObject("Pages", root);
        SceneObject* counter = world.CreateObject("Counter", root);
        world.CreateObject("CounterText", counter)->AddComponent<Text>();
        SceneObject* bar = world.CreateObject("Bar", root);
        auto* fill = world.CreateObject("Fill", bar)->AddComponent<Image>("fill");
        fill->SetType(ImageType::Filled);
        fill->SetFillAmount(0);
        world.CreateObject("Wire", root)->GetTransform().SetLocalScale({1, 2, 1});
        world.CreateObject("RotateObject", root)->GetTransform().SetLocalScale({3, 3, 3});
        auto* calendar = root->AddComponent<CalendarManager>();
        calendar->pageMaxCount = pageCount;
        calendar->pageStartHealthValue = startHealth;
        calendar->pageHealthIncrementalValue = healthIncrement;
        calendar->pagePrefab = ObjectHandle(pageTemplate);
        calendar->stackablePagePrefab = ObjectHandle(stackable);
    }

    void LoadAtLevel(std::int32_t level) {
        PlayerData record;
        record.level = level;
        ASSERT_TRUE(saveStore->Save("PlayerData", record));
        LoadLevelBase();
        engine.StepFrames(2);  // the calendar makes its pages, the pages take their health
    }

    CalendarManager& Calendar() { return *Find("Calendar")->GetComponent<CalendarManager>(); }
    CalendarPageController& Page(int i) {
        return *Calendar().pages->Child(i)->GetComponent<CalendarPageController>();
    }
    std::string Counter() { return Calendar().calenderCounterText->GetText(); }

    std::int32_t pageCount = 5;
    float startHealth = 1;
    float healthIncrement = 1;
};

TEST_F(CalendarTest, LaterLevelsGiveMorePagesAndADeeperWire) {
    struct Case {
        std::int32_t level;
        std::int32_t pages;
        float wireDepth;
    };
    const Case cases[] = {{1, 5, 1}, {11, 5, 1}, {12, 10, 1.3f}, {24, 15, 1.6f}, {200, 40, 5.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LoadAtLevel(c.level);
        EXPECT_EQ(Calendar().pages->ChildCount(), c.pages);
        EXPECT_EQ(Counter(), std::to_string(c.pages));
        const Vec3 wire = Calendar().calendarWire->GetTransform().LocalScale();
        EXPECT_NEAR(wire.z, c.wireDepth, 1e-5);
        EXPECT_FLOAT_EQ(wire.y, 2);
    }
}

TEST_F(CalendarTest, PagesStandFrontToBackWithGrowingHealth) {
    LoadAtLevel(1);
    CalendarManager& calendar = Calendar();
    EXPECT_FLOAT_EQ(calendar.GetTransform().LocalPosition().y, CalendarManager::kStandHeight);
    EXPECT_FLOAT_EQ(calendar.calendarRotateObjectScale.x, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(Page(i).maxHealth, 1.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(Page(i).currentHealth, Page(i).maxHealth);
        EXPECT_FLOAT_EQ(Page(i).GetTransform().LocalPosition().z, 0.15f * static_cast<float>(i));
    }
}

TEST_F(CalendarTest, AHitEatsThroughTheFrontPageAndCarriesOver) {
    struct Case {
        float start;
        float increment;
        float hit;
        std::vector<float> frames;  // frame values of the front pages after the hit
        std::vector<float> health;
    };
    const Case cases[] = {
        {1, 1, 4, {3.72f, 1.395f, 0.31f, 0}, {-3, -1, 2, 4}},
        {2, 1, 5, {2.325f, 0.93f, 0, 0}, {-3, 0, 4, 5}},
        {2, 1, 0.5f, {0.2325f, 0, 0, 0}, {1.5f, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hit " + std::to_string(c.hit));
        startHealth = c.start;
        healthIncrement = c.increment;
        LoadAtLevel(1);
        std::vector<CalendarPageController*> front;
        for (int i = 0; i < 4; ++i) front.push_back(&Page(i));
        Calendar().CalendarHit(c.hit);
        for (std::size_t i = 0; i < front.size(); ++i) {
            EXPECT_NEAR(front[i]->calendarFrameCurrentValue, c.frames[i], 1e-4) << "page " << i;
            EXPECT_NEAR(front[i]->currentHealth, c.health[i], 1e-4) << "page " << i;
        }
    }
}

TEST_F(CalendarTest, AHitOnATearingPagePassesWholeToThePageBehind) {
    LoadAtLevel(1);
    Calendar().CalendarHit(1);  // the front page (health 1) is used up
    CalendarPageController& second = Page(1);
    Calendar().CalendarHit(1);
    EXPECT_FLOAT_EQ(second.currentHealth, 1);
}

TEST_F(CalendarTest, TheScrubAndTheBarFollowTheHit) {
    startHealth = 2;
    LoadAtLevel(1);
    CalendarPageController& page = Page(0);
    Calendar().CalendarHit(0.5f);
    EXPECT_NEAR(page.animationTime + CalendarPageController::kScrubExtraSeconds, 0.2592f, 1e-4);
    Seconds(0.2f);
    EXPECT_NEAR(Calendar().GetImage()->FillAmount(), 0.25f, 1e-4);
    Calendar().SetSlider(0.1f);
    Seconds(0.2f);
    EXPECT_NEAR(Calendar().GetImage()->FillAmount(), 0.25f, 1e-4) << "the bar never moves back";
    Calendar().SetSlider(1);
    Seconds(0.2f);
    EXPECT_FALSE(Calendar().GetSliderSetting());
    EXPECT_FLOAT_EQ(Calendar().GetImage()->FillAmount(), 0) << "a target of exactly 1 resets the bar";
}

TEST_F(CalendarTest, TornPagesLowerTheCounterAndFlyIntoTheHand) {
    LoadAtLevel(1);
    SceneObject* front = &Page(0).Object();
    Calendar().CalendarHit(3);  // tears the pages of health 1 and 2
    Seconds(0.3f);
    EXPECT_FALSE(front->ActiveSelf());
    EXPECT_EQ(front->Parent(), nullptr);
    EXPECT_EQ(Calendar().pages->ChildCount(), 3);
    EXPECT_EQ(Counter(), "3");
    EXPECT_EQ(Calendar().GetPageCount(), 3);
    EXPECT_NEAR(Hand().stackStartValue, 0.1f + 2 * 0.03f, 1e-5);
    EXPECT_TRUE(Hand().stackedCalendars.empty()) << "still flying";
    Seconds(0.9f);  // a flight takes 0.8 s
    ASSERT_EQ(Hand().stackedCalendars.size(), 2u);
    SceneObject* first = Hand().stackedCalendars[0].Get();
    EXPECT_EQ(first->Parent(), &Hand().Object());
    EXPECT_TRUE(first->ActiveSelf());
    // The flight closes in on its rest height without being snapped to it.
    EXPECT_NEAR(first->GetTransform().LocalPosition().y, 0.1f, 0.1f);
    int torn = 0;
    for (const auto& line : trace->lines) torn += line.rfind("page torn", 0) == 0;
    EXPECT_EQ(torn, 2);
}

TEST_F(CalendarTest, RunningIntoTheCalendarShrinksItAwayOnce) {
    LoadAtLevel(1);
    SceneObject* calendar = Find("Calendar");
    auto* volume = calendar->AddComponent<BoxCollider>(Vec3{0, 0, 0}, Vec3{3, 12, 1}, true);
    SceneObject* runner = engine.GetWorld().CreateObject("Runner");
    runner->AddComponent<BoxCollider>(Vec3{0, 0, 0}, Vec3{1, 2, 1}, true);
    runner->GetTransform().SetPosition({0, 1, 30});
    Seconds(0.1f);
    EXPECT_TRUE(volume->Enabled()) << "only the player shrinks it";
    runner->GetTransform().SetPosition({0, 1, 5});
    Seconds(0.1f);
    runner->AddComponent<PlayerController>();
    runner->GetTransform().SetPosition({0, 1, 30});
    Seconds(0.5f);
    EXPECT_FALSE(volume->Enabled());
    EXPECT_LT(calendar->GetTransform().LocalScale().x, 0.01f);
}

TEST_F(CalendarTest, TheCounterNeverShowsANegativeNumberAndAnEmptyCalendarIgnoresHits) {
    pageCount = 2;
    LoadAtLevel(1);
    Calendar().CalendarHit(10);
    Seconds(0.5f);
    EXPECT_EQ(Calendar().pages->ChildCount(), 0);
    EXPECT_EQ(Counter(), "0");
    Calendar().SetPageCount(-3);
    Calendar().SetCounterText();
    EXPECT_EQ(Counter(), "0");
    EXPECT_EQ(Calendar().GetPageCount(), 0);
    const std::size_t lines = trace->lines.size();
    Calendar().CalendarHit(5);
    Seconds(0.5f);
    EXPECT_EQ(trace->lines.size(), lines);
}

}  // namespace
}  // namespace epoch
