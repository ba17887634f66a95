/*
 * Plays a stackable target and a money pickup through short stretches of game time and checks what
 * the player would see and earn. Each fixture builds its target by hand on the shared
 * TargetFixture. A test then calls the controller directly, as a hit or a contact would, and lets
 * time pass so that tweens and flights can finish. StartPlaying() comes before a target is built,
 * and a frame runs before the first hit. Results are read from the scene objects, the money totals
 * and the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/render/TextLabel3D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "tests/track/TargetFixture.h"
#include "track/MoneyCollectableController.h"
#include "track/StackableController.h"

namespace epoch {
namespace {

// `fill` and `label` point into the stackable built last, so Stackable() must run before a test
// reads either of them.
class StackableTest : public test::TargetFixture {
protected:
    // A stackable with a world-canvas slider (a filled image at 0) and a count label.
    StackableController* Stackable(float maximum, bool sliderOn = true, bool textOn = true) {
        SceneObject* body = Body("Stack", false);
        body->SetTag("Stackable");
        SceneObject* sliderHolder = engine.GetWorld().CreateObject(StackableController::SliderChild, body);
        sliderHolder->AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
        SceneObject* frame = engine.GetWorld().CreateObject("Frame", sliderHolder);
        fill = frame->AddComponent<Image>();
        fill->SetType(ImageType::Filled);
        fill->SetFillAmount(0);
        SceneObject* textHolder = engine.GetWorld().CreateObject(StackableController::TextChild, body);
        label = textHolder->AddComponent<TextLabel3D>("0");
        auto* stackable = body->AddComponent<StackableController>();
        // The limit and the switches are set after AddComponent but before the first frame, so a
        // test runs Frames(1) before it relies on them.
        stackable->maxStackCount = maximum;
        stackable->isSliderActive = sliderOn;
        stackable->isTextActive = textOn;
        return stackable;
    }
    Image* fill = nullptr;
    TextLabel3D* label = nullptr;
};

TEST_F(StackableTest, ThreeHitsCountFillAndHideTheFullSliderAndAFourthDoesNothing) {
    StartPlaying();
    StackableController* stackable = Stackable(3);
    Frames(1);
    SceneObject* holder = fill->Object().Parent();
    const float fills[] = {1.0f / 3, 2.0f / 3, 1};
    const char* labels[] = {"1", "2", "3"};
    for (int hit = 0; hit < 3; ++hit) {
        stackable->Stack(1);
        EXPECT_EQ(label->text, labels[hit]);
        // The bounce is caught near its peak after 0.1 s. By 0.3 s both the bounce and the fill
        // tween have ended, so the next hit starts from rest.
        Seconds(0.1f);
        EXPECT_NEAR(stackable->GetTransform().LocalScale().x, 1.1f, 0.02f) << "swells at hit " << hit + 1;
        Seconds(0.2f);
        EXPECT_NEAR(fill->FillAmount(), fills[hit], 1e-5) << "hit " << hit + 1;
        EXPECT_FLOAT_EQ(stackable->GetTransform().LocalScale().x, 1) << "back at rest";
    }
    EXPECT_FALSE(holder->ActiveSelf()) << "the full slider disappears";
    EXPECT_TRUE(stackable->IsFull());

    stackable->Stack(1);
    Frames(3);
    EXPECT_FLOAT_EQ(stackable->currentStackCount, 3);
    EXPECT_EQ(label->text, "3");
    EXPECT_FLOAT_EQ(stackable->GetTransform().LocalScale().x, 1) << "no bounce when full";
    // Only accepted hits leave a trace line, so the fourth call adds none.
    EXPECT_EQ(TraceLines("hit"), 3u);
}

TEST_F(StackableTest, AHitMayCountPastAFractionalMaximum) {
    StartPlaying();
    StackableController* stackable = Stackable(2.5f);
    // A count of 2 is still below 2.5, so the hit is accepted whole and the count goes to 3. The
    // fill would be 3 / 2.5 = 1.2 but ends at 1.
    stackable->currentStackCount = 2;
    Frames(1);
    stackable->Stack(1);
    EXPECT_FLOAT_EQ(stackable->currentStackCount, 3);
    EXPECT_EQ(label->text, "3");
    EXPECT_TRUE(stackable->IsFull());
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
    EXPECT_FALSE(fill->Object().Parent()->ActiveSelf());
}

TEST_F(StackableTest, TheLabelShowsTheShortestNumberText) {
    StartPlaying();
    StackableController* stackable = Stackable(10);
    Frames(1);
    stackable->Stack(2.5f);
    EXPECT_EQ(label->text, "2.5");
    stackable->Stack(0.1f);
    EXPECT_EQ(label->text, "2.6");
}

TEST_F(StackableTest, SwitchedOffSliderAndLabelStayHiddenAndUntouched) {
    StartPlaying();
    StackableController* stackable = Stackable(3, false, false);
    Frames(1);
    EXPECT_FALSE(stackable->Object().FindChild(StackableController::SliderChild)->ActiveSelf());
    EXPECT_FALSE(stackable->Object().FindChild(StackableController::TextChild)->ActiveSelf());
    stackable->Stack(1);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0) << "no fill tween runs";
    EXPECT_EQ(label->text, "0") << "the label is never written";
    EXPECT_FLOAT_EQ(stackable->currentStackCount, 1) << "it still counts";
}

class MoneyTest : public test::TargetFixture {
protected:
    MoneyCollectableController* Pickup(float amount, bool withBox = true) {
        SceneObject* coin = engine.GetWorld().CreateObject("Coin");
        coin->SetTag("Collectable");
        coin->GetTransform().SetPosition({0, 1, 10});
        // The box goes on before the controller: the missing-box error is expected without a frame
        // having run, so the controller looks for its box while it is being added.
        if (withBox) coin->AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1}, true);
        auto* pickup = coin->AddComponent<MoneyCollectableController>();
        pickup->moneyAmount = amount;
        return pickup;
    }
};

TEST_F(MoneyTest, APickupGoesAtOnceAndItsMoneyWithIncomeArrivesWithTheImage) {
    // The payment expected below is 5 + 3 - 1 = 7, so an income of 1 would add nothing to the
    // amount.
    upgrades.back()->upgradeValues = {3};  // income 3
    StartPlaying();
    MoneyCollectableController* pickup = Pickup(5);
    Frames(1);
    BoxCollider* box = pickup->Object().GetComponent<BoxCollider>();
    // The handle turns false once the coin is destroyed, so it can still be tested then; `box` and
    // `pickup` must not be used after the next frame.
    const ObjectHandle coin(&pickup->Object());

    pickup->MoneyCollected();
    pickup->MoneyCollected();  // a second contact in the same step

    EXPECT_FALSE(box->Enabled()) << "the volume is off at once";
    EXPECT_EQ(Top().FlightsInProgress(), 1u);
    Frames(1);
    EXPECT_FALSE(coin) << "removed from the track at once";
    EXPECT_FLOAT_EQ(Session(), 0) << "nothing until the image arrives";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Session(), 7);
    EXPECT_FLOAT_EQ(Banked(), 0) << "level money, not banked";
    EXPECT_TRUE(log.Contains("targets: pay \"Coin\" 7 level"));
}

TEST_F(MoneyTest, APickupWithoutABoxIsReported) {
    StartPlaying();
    Pickup(5, false);
    EXPECT_TRUE(log.ContainsError("MoneyCollectableController: Coin has no box volume"));
}

}  // namespace
}  // namespace epoch
