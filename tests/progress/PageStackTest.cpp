/*
 * Tests how pages stacked on the hand are thrown into a gate, how stacked pages follow one
 * another, and when the run resumes. Land puts a page on the stack without any flight, and
 * EnterArea starts the game and raises the filling channel for the first gate. Time then advances
 * in 1/60 s frames, and the tests check which pages are still active, how many units the bar holds
 * and what state the hand is left in. Load has to come first, since the helpers look objects up in
 * the built level.
 */
#include "progress/CalendarStackMovement.h"
#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

class PageStackTest : public test::ProgressFixture {
protected:
    // A page that has arrived in the hand, as the calendar's flight leaves it.
    SceneObject* Land(const std::string& name) {
        SceneObject* page = engine.GetWorld().CreateObject(name, &Hand().Object());
        // The page takes the current stack height before that height grows, so the first page lies
        // at the start value and the second one page height above. AddStack does not move the
        // height itself.
        page->GetTransform().SetLocalPosition({0, Hand().stackStartValue, 0});
        Hand().stackStartValue += StackController::kPageHeight;
        Hand().AddStack(page);
        return page;
    }
    void EnterArea() {
        StartGame();
        Gate().SliderTrue();
        InGameEventController::Events(engine).OnTeleportAreaFiller.Raise(&Gate());
    }
    float Units() { return GateSlider().achievedPercentage * GateSlider().GetNeededAmount(0); }
};

TEST_F(PageStackTest, PagesJumpIntoTheGateTopFirstOneUnitEach) {
    Load(0);
    SceneObject* a = Land("A");
    SceneObject* b = Land("B");
    SceneObject* c = Land("C");
    EXPECT_EQ(a->Parent(), &Hand().Object()) << "the bottom page rides the hand";
    EXPECT_EQ(b->Parent(), Find("Player Parent")) << "pages above ride the hand's grandparent";
    EXPECT_EQ(b->GetComponent<CalendarStackMovement>()->connectedNode.Get(), a);
    EXPECT_EQ(c->GetComponent<CalendarStackMovement>()->connectedNode.Get(), b);
    EnterArea();
    EXPECT_EQ(Listener().gameStops, 1);
    Seconds(1.55f);
    EXPECT_FALSE(c->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_NEAR(Units(), 1, 1e-4);
    Seconds(0.12f);
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_TRUE(a->ActiveSelf());
    Seconds(0.12f);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_NEAR(Units(), 3, 1e-4);
    // EnterArea has already raised one game start, so the check compares with a count taken here.
    const int startsBefore = Listener().gameStarts;
    Seconds(1.7f);
    EXPECT_EQ(Listener().gameStarts, startsBefore + 1) << "two seconds after the last page leaves";
    EXPECT_TRUE(Hand().stackedCalendars.empty());
    EXPECT_EQ(Hand().StackIndex, 0);
    EXPECT_FLOAT_EQ(Hand().stackStartValue, StackController::kStartValue);
}

TEST_F(PageStackTest, AnEmptyStackStillStopsTheRunForThreeSeconds) {
    Load(0);
    EnterArea();
    const int starts = Listener().gameStarts;
    // 2.9 s is 174 frames and the further 0.2 s adds 12, so the restart is pinned between 2.9 and
    // 3.1 s.
    Seconds(2.9f);
    EXPECT_EQ(Listener().gameStarts, starts);
    Seconds(0.2f);
    EXPECT_EQ(Listener().gameStarts, starts + 1);
}

TEST_F(PageStackTest, StackedPagesFollowThePageBelowSideways) {
    Load(0);
    SceneObject* a = Land("A");
    SceneObject* b = Land("B");
    const Vec3 before = b->GetTransform().Position();
    Find("Player Parent")->GetTransform().SetPositionY(2);  // height rides the parent
    // The gap is 6 and the page closes 25 / 60 of it in one frame of 1/60 s, so b moves 2.5
    // sideways rather than snapping to a.
    a->GetTransform().SetPositionX(before.x + 6);
    engine.StepFrames(1, 1.0f / 60);
    const Vec3 after = b->GetTransform().Position();
    EXPECT_NEAR(after.x - before.x, 6 * 25.0f / 60, 1e-4);
    EXPECT_NEAR(after.y, before.y + 2, 1e-4);
    EXPECT_NEAR(after.z, before.z, 1e-4);
    EXPECT_EQ(a->GetComponent<CalendarStackMovement>(), nullptr);
}

// As described, the walk ran over the list that AddStack appends to, so a page that
// arrived while the pages were being thrown was lost or broke the walk.
TEST_F(PageStackTest, APageLandingDuringTheWalkJoinsThisFilling) {
    Load(0);
    SceneObject* a = Land("A");
    Land("B");
    EnterArea();
    Seconds(1.05f);  // B has been thrown
    SceneObject* late = Land("Late");
    Seconds(1.0f);
    EXPECT_FALSE(late->ActiveSelf());
    EXPECT_FALSE(a->ActiveSelf());
    // B, A and the late page give one unit apiece, which makes 3.
    EXPECT_NEAR(Units(), 3, 1e-4);
    Seconds(0.5f);  // the final wait: this one stays for the next filling
    SceneObject* kept = Land("Kept");
    const int starts = Listener().gameStarts;
    Seconds(2.0f);
    EXPECT_EQ(Listener().gameStarts, starts + 1);
    ASSERT_EQ(Hand().stackedCalendars.size(), 1u);
    EXPECT_EQ(Hand().stackedCalendars[0].Get(), kept);
    EXPECT_EQ(Hand().StackIndex, 1);
    EXPECT_FLOAT_EQ(Hand().stackStartValue, StackController::kStartValue + StackController::kPageHeight);
    EXPECT_TRUE(kept->ActiveSelf());
}

TEST_F(PageStackTest, TheLevelEndRunShrinksTheHandWithItsPages) {
    Load(0);
    Land("A");
    SceneObject* b = Land("B");
    InGameEventController::Events(engine).OnLevelEndStart.Raise();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Hand().GetTransform().LocalScale().x, 0);
    EXPECT_FLOAT_EQ(b->GetTransform().LocalScale().x, 1) << "pages on the grandparent keep their size";
}

}  // namespace
}  // namespace epoch
