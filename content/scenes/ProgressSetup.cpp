#include "content/scenes/ProgressSetup.h"

#include <memory>

#include "content/ContentLibrary.h"
#include "core/GameController.h"
#include "core/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "player/AgeController.h"
#include "progress/EnvManager.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"

namespace epoch {

namespace {

// Where the portal worlds stand, far off the track, with the portal camera before them.
constexpr Vec3 kPortalStage{-900, 0, 0};
constexpr Vec3 kPortalCameraOffset{0, 4, -8};

void BuildPortalView(Engine& engine, World& world, GameController& game) {
    ContentLibrary& content = ContentLibrary::Of(engine);
    SceneObject* cam = world.CreateObject(PortalCamera::ObjectName);
    cam->GetTransform().SetPosition(kPortalStage + kPortalCameraOffset);
    cam->GetTransform().SetEulerAngles({8, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 55;
    camera->depth = -10;
    camera->SetEnabled(false);  // a portal's opening turns it on
    auto* portal = cam->AddComponent<PortalCamera>();
    portal->cameraTargetMaterial = std::make_shared<Material>();

    // The worlds a portal shows, one per age, unless the scene already has its environments.
    if (world.FindByName("EnvironmentsManager")) return;
    const SceneObject* worlds = content.Template("PortalWorlds");
    if (!worlds) {
        engine.GetLog().Error("BuildProgressScene: no \"PortalWorlds\" template; portals show nothing");
        return;
    }
    SceneObject* stage = world.Instantiate(*worlds, kPortalStage, Quat::Identity());
    SceneObject* envObject = world.CreateObject("EnvironmentsManager");
    auto* env = envObject->AddComponent<EnvManager>();
    env->levelManager = ComponentHandle<LevelManager>(game.Object().GetComponent<LevelManager>());
    for (int i = 0; i < stage->ChildCount(); ++i)
        env->allEnvironmentsForRenderer.emplace_back(stage->Child(i));
    // The weapon models that stand behind a portal gate once its portal is open, by weapon level.
    if (const SceneObject* previews = content.Template("GunPreviews")) {
        SceneObject* holder = world.Instantiate(*previews, nullptr);
        for (int i = 0; i < holder->ChildCount(); ++i) env->TempGunPreview.emplace_back(holder->Child(i));
    }
    if (AgeController* ages = game.AgeController.Get()) ages->envManager = ComponentHandle<EnvManager>(env);
}

void BuildYearGauge(Engine& engine, World& world, GameController& game) {
    SceneObject* gauge = world.FindByName("Year Gauge");
    SceneObject* bar = gauge ? gauge->FindChild("Main Slider") : nullptr;
    if (!bar) {
        engine.GetLog().Error("BuildProgressScene: the interface has no \"Year Gauge/Main Slider\"");
        return;
    }
    gauge->AddComponent<FakeSliderManager>();
    auto* main = bar->AddComponent<SliderController>();
    main->isMainSlider = true;
    main->LevelManager = ComponentHandle<LevelManager>(game.Object().GetComponent<LevelManager>());
    // The main slider counts ages like the gates do: it takes the gate template's costs.
    if (const SceneObject* gate = ContentLibrary::Of(engine).Template("PortalGate"))
        if (const auto* costs = gate->GetComponent<SliderController>()) {
            main->neededAmounts = costs->neededAmounts;
            main->initialNeededAmount = costs->initialNeededAmount;
            main->increase = costs->increase;
            main->increseOfIncrease = costs->increseOfIncrease;
            main->maxLevel = costs->maxLevel;
        }
    game.mainSlider = ComponentHandle<SliderController>(main);
}

}  // namespace

void BuildProgressScene(Engine& engine, GameController& game) {
    World& world = engine.GetWorld();
    if (SceneObject* hand = world.FindByName(StackController::ObjectName))
        hand->AddComponent<StackController>();
    else
        engine.GetLog().Error("BuildProgressScene: no \"LeftHand\" for the page stack");
    BuildPortalView(engine, world, game);
    BuildYearGauge(engine, world, game);
}

}  // namespace epoch
