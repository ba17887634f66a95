#pragma once

#include <algorithm>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/TextLabel3D.h"
#include "player/AgeController.h"
#include "tests/ui/ScreenFixture.h"
#include "track/TargetTrace.h"
#include "ui/TopPanel.h"

namespace epoch::test {

// The level scene with the shipped interface (so money flies to the top bar), a main
// camera, the play panel current and the target trace on. Targets are built in code
// as small objects: a body with a trigger box and, where they show one, a label.
class TargetFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        engine.Services().Add(std::make_unique<TargetTrace>());
        auto build = extraBuild;
        extraBuild = [build](Engine& e) {
            build(e);
            SceneObject* camera = e.GetWorld().CreateObject("Main Camera");
            camera->SetTag(Camera::MainCameraTag);
            camera->AddComponent<Camera>();
        };
    }

    // Loads the scene, runs its first frame and presses start.
    void StartPlaying() {
        Start();
        Play();
    }

    // An object at z = 10 with a trigger box and a child "Look" (what tips or
    // shrinks) carrying a child "Health" with a 3D label.
    SceneObject* Body(const std::string& name, bool withLabel = true) {
        SceneObject* body = engine.GetWorld().CreateObject(name);
        body->GetTransform().SetPosition({0, 0, 10});
        body->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{2, 2, 2}, true);
        SceneObject* look = engine.GetWorld().CreateObject("Look", body);
        if (withLabel) engine.GetWorld().CreateObject("Health", look)->AddComponent<TextLabel3D>("authored");
        return body;
    }

    // The scene's age controller (added to the game controller's object when the
    // scene has none) set to `age` for the stickmen created next.
    void SetAge(int age) {
        AgeController* ages = Game().AgeController.Get();
        if (!ages) {
            ages = Game().Object().AddComponent<AgeController>();
            Game().AgeController = ComponentHandle<AgeController>(ages);
        }
        ages->CurrentAge = age;
    }

    TopPanel& Top() { return PanelOf<TopPanel>(); }
    float Session() { return Game().playerData.sessionCollectable; }
    float Banked() { return Game().playerData.totalCollectable; }
    // Trace lines that start with "targets: " followed by `what`.
    std::size_t TraceLines(const std::string& what) {
        const std::string start = std::string(TargetTrace::Prefix) + what;
        return static_cast<std::size_t>(
            std::count_if(log.Entries().begin(), log.Entries().end(),
                          [&](const auto& e) { return e.line.rfind(start, 0) == 0; }));
    }
};

}  // namespace epoch::test
