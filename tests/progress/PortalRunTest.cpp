#include <gmock/gmock.h>

#include <algorithm>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/anim/Animator.h"
#include "progress/CalendarManager.h"
#include "tests/progress/ProgressFixture.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

// A calendar and a portal gate from the shipped templates, in front of the player:
// hits tear the pages, the pages reach the hand, the filling area stops the run and
// the pages fill the gate unit by unit, a checkpoint raises the weapon, the full bar
// opens the portal, and passing it leaves the next age and weapon.
class PortalRunTest : public test::ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        gates = 0;
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        ASSERT_TRUE(library.Load(EPOCH_SHIPPED_CONTENT_DIR, report));
        moreBuild = [this](Engine& e) {
            ContentLibrary& content = ContentLibrary::Of(e);
            World& world = e.GetWorld();
            SceneObject* calendar =
                world.Instantiate(*content.Template("Calendar"), {0, 0, 20}, Quat::Identity());
            calendar->GetComponent<CalendarManager>()->pageMaxCount = 8;
            SceneObject* gate =
                world.Instantiate(*content.Template("PortalGate"), {0, 0, 50}, Quat::Identity());
            gateObjects.emplace_back(gate);
        };
    }
    std::size_t IndexOf(const std::string& prefix) {
        for (std::size_t i = 0; i < trace->lines.size(); ++i)
            if (trace->lines[i].rfind(prefix, 0) == 0) return i;
        return trace->lines.size();
    }
    int Count(const std::string& prefix) {
        return static_cast<int>(std::count_if(trace->lines.begin(), trace->lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(PortalRunTest, PagesTornFromTheCalendarOpenThePortalIntoTheNextAge) {
    Load(0);
    StartGame();
    CalendarManager& calendar = *Find("Calendar")->GetComponent<CalendarManager>();
    ASSERT_EQ(calendar.pages->ChildCount(), 8);
    // Scripted hits, one every 0.1 s, until every page is torn.
    for (int shot = 0; shot < 200 && calendar.GetPageCount() > 0; ++shot) {
        calendar.CalendarHit(2);
        Seconds(0.1f);
    }
    ASSERT_EQ(calendar.GetPageCount(), 0);
    Seconds(1);
    ASSERT_EQ(Hand().stackedCalendars.size(), 8u) << "every torn page reached the hand";

    // The filling area: the player's trigger routing does this on entering "TeleportArea".
    TeleportGateController& gate = Gate();
    gate.SliderTrue();
    InGameEventController::Events(engine).OnTeleportAreaFiller.Raise(&gate);
    gate.MoldActive();
    EXPECT_EQ(Listener().gameStops, 1) << "the run stops";
    const std::int32_t weaponBefore = Game().GunLevel;
    Seconds(6);
    EXPECT_EQ(Listener().gameStarts, 2) << "and resumes after the filling";
    EXPECT_EQ(Count("portal fill unit"), 8);
    EXPECT_TRUE(gate.IsActive) << "8 pages fill a bar that costs 8";
    EXPECT_EQ(Ages().CurrentAge, 1);
    EXPECT_EQ(Game().GunLevel, Game().GunLevels[1]) << "the first weapon level of the new age";
    EXPECT_GT(Count("checkpoint"), 0);
    EXPECT_NE(weaponBefore, Game().GunLevel);
    // The portal view shows the camera's picture of the next age's world.
    auto* view = gate.RendererTextureObject->GetComponent<MeshRenderer>();
    ASSERT_TRUE(view && view->DrawnMaterial());
    EXPECT_EQ(view->DrawnMaterial()->renderTexture, Portal().renderCamera->TargetTexture());
    EXPECT_TRUE(Portal().renderCamera->Enabled());
    const auto& worlds = Find("EnvironmentsManager")->GetComponent<EnvManager>()->allEnvironmentsForRenderer;
    EXPECT_TRUE(worlds[1]->ActiveSelf() || worlds[0]->ActiveSelf());

    // Passing the open portal (the player's trigger routing raises the channel).
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_EQ(Ages().CurrentAge, 1);
    EXPECT_EQ(Game().GunLevel, Game().GunLevels[1]);
    EXPECT_FALSE(Portal().renderCamera->Enabled());

    // The trace tells the whole story in order.
    const std::size_t torn = IndexOf("page torn");
    const std::size_t booking = IndexOf("booking Portal");
    const std::size_t unit = IndexOf("portal fill unit");
    const std::size_t step = IndexOf("bar step Portal");
    const std::size_t checkpoint = IndexOf("checkpoint Portal");
    const std::size_t opened = IndexOf("portal opened");
    const std::size_t age = IndexOf("age changed to 1");
    ASSERT_LT(age, trace->lines.size());
    EXPECT_LT(torn, unit);
    EXPECT_LT(unit, booking);
    EXPECT_LT(booking, step);
    EXPECT_LT(step, checkpoint);
    EXPECT_LT(checkpoint, opened);
    EXPECT_LT(opened, age);
}

TEST_F(PortalRunTest, AHitScrubsThePagesTearAndALandedPageLiesStill) {
    Load(0);
    CalendarManager& calendar = *Find("Calendar")->GetComponent<CalendarManager>();
    SceneObject* front = calendar.pages->Child(0);
    auto* animator = front->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr) << "the page template plays its tear";
    calendar.CalendarHit(1);  // half of the front page's health of 2
    Seconds(0.4f);
    EXPECT_TRUE(animator->IsInState(0, "Shoot"));
    EXPECT_NEAR(animator->NormalizedTime(0), 0.465, 1e-3);
    float tilt = front->FindChild("Leaf")->GetTransform().LocalEulerAngles().x;
    if (tilt > 180) tilt -= 360;
    EXPECT_LT(tilt, -10.0f) << "the sheet has started to curl away";
    calendar.CalendarHit(1);
    Seconds(1.2f);
    ASSERT_EQ(Hand().stackedCalendars.size(), 1u);
    auto* stacked = Hand().stackedCalendars[0]->GetComponent<Animator>();
    ASSERT_NE(stacked, nullptr);
    EXPECT_TRUE(stacked->IsInState(0, "Stacked"));
}

}  // namespace
}  // namespace epoch
