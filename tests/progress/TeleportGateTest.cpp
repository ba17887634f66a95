/*
 * Checks the portal gate from its full bar to the passed portal. A full bar makes the slider ask
 * the gate for an age-up; during a started run below the last age the gate raises the age, shows
 * the portal view, turns on the portal camera and lets the slider close its latch. A checkpoint
 * crossed after that shows its weapon outside the gate, and a passed first gate hands its progress
 * to the second. The tests fill bars and let Seconds run the animations before they read the
 * results.
 */
#include <gmock/gmock.h>

#include "platform/camera/RenderTexture.h"
#include "tests/progress/ProgressFixture.h"

namespace epoch {
namespace {

class TeleportGateTest : public test::ProgressFixture {
protected:
    // Starts the run and enters the gate's filling area (what the player's trigger does).
    void EnterArea(int gate = 0) {
        StartGame();
        Gate(gate).SliderTrue();
    }
    // Fills the gate's bar from where it is to full.
    void FillUp(int gate = 0) {
        SliderController& slider = GateSlider(gate);
        // The cost of the booked level times the share still missing: level 0 at 0.4 gives 10 *
        // 0.6 = 6. It goes by the booking, not by the shown bar, so steps still waiting in the
        // queue are taken into account.
        slider.Fill(slider.GetNeededAmount(slider.achievedLevel) * (1 - slider.achievedPercentage), 0.1f);
        Seconds(0.3f);
    }
};

TEST_F(TeleportGateTest, AFullBarDuringTheRunOpensThePortalAndRaisesTheAgeOnce) {
    Load(1);
    EnterArea();
    FillUp();
    TeleportGateController& gate = Gate();
    EXPECT_EQ(Ages().CurrentAge, 2);
    EXPECT_THAT(Listener().agesChanged, ::testing::ElementsAre(2));
    // Age 1 holds weapon levels 2 to 4, so age 2 begins at 5. The run's own level moves on while
    // the stored one below keeps its value.
    EXPECT_EQ(Game().GunLevel, 5) << "the first weapon level of the new age";
    EXPECT_EQ(Game().playerData.currentAgeIndex, 1) << "the bought starting age is not changed";
    EXPECT_EQ(Game().playerData.ActiveGunLevel, 2) << "nor the stored weapon level";
    EXPECT_TRUE(gate.IsActive);
    EXPECT_FALSE(gate.closedGradient->ActiveSelf());
    EXPECT_TRUE(gate.RendererTextureObject->ActiveSelf());
    EXPECT_TRUE(Portal().renderCamera->Enabled());
    EXPECT_FALSE(GateSlider().CanFill);
    EXPECT_EQ(GateSlider().GetfillArea()->Picture(), "ui/slider_fill_gate2")
        << "the bar takes the new age's pictures";
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(gate.RendererTextureObject->GetTransform().LocalPosition().y,
                    TeleportGateController::kPortalViewHeight);
    // A second full bar in the same level asks nothing more of the gate.
    FillUp();
    EXPECT_EQ(Ages().CurrentAge, 2);
}

TEST_F(TeleportGateTest, ThePortalViewShowsTheCameraPictureAtScreenSize) {
    // Set before the gate opens, since the texture takes its size from the screen when it is made.
    engine.Device().SetScreenSize(720, 1280);
    Load(0);
    EnterArea();
    FillUp();
    const auto& texture = Portal().renderCamera->TargetTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 720);
    EXPECT_EQ(texture->Height(), 1280);
    EXPECT_EQ(texture->DepthStencil(), DepthStencilFormat::Depth16);
    EXPECT_TRUE(texture->IsCreated());
    auto* view = Gate().RendererTextureObject->GetComponent<MeshRenderer>();
    // Camera, gate view and portal material must hold the same texture; with another one, the gate
    // would show a picture the camera does not draw into.
    EXPECT_EQ(view->DrawnMaterial()->renderTexture, texture);
    EXPECT_EQ(portalMaterial->renderTexture, texture);
}

// As described, every opening made a new screen-sized texture and none was released.
TEST_F(TeleportGateTest, OnePortalViewTexturePerCamera) {
    Load(0);
    PortalCamera& portal = Portal();
    // A weak pointer, so that the test itself does not keep the texture alive and expired() can
    // tell whether the camera let it go.
    std::weak_ptr<RenderTexture> first = portal.CreateTextureAndAssign();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(portal.CreateTextureAndAssign(), first.lock());
    EXPECT_EQ(first.lock()->ReleaseCount(), 0);
    engine.Device().SetScreenSize(720, 1280);
    // Held by a shared pointer: the texture object outlives the camera, so IsCreated can still be
    // asked after the camera is destroyed.
    std::shared_ptr<RenderTexture> resized = portal.CreateTextureAndAssign();
    EXPECT_NE(resized, first.lock());
    EXPECT_TRUE(first.expired()) << "the replaced texture is let go";
    EXPECT_EQ(resized->Width(), 720);
    engine.GetWorld().Destroy(&portal.Object());
    engine.StepFrames(1);
    EXPECT_FALSE(resized->IsCreated()) << "destroying the camera releases its texture";
    EXPECT_EQ(portalMaterial->renderTexture, nullptr);
}

TEST_F(TeleportGateTest, WhileRenderingThePortalCameraRidesTheMainCameraAtTheOffsetCopy) {
    Load(0);
    SceneObject* mainCam = engine.GetWorld().CreateObject("Main Camera");
    mainCam->SetTag(Camera::MainCameraTag);
    mainCam->GetTransform().SetPosition({1, 4, 30});
    mainCam->GetTransform().SetEulerAngles({10, 0, 0});
    mainCam->AddComponent<Camera>();
    SceneObject& portal = Portal().Object();
    const Vec3 parked = portal.GetTransform().Position();
    engine.StepFrames(1);
    EXPECT_EQ(portal.GetTransform().Position(), parked) << "not while it is off";
    Portal().renderCamera->SetEnabled(true);
    engine.StepFrames(1);
    const Vec3 at = portal.GetTransform().Position();
    // The portal camera keeps the main camera's view, shifted by the offset copy's position; the
    // rotation is taken over unchanged.
    const Vec3 expected = Vec3{1, 4, 30} + LevelManager::kOffsetCopyPosition;
    EXPECT_NEAR(at.x, expected.x, 1e-3);
    EXPECT_NEAR(at.y, expected.y, 1e-3);
    EXPECT_NEAR(at.z, expected.z, 1e-3);
    EXPECT_NEAR(portal.GetTransform().EulerAngles().x, 10, 1e-2);
}

TEST_F(TeleportGateTest, AgeUpRequestsAreRefusedBeforeTheGameAndAtTheLastAge) {
    Load(3);
    TeleportGateController& gate = Gate();
    EXPECT_FALSE(gate.AgeUpOnRuntime()) << "the game has not started";
    EXPECT_EQ(Ages().CurrentAge, 3);
    EnterArea();
    EXPECT_TRUE(gate.AgeUpOnRuntime());
    EXPECT_EQ(Ages().CurrentAge, 4);
    log.Clear();
    EXPECT_FALSE(gate.AgeUpOnRuntime()) << "4 is the last age";
    EXPECT_EQ(Ages().CurrentAge, 4);
    EXPECT_EQ(Listener().agesChanged.size(), 1u);
    EXPECT_TRUE(log.Contains("Gate0 Already in the last age: the portal stays closed"));
}

// As described, a gate at the last age would raise the age past every table.
TEST_F(TeleportGateTest, AtTheLastAgeAFullBarKeepsTheLatchAndRaisesNothing) {
    Load(4);
    EnterArea();
    // The bar fills as at other ages, but the gate refuses the request, so the latch stays open
    // and no age change is announced.
    FillUp();
    EXPECT_EQ(Ages().CurrentAge, 4);
    EXPECT_FALSE(Gate().IsActive);
    EXPECT_TRUE(GateSlider().CanFill);
    EXPECT_TRUE(Listener().agesChanged.empty());
}

TEST_F(TeleportGateTest, ACheckpointAfterOpeningShowsTheWeaponThroughThePreviews) {
    checkPoints = {1, 1, 1, 1, 1};
    Load(0);
    EnterArea();
    FillUp();
    ASSERT_TRUE(Gate().IsActive);
    // The bar has started a new level, and 0.4 of its cost passes the checkpoint at 0.35. The
    // age-up had set weapon level 2, the first of age 1, so this makes it 3 and lights preview 3.
    GateSlider().Fill(GateSlider().GetNeededAmount(GateSlider().achievedLevel) * 0.4f, 0.1f);
    Seconds(0.3f);
    EXPECT_EQ(Game().GunLevel, 2 + 1);
    EXPECT_TRUE(Gate().CheckPointReached);
    for (ObjectHandle& gun : Gate().guns) EXPECT_FALSE(gun->ActiveSelf()) << "not in the gate";
    const auto& previews = Find("EnvironmentsManager")->GetComponent<EnvManager>()->TempGunPreview;
    EXPECT_TRUE(previews[3]->ActiveSelf());
    EXPECT_FALSE(previews[2]->ActiveSelf());
    EXPECT_FALSE(Gate().GunEfect->ActiveSelf());
}

TEST_F(TeleportGateTest, PassingTheFirstGateHandsItsProgressToTheSecond) {
    gates = 2;
    Load(0);
    SliderController& first = GateSlider(0);
    first.FillAreaFiller(0.5f);
    first.CanReachCheckPoint1 = false;
    // The two flags differ, so a handover that mixed them up would be noticed.
    first.CanReachCheckPoint2 = true;
    Gate(0).guns[1]->SetActive(true);
    Gate(0).SetSliderValueToNextGate();
    EXPECT_FLOAT_EQ(GateSlider(1).CurrentFillAmount(), 0.5f);
    EXPECT_FALSE(GateSlider(1).CanReachCheckPoint1);
    EXPECT_TRUE(GateSlider(1).CanReachCheckPoint2);
    EXPECT_FALSE(Gate(0).guns[1]->ActiveSelf());
    // 0.9 differs from the first gate's 0.5, so a handover in the wrong direction would show.
    GateSlider(1).FillAreaFiller(0.9f);
    Gate(1).SetSliderValueToNextGate();
    EXPECT_FLOAT_EQ(GateSlider(0).CurrentFillAmount(), 0.5f) << "the second gate hands nothing on";
}

TEST_F(TeleportGateTest, TheFirstGateOfATwoGateLayoutFindsTheSecondsSlider) {
    gates = 0;
    World& world = engine.GetWorld();
    SceneObject* layout = world.CreateTemplate("Two Gates");
    auto* holder = layout->AddComponent<LevelHolder>();
    for (int i = 0; i < 2; ++i) {
        SceneObject* gate = BuildGate(world, "Gate" + std::to_string(i), i, layout);
        gate->GetTransform().SetLocalPosition({0, 0, 60.0f * static_cast<float>(i + 1)});
        holder->PortalGates.emplace_back(gate);
    }
    layouts = {ObjectHandle(layout)};
    Load(0);
    LevelHolder* spawned = Levels().CurrentLevel();
    ASSERT_NE(spawned, nullptr);
    auto* first = spawned->PortalGates[0]->GetComponent<TeleportGateController>();
    auto* second = spawned->PortalGates[1]->GetComponent<TeleportGateController>();
    // The link has to lead to the spawned gate's slider; the gates built above belong to the
    // template.
    EXPECT_EQ(first->_nextGateSlider.Get(), spawned->PortalGates[1]->GetComponent<SliderController>());
    EXPECT_FALSE(second->_nextGateSlider);
}

TEST_F(TeleportGateTest, ABoughtStartingAgeFillsEveryEnabledGateByOneUnit) {
    gates = 2;
    Load(0);
    Find("Gate1")->SetActive(false);
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnSliderFillInitialYearUpgrade.Raise(1);
    // One unit of the 10 that level 0 costs is 0.1. It is booked during the raise, while the bar
    // is still moving after 0.05 s and has arrived 0.1 s later. The inactive gate does not hear
    // the channel.
    EXPECT_NEAR(GateSlider(0).achievedPercentage, 0.1f, 1e-5);
    EXPECT_EQ(GateSlider(1).achievedPercentage, 0);
    Seconds(0.05f);
    EXPECT_LT(GateSlider(0).CurrentFillAmount(), 0.1f);
    Seconds(0.1f);
    EXPECT_NEAR(GateSlider(0).CurrentFillAmount(), 0.1f, 1e-5);
}

TEST_F(TeleportGateTest, TheMouldFadesInAndPassingAPortalTurnsTheCameraOff) {
    Load(0);
    Gate().MoldActive();
    MeshRenderer* mold = Gate().GateMold.Get();
    EXPECT_TRUE(mold->Enabled());
    Seconds(1.1f);
    EXPECT_NEAR(mold->DrawnMaterial()->color.a, 240.0f / 255, 1e-4);
    // Switched on by hand, since no portal has been opened here; with the camera already off, the
    // check after the raise would prove nothing.
    Portal().renderCamera->SetEnabled(true);
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_FALSE(Portal().renderCamera->Enabled());
}

}  // namespace
}  // namespace epoch
