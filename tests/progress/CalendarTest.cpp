/*
 * Tests the calendar at the end of a level: how many pages it holds, how hits wear them down and
 * tear them off, and how torn pages travel through a pool into the player's hand. A test sets the
 * page count and health fields first, then calls LoadAtLevel, which saves a player record and
 * loads the level so that BuildCalendar runs with those values. It then hits the calendar with
 * CalendarHit and lets time pass with Seconds, since tearing, flying and the bar take several
 * frames. Health can be checked straight after a hit, but counters, stacks and pool sizes need
 * that time.
 */
#include <memory>
#include <optional>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "progress/CalendarStackMovement.h"
#include "progress/StackablePagePool.h"
#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

// Fixture with a small calendar built in code. The page fields at its end are inputs of
// BuildCalendar and act on the next load, not on a calendar that already stands.
class CalendarTest : public test::ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        moreBuild = [this](Engine& e) { BuildCalendar(e.GetWorld()); };
    }

    void BuildCalendar(World& world) {
        SceneObject* pageTemplate = world.CreateTemplate("CalendarPage");
        pageTemplate->AddComponent<CalendarPageController>();
        // A page with the shipped page's parts: a placement of its own, an animated sheet.
        SceneObject* stackable = world.CreateTemplate("StackablePage");
        // Copies start inactive like their template; whoever takes a page has to switch it on.
        stackable->SetActive(false);
        stackable->GetTransform().SetLocalScale({0.35f, 0.35f, 0.35f});
        // The name has to match the "Sheet" path of the Wave clip's track, or the wave would turn
        // nothing.
        world.CreateObject("Sheet", stackable)->GetTransform().SetLocalScale({2.4f, 0.08f, 3});
        stackable->AddComponent<Animator>(PageController(world.GetEngine().GetLog()));
        SceneObject* root = world.CreateObject("Calendar");
        root->GetTransform().SetPosition({0, 0, 30});
        world.CreateObject("Pages", root);
        SceneObject* counter = world.CreateObject("Counter", root);
        world.CreateObject("CounterText", counter)->AddComponent<Text>();
        SceneObject* bar = world.CreateObject("Bar", root);
        auto* fill = world.CreateObject("Fill", bar)->AddComponent<Image>("fill");
        fill->SetType(ImageType::Filled);
        fill->SetFillAmount(0);
        // A height of 2 differs from the depth of 1, so a test can tell that only the depth grows
        // with the level.
        world.CreateObject("Wire", root)->GetTransform().SetLocalScale({1, 2, 1});
        world.CreateObject("RotateObject", root)->GetTransform().SetLocalScale({3, 3, 3});
        // Just the numbers and the two templates are handed over. The pages, calenderCounterText
        // and calendarWire members that the tests read are not assigned here.
        auto* calendar = root->AddComponent<CalendarManager>();
        calendar->pageMaxCount = pageCount;
        calendar->pageStartHealthValue = startHealth;
        calendar->pageHealthIncrementalValue = healthIncrement;
        calendar->pagePrefab = ObjectHandle(pageTemplate);
        calendar->stackablePagePrefab = ObjectHandle(stackable);
    }

    // Loads the level with a saved record of the given level; it can be called again in one test
    // to start over with other fields. A failed save ends this helper alone, as ASSERT_TRUE
    // returns from the function it stands in.
    void LoadAtLevel(std::int32_t level) {
        PlayerData record;
        record.level = level;
        ASSERT_TRUE(saveStore->Save("PlayerData", record));
        LoadLevelBase();
        engine.StepFrames(2);  // the calendar makes its pages, the pages take their health
    }

    // Makes the sheet's controller: Still at rest, Wave swinging the sheet between -10 and 10
    // degrees in a 0.4 s loop, and Stacked, which plays the still clip again. Returns null when
    // the JSON cannot be read.
    static std::shared_ptr<const AnimatorController> PageController(Log& log) {
        std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(R"({
            "name": "Page",
            "parameters": [{"name": "Stackable", "type": "trigger"}, {"name": "Wave", "type": "trigger"},
                           {"name": "Stacked", "type": "trigger"}],
            "clips": [{"name": "Still", "length": 1, "loop": true},
                      {"name": "Wave", "length": 0.4, "loop": true,
                       "tracks": [{"path": "Sheet", "rotation": [{"time": 0, "value": [0, 0, -10]},
                                   {"time": 0.5, "value": [0, 0, 10]}, {"time": 1, "value": [0, 0, -10]}]}]}],
            "layers": [{"defaultState": "Still",
                        "states": [{"name": "Still", "clip": "Still"}, {"name": "Wave", "clip": "Wave"},
                                   {"name": "Stacked", "clip": "Still"}],
                        "transitions": [{"anyState": true, "to": "Wave", "conditions": [{"trigger": "Wave"}]},
                                        {"anyState": true, "to": "Stacked",
                                         "conditions": [{"trigger": "Stacked"}]}]}]})",
                                                                                          log);
        return desc ? std::make_shared<const AnimatorController>(std::move(*desc), log) : nullptr;
    }

    StackablePagePool& Pool() { return *Hand().Object().GetComponent<StackablePagePool>(); }

    CalendarManager& Calendar() { return *Find("Calendar")->GetComponent<CalendarManager>(); }
    // The index counts the pages still hanging on the calendar. Once a torn page has left, every
    // later page moves down by one, so a test that follows a page keeps its reference from before.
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
    // Every full 12 levels add 5 pages and 0.3 of wire depth. Level 11 has no full step, level 24
    // has two: 5 + 2 * 5 = 15 pages and 1 + 2 * 0.3 = 1.6. Level 200 has 16 steps, which would
    // give 85 pages but stops at 40, while the wire has no such stop here: 1 + 16 * 0.3 = 5.8.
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
    // The calendar was built at height 0, so this height is the manager's doing.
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
    // Health loses the whole hit, even below zero, and what exceeds it goes to the next page. With
    // health 1, 2, 3 and a hit of 4: 1 - 4 = -3 carries 3, 2 - 3 = -1 carries 1, 3 - 1 = 2 ends
    // it. The frame value is 0.93 * received hit / full health without an upper bound, so 4 / 1
    // gives 3.72 and 3 / 2 gives 1.395. In the second case the hit is used up exactly at the
    // second page and nothing carries on.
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
        // The pages are collected before the hit so that the checks do not depend on which of them
        // still hang on the calendar.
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
    // No frame has passed since the hit, so the used-up page is still child 0 and this is the page
    // of health 2. It takes the second hit in full: 2 - 1 = 1.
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
    // The front page has lost 0.5 of its 2 health, a quarter, and the bar has had time to get
    // there.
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
    // 1 + 2 uses the hit up exactly, so the page of health 3 stays untouched.
    Calendar().CalendarHit(3);  // tears the pages of health 1 and 2
    Seconds(0.3f);
    EXPECT_FALSE(front->ActiveSelf());
    EXPECT_EQ(front->Parent(), nullptr);
    EXPECT_EQ(Calendar().pages->ChildCount(), 3);
    EXPECT_EQ(Counter(), "3");
    EXPECT_EQ(Calendar().GetPageCount(), 3);
    // The hand raises its stack height by 0.03 for each torn page while the pages are still in the
    // air, before any of them is listed as stacked.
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
    // rfind with position 0 matches at the start of the line only, and the resulting bool adds 0
    // or 1.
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
    // The runner leaves and a few frames pass before it gets its PlayerController, so that coming
    // back is a new contact and not the old one going on.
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
    // The two pages hold 1 + 2 = 3 health, so 7 of the hit find no page to go to.
    Calendar().CalendarHit(10);
    Seconds(0.5f);
    EXPECT_EQ(Calendar().pages->ChildCount(), 0);
    EXPECT_EQ(Counter(), "0");
    Calendar().SetPageCount(-3);
    Calendar().SetCounterText();
    EXPECT_EQ(Counter(), "0");
    EXPECT_EQ(Calendar().GetPageCount(), 0);
    // Counted after the earlier tears have settled; a hit that did anything traceable to the empty
    // calendar would add a line.
    const std::size_t lines = trace->lines.size();
    Calendar().CalendarHit(5);
    Seconds(0.5f);
    EXPECT_EQ(trace->lines.size(), lines);
}

TEST_F(CalendarTest, TornPagesComeFromOnePoolFilledAtLoadThatGrowsWhenARunHoldsMore) {
    pageCount = 2;
    // Level 12 is one step of 5 pages on top of the authored 2.
    LoadAtLevel(12);  // the calendar holds 7 pages; the pool is filled to the 2 authored
    ASSERT_EQ(Calendar().pages->ChildCount(), 7);
    EXPECT_EQ(Pool().Size(), 2);
    EXPECT_EQ(Pool().FreeCount(), 2);
    Calendar().CalendarHit(1 + 2 + 3);  // tears three pages
    Seconds(1.2f);
    ASSERT_EQ(Hand().stackedCalendars.size(), 3u);
    EXPECT_EQ(Pool().Size(), 3) << "a third page held at once grows the pool by one";
    EXPECT_EQ(Pool().FreeCount(), 0) << "the three held pages are the pool's";
    // The pages leave the stack (no gate: they drop at once) and the next tears reuse them.
    Hand().FillGate(nullptr);
    Seconds(1.5f);
    EXPECT_EQ(Pool().FreeCount(), 3);
    // The first three pages are gone, so the front ones now have health 4 and 5, and the hit tears
    // exactly these two.
    Calendar().CalendarHit(4 + 5);
    Seconds(1.2f);
    EXPECT_EQ(Hand().stackedCalendars.size(), 2u);
    EXPECT_EQ(Pool().Size(), 3);
    EXPECT_EQ(Pool().FreeCount(), 1);
    EXPECT_FALSE(log.ContainsError("stackable page"));
}

TEST_F(CalendarTest, AReusedPageStartsAndPlaysExactlyAsANewCopy) {
    pageCount = 3;
    LoadAtLevel(1);
    // Every page is animated, stacked (the upper ones following the page below) and
    // thrown; the throw's turn is still running when they are free again.
    Calendar().CalendarHit(1 + 2 + 3);
    Seconds(1.2f);
    ASSERT_EQ(Hand().stackedCalendars.size(), 3u);
    // The middle page of the stack is chosen because it follows the page below it, which leaves
    // the most state behind for the pool to undo.
    SceneObject* follower = Hand().stackedCalendars[1].Get();
    ASSERT_TRUE(follower->GetComponent<CalendarStackMovement>()->Enabled());
    Hand().FillGate(nullptr);
    Seconds(1.15f);  // the top two are thrown
    // Exactly two pages may be free: the bottom one, made first, must still be held, or Take would
    // return it in place of the follower.
    ASSERT_EQ(Pool().FreeCount(), 2);

    const Vec3 at{1.5f, 2, 28};
    SceneObject* reused = Pool().Take(at);
    ASSERT_EQ(reused, follower) << "the earliest made free page";
    const SceneObject* prefab = Calendar().GetStackablePagePrefab();
    SceneObject* fresh = engine.GetWorld().Instantiate(*prefab, at, Quat::Identity());

    // Compares what a player could see or what could act later: parent, active flag, placement,
    // the sheet's turn and the animator's state. A Stacked trigger left set would start a
    // transition on its own after reuse, so it is compared too.
    auto expectSame = [](SceneObject& a, SceneObject& b, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(a.Parent(), b.Parent());
        EXPECT_EQ(a.ActiveSelf(), b.ActiveSelf());
        const Transform& ta = a.GetTransform();
        const Transform& tb = b.GetTransform();
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(ta.Position()[k], tb.Position()[k]);
            EXPECT_FLOAT_EQ(ta.LocalScale()[k], tb.LocalScale()[k]);
            EXPECT_FLOAT_EQ(ta.EulerAngles()[k], tb.EulerAngles()[k]);
            EXPECT_FLOAT_EQ(a.FindChild("Sheet")->GetTransform().LocalEulerAngles()[k],
                            b.FindChild("Sheet")->GetTransform().LocalEulerAngles()[k]);
        }
        const Animator& pa = *a.GetComponent<Animator>();
        const Animator& pb = *b.GetComponent<Animator>();
        EXPECT_EQ(pa.CurrentStateName(0), pb.CurrentStateName(0));
        EXPECT_DOUBLE_EQ(pa.NormalizedTime(0), pb.NormalizedTime(0));
        EXPECT_EQ(pa.IsTriggerSet("Stacked"), pb.IsTriggerSet("Stacked"));
    };
    expectSame(*reused, *fresh, "taken");
    // The template carries no follower, so the new copy has nothing to compare with; the reused
    // page's one has to be switched off with its links cleared, or it would pull the page towards
    // its old neighbour.
    const auto* movement = reused->GetComponent<CalendarStackMovement>();
    ASSERT_NE(movement, nullptr) << "the follower stays on the page";
    EXPECT_FALSE(movement->Enabled());
    EXPECT_FALSE(movement->Follow);
    EXPECT_FALSE(movement->connectedNode);

    // Both fly the calendar's first steps side by side.
    for (SceneObject* page : {reused, fresh}) {
        page->SetParent(&Calendar().Object(), true);
        page->GetTransform().SetLocalPosition({2, -1.7f, -1});
        page->SetActive(true);
        page->GetComponent<Animator>()->SetTrigger("Wave");
    }
    // Less than one 0.4 s loop of Wave, so the sheets are compared in the middle of a swing and
    // not at rest.
    Seconds(0.25f);
    expectSame(*reused, *fresh, "waving");
}

}  // namespace
}  // namespace epoch
