#include "content/scenes/ProgressSetup.h"

#include <memory>

#include "content/ContentLibrary.h"
#include "core/GameController.h"
#include "core/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/render/Color.h"
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"
#include "progress/StackablePagePool.h"

namespace epoch {

namespace {

// The sky beyond an open portal: a warm light that tells the other world from ours.
constexpr Color kPortalSky = Color::FromHex(0xF6C98AFF);

void BuildPortalView(World& world) {
    // It renders only while a portal is open, riding the main camera at the level's offset copy,
    // which the age environments dress in the next age's world.
    SceneObject* cam = world.CreateObject(PortalCamera::ObjectName);
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->depth = -10;
    camera->clearColor = kPortalSky;
    camera->SetEnabled(false);
    auto* portal = cam->AddComponent<PortalCamera>();
    portal->cameraTargetMaterial = std::make_shared<Material>();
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
    if (SceneObject* hand = world.FindByName(StackController::ObjectName)) {
        hand->AddComponent<StackController>();
        hand->AddComponent<StackablePagePool>();
    } else
        engine.GetLog().Error("BuildProgressScene: no \"LeftHand\" for the page stack");
    BuildPortalView(world);
    BuildYearGauge(engine, world, game);
}

}  // namespace epoch
