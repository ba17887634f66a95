#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "content/templates/Looks.h"
#include "core/InGameEventController.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/CameraController.h"
#include "progress/TeleportGateController.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "EPOCH_SHIPPED_CONTENT_DIR must name the shipped content folder"
#endif

namespace epoch {
namespace {

constexpr float kDt = 1.0f / 60;

// The shipped "Cameras" template in a scene with the rig it follows ("Player Parent"
// with the "Player" under it, which steers sideways) and a main camera.
class CameraControllerTest : public ::testing::Test {
public:  // the table's rows raise through it
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        ASSERT_TRUE(report.Ok()) << report.Problems().front();
        engine.Scenes().RegisterScene("Run", [this](Engine& e) {
            World& world = e.GetWorld();
            rig = world.CreateObject("Player Parent");
            player = world.CreateObject("Player", rig);
            SceneObject* cameras = ContentLibrary::Of(e).Template("Cameras");
            ASSERT_NE(cameras, nullptr);
            controller = world.Instantiate(*cameras)->GetComponent<CameraController>();
            EnsureMainCamera(e, false);
        });
        Load();
    }
    void Load() {
        engine.Scenes().LoadScene("Run");
        engine.StepFrames(1, kDt);
    }

    VirtualCamera* Named(const char* name) {
        SceneObject* child = controller->Object().FindChild(name);
        return child ? child->GetComponent<VirtualCamera>() : nullptr;
    }
    std::string Live() {
        VirtualCamera* live = CameraSystem::Of(engine).LiveCamera();
        return live ? live->Object().Name() : "none";
    }
    InGameEventController::Channels& Events() { return InGameEventController::Events(engine); }
    Transform& Main() { return CameraSystem::Of(engine).MainCamera()->GetTransform(); }

    CapturingLogSink log;
    Engine engine;
    SceneObject* rig = nullptr;
    SceneObject* player = nullptr;
    CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, TheFieldsAreTheTemplatesCamerasAndAllFollowTheRig) {
    EXPECT_EQ(controller->StartCamera.Get(), Named("Start Camera"));
    EXPECT_EQ(controller->FillAreaCamera.Get(), Named("Fill Area Camera"));
    EXPECT_EQ(controller->EndGameCamera.Get(), Named("End Game Camera"));
    for (const char* name : {"Start Camera", "Gameplay Camera", "Fill Area Camera", "End Game Camera"}) {
        VirtualCamera* camera = Named(name);
        ASSERT_NE(camera, nullptr) << name;
        EXPECT_EQ(camera->follow.Get(), rig) << name << ": the rig, not the steering player";
        EXPECT_EQ(camera->lookAt.Get(), rig) << name;
    }
    EXPECT_EQ(log.CountErrors(), 0u);
}

struct PhaseCase {
    const char* what;
    std::vector<std::function<void(CameraControllerTest&)>> raises;
    int start, fill, end;  // the three priorities afterwards
    const char* live;
};

// What the phases of a run leave: the priorities the controller sets against the
// authored gameplay camera (10) and start camera (12), and so the live view.
TEST_F(CameraControllerTest, EachPhaseSetsThePrioritiesThatMakeItsCameraLive) {
    auto gameStart = [](CameraControllerTest& t) { t.Events().OnGameStart.Raise(); };
    auto filling = [](CameraControllerTest& t) { t.Events().OnTeleportAreaFiller.Raise(nullptr); };
    auto levelEnd = [](CameraControllerTest& t) { t.Events().OnLevelEndStart.Raise(); };
    auto otherGate = [](CameraControllerTest& t) {
        SceneObject* portal = t.engine.GetWorld().CreateObject("Second Portal");
        t.Events().OnTeleportAreaFiller.Raise(portal->AddComponent<TeleportGateController>());
    };
    const std::vector<PhaseCase> cases = {
        {"the start screen", {}, 12, 9, 9, "Start Camera"},
        {"game start", {gameStart}, 9, 9, 9, "Gameplay Camera"},
        {"a portal filling", {gameStart, filling}, 9, 11, 9, "Fill Area Camera"},
        {"the filling done: the game starts again",
         {gameStart, filling, gameStart},
         9,
         9,
         9,
         "Gameplay Camera"},
        {"the level-end run", {gameStart, levelEnd}, 9, 9, 11, "End Game Camera"},
        {"a second game start lowers the level-end camera too",
         {gameStart, filling, levelEnd, gameStart},
         9,
         9,
         9,
         "Gameplay Camera"},
        {"another portal's filling area shows the same camera",
         {gameStart, filling, gameStart, otherGate},
         9,
         11,
         9,
         "Fill Area Camera"},
    };
    for (const PhaseCase& c : cases) {
        Load();
        for (const auto& raise : c.raises) {
            raise(*this);
            engine.StepFrames(1, kDt);
        }
        EXPECT_EQ(controller->StartCamera->Priority(), c.start) << c.what;
        EXPECT_EQ(controller->FillAreaCamera->Priority(), c.fill) << c.what;
        EXPECT_EQ(controller->EndGameCamera->Priority(), c.end) << c.what;
        EXPECT_EQ(Live(), c.live) << c.what;
        EXPECT_EQ(Named("Gameplay Camera")->Priority(), 10) << c.what << ": never touched";
    }
}

TEST_F(CameraControllerTest, ADisabledControllerHearsNoPhase) {
    controller->SetEnabled(false);
    Events().OnGameStart.Raise();
    Events().OnLevelEndStart.Raise();
    EXPECT_EQ(controller->StartCamera->Priority(), 12);
    EXPECT_EQ(controller->EndGameCamera->Priority(), 9);
    controller->SetEnabled(true);
    Events().OnGameStart.Raise();
    EXPECT_EQ(controller->StartCamera->Priority(), 9);
}

// Game start blends the main camera from the start view to the gameplay view over
// the default blend (1 s, eased): halfway it stands between them, then on the new one.
TEST_F(CameraControllerTest, GameStartBlendsFromTheStartViewToTheGameplayView) {
    const float fov = CameraSystem::Of(engine).MainCamera()->fieldOfView;
    const CameraPlacement from = Named("Start Camera")->ComputePlacement(fov);
    const CameraPlacement to = Named("Gameplay Camera")->ComputePlacement(fov);
    ASSERT_GT(Vec3::Distance(from.position, to.position), 1.0f) << "two distinct views";
    EXPECT_NEAR(Vec3::Distance(Main().Position(), from.position), 0, 1e-4f) << "the start view is a cut";

    Events().OnGameStart.Raise();
    engine.StepFrames(30, kDt);
    CameraSystem& system = CameraSystem::Of(engine);
    EXPECT_TRUE(system.IsBlending());
    EXPECT_NEAR(system.BlendProgress(), 0.5f, 0.02f);
    const Vec3 halfway = Main().Position();
    const float along = Vec3::Dot(halfway - from.position, (to.position - from.position).Normalized());
    EXPECT_GT(along, 0.1f * Vec3::Distance(from.position, to.position));
    EXPECT_LT(along, 0.9f * Vec3::Distance(from.position, to.position));

    engine.StepFrames(31, kDt);
    EXPECT_FALSE(system.IsBlending());
    EXPECT_NEAR(Vec3::Distance(Main().Position(), to.position), 0, 1e-4f);
    EXPECT_NEAR(Vec3::Dot(Main().Forward(), to.rotation * Vec3::Forward()), 1, 1e-5f);
}

// On a curve the rig turns with the path: every view keeps its place and its
// direction in the rig's own axes (the road stays where it was on screen), and the
// player steering sideways under the rig moves no view.
TEST_F(CameraControllerTest, EveryViewTurnsWithTheRigAndFollowsItsShareOfTheSidewaysOffset) {
    const float fov = 60;
    auto inRig = [&](const CameraPlacement& p) {
        const Transform& t = rig->GetTransform();
        return std::pair{t.InverseTransformDirection(p.position - t.Position()),
                         t.InverseTransformDirection(p.rotation * Vec3::Forward())};
    };
    for (const char* name : {"Start Camera", "Gameplay Camera", "Fill Area Camera", "End Game Camera"}) {
        VirtualCamera* camera = Named(name);
        player->GetTransform().SetLocalPosition({0, 0, 0});
        rig->GetTransform().SetPosition({0, 0, 0});
        rig->GetTransform().SetEulerAngles({0, 0, 0});
        const auto straight = inRig(camera->ComputePlacement(fov));
        for (const float yaw : {-45.0f, 12.0f, 90.0f}) {
            rig->GetTransform().SetPosition({3, 0, 40});
            rig->GetTransform().SetEulerAngles({0, yaw, 0});
            for (const float steer : {0.0f, -2.5f, 2.5f}) {
                player->GetTransform().SetLocalPosition({steer, 0, 0});
                const auto turned = inRig(camera->ComputePlacement(fov));
                // It stands its share of the steering across the rig, and still looks at
                // the same point ahead of the rig.
                const Vec3 expected = straight.first + Vec3{camera->sideFollow * steer, 0, 0};
                EXPECT_NEAR(Vec3::Distance(turned.first, expected), 0, 1e-3f)
                    << name << " at yaw " << yaw << ", steered " << steer;
                const Vec3 toPoint = (camera->lookAtOffset - turned.first).Normalized();
                EXPECT_NEAR(Vec3::Dot(turned.second, toPoint), 1, 1e-5f)
                    << name << " at yaw " << yaw << ", steered " << steer << ": looks along the rig";
            }
        }
    }
    // The run's views take part of the steering, so a hand at the road's edge stays in
    // view while the road stays under the camera; the side view of a filling does not move.
    EXPECT_GT(Named("Gameplay Camera")->sideFollow, 0.5f);
    EXPECT_LT(Named("Gameplay Camera")->sideFollow, 1.0f);
    EXPECT_EQ(Named("Fill Area Camera")->sideFollow, 0.0f);

    // The live view as the main camera shows it: its heading is the rig's, turned by
    // as much as standing to the side of the point it looks at asks for.
    Events().OnGameStart.Raise();
    rig->GetTransform().SetEulerAngles({0, 30, 0});
    player->GetTransform().SetLocalPosition({2.5f, 0, 0});
    engine.StepFrames(90, kDt);
    const VirtualCamera* gameplay = Named("Gameplay Camera");
    const float sideways = gameplay->sideFollow * 2.5f;
    const float ahead = gameplay->lookAtOffset.z - gameplay->followOffset.z;
    const Vec3 forward = Main().Forward();
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 180 / 3.14159265f,
                30 - std::atan2(sideways, ahead) * 180 / 3.14159265f, 0.01f);
}

}  // namespace
}  // namespace epoch
