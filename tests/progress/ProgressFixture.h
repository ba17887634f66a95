/*
 * Builds a small playable level for the progress tests and gives them short accessors to its
 * parts. SetUp registers a recording trace and hands BuildProgress to the base fixture as the
 * extra build step; Load then saves a player record, loads the level and runs one frame. Fields
 * such as gates, checkPoints, gunLevels and moreBuild are read during the build, so a test sets
 * them between SetUp and Load. The accessors dereference what they find without a check and
 * therefore need a loaded level. ProgressListener sits in that level and records raised events for
 * the tests to compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "platform/camera/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/AgeController.h"
#include "progress/EnvManager.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/ProgressTrace.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"
#include "progress/StackablePagePool.h"
#include "progress/TeleportGateController.h"
#include "tests/core/GameFixture.h"

namespace epoch::test {

// Listens to the channels the era-progress pieces raise.
class ProgressListener : public Component {
public:
    EPOCH_COMPONENT(ProgressListener)
    std::vector<std::int32_t> agesChanged;
    int checkpointWeaponChanges = 0;
    // StartGame raises the same channel, so a test's own start is counted here along with the
    // restart after a filling.
    int gameStarts = 0;
    int gameStops = 0;
    void AgeChanged(std::int32_t age) { agesChanged.push_back(age); }
    void CheckpointWeapon() { ++checkpointWeaponChanges; }
    void GameStart() { ++gameStarts; }
    void GameStop() { ++gameStops; }

protected:
    // Subscriptions are mirrored in OnDisable with the same object and method pairs; a handler
    // missing there would stay subscribed after the listener is disabled.
    void OnEnable() override {
        auto& events = InGameEventController::Events(GetEngine());
        TeleportGateController::Events(GetEngine())
            .OnAgeChanged.Subscribe(this, &ProgressListener::AgeChanged);
        events.OnCheckpointWeaponChange.Subscribe(this, &ProgressListener::CheckpointWeapon);
        events.OnGameStart.Subscribe(this, &ProgressListener::GameStart);
        events.OnGameStop.Subscribe(this, &ProgressListener::GameStop);
    }
    void OnDisable() override {
        auto& events = InGameEventController::Events(GetEngine());
        TeleportGateController::Events(GetEngine())
            .OnAgeChanged.Unsubscribe(this, &ProgressListener::AgeChanged);
        events.OnCheckpointWeaponChange.Unsubscribe(this, &ProgressListener::CheckpointWeapon);
        events.OnGameStart.Unsubscribe(this, &ProgressListener::GameStart);
        events.OnGameStop.Unsubscribe(this, &ProgressListener::GameStop);
    }
};

// A "Level Base" with the age controller and the per-age tables on the controller,
// the portal camera, the year gauge with the main slider, the left hand and, on
// demand, portal gates. Ages: 5, with checkpoints {1, 2, 1, 2, 0} and first weapon
// levels {0, 2, 5, 7, 10}.
class ProgressFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The engine's services take ownership; trace is a plain pointer for reading the recorded
        // lines. The downcast holds because the object is created as a RecordingProgressTrace
        // right here.
        trace = static_cast<RecordingProgressTrace*>(
            &engine.Services().Add<ProgressTrace>(std::make_unique<RecordingProgressTrace>()));
        extraBuild = [this](Engine& e) { BuildProgress(e); };
    }

    // Starts "Level Base" in `age` (stored as the bought starting age) and runs the first frame.
    void Load(std::int32_t age = 0, float storedSliderValue = 0) {
        PlayerData record;
        record.currentAgeIndex = age;
        record.sliderValue = storedSliderValue;
        // The stored weapon is the first one of the age, for example level 7 for age 3. The index
        // is not checked, so age has to stay within 0 to 4.
        record.ActiveGunLevel = gunLevels[static_cast<std::size_t>(age)];
        // A failed assertion returns from Load alone; the test body carries on unless it checks
        // for the failure itself.
        ASSERT_TRUE(saveStore->Save("PlayerData", record));
        LoadLevelBase();
        engine.StepFrames(1);
    }

    void StartGame() { InGameEventController::Events(engine).OnGameStart.Raise(); }
    // Adding 0.5 before the cast rounds to the nearest whole frame: 0.12 s is 7.2 frames and runs
    // 7, so very short times can run none.
    void Seconds(float s) { engine.StepFrames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }

    static SceneObject* Make(World& world, const std::string& name, SceneObject* parent) {
        return world.CreateObject(name, parent);
    }

    // The bar's parts under a slider's object, by the slider's conventions.
    static void AddBar(World& world, SceneObject& sliderObject) {
        // The slider object gets a single direct child, Frame, with the fill and the markers
        // beneath it; BuildGate counts on that for its child order.
        SceneObject* frame = Make(world, "Frame", &sliderObject);
        frame->AddComponent<Image>("frame");
        SceneObject* fill = Make(world, "Fill", frame);
        auto* image = fill->AddComponent<Image>("fill");
        image->SetType(ImageType::Filled);
        image->SetFillAmount(0);
        for (const char* marker : {"CheckPoint0", "CheckPoint1", "CheckPoint2"})
            Make(world, marker, frame)->AddComponent<Image>("marker");
    }

    static void Costs(SliderController& slider) {
        // The gate bars and the main bar share these figures, so a change here affects both.
        slider.initialNeededAmount = 10;
        slider.increase = 5;
        slider.increseOfIncrease = 0;
        slider.maxLevel = 6;
    }

    // A portal gate with its bar, closed picture, portal view, effects, weapon models
    // and filling area, under `parent`.
    SceneObject* BuildGate(World& world, const std::string& name, std::int32_t index, SceneObject* parent) {
        SceneObject* root = Make(world, name, parent);
        root->SetTag("Teleport");
        AddBar(world, *root);         // child 0
        Make(world, "Closed", root);  // child 1
        SceneObject* view = Make(world, "PortalView", root);
        view->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Quad), std::make_shared<Material>());
        view->SetActive(false);
        Make(world, "PortalEffect", root);
        SceneObject* mold = Make(world, "Mold", root);
        // The mold object stays active and just its renderer is off, unlike the view and the gun
        // effect, whose whole objects start inactive.
        mold->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Box), std::make_shared<Material>())
            ->SetEnabled(false);
        Make(world, "GunEffect", root)->SetActive(false);
        Make(world, "OpenEffect", root)->AddComponent<ParticleEffect>();
        Make(world, "FillPoint", root)->GetTransform().SetLocalPosition({0, 1, 0});
        SceneObject* guns = Make(world, "Guns", root);
        for (int level = 0; level < 12; ++level)
            Make(world, "Gun" + std::to_string(level), guns)->SetActive(false);
        Make(world, "TeleportArea", root);
        // The components come after the children, so the named parts already exist when the gate
        // and its slider are added.
        auto* gate = root->AddComponent<TeleportGateController>();
        gate->GateIndex = index;
        Costs(*root->AddComponent<SliderController>());
        return root;
    }

    void BuildProgress(Engine& e) {
        World& world = e.GetWorld();
        // The base build must already have made this object with a GameController on it; both
        // pointers are used unchecked.
        SceneObject* controller = world.FindByName("GameController");
        auto* game = controller->GetComponent<GameController>();
        auto* ages = controller->AddComponent<AgeController>();
        ages->ages = {-3000, -500, 1200, 1900, 2000, 2020};
        game->AgeController = ComponentHandle<AgeController>(ages);
        for (int age = 0; age < 5; ++age) {
            const std::string n = std::to_string(age);
            game->Sliders.push_back("ui/slider_frame_gate" + n);
            game->SlidersFillArea.push_back("ui/slider_fill_gate" + n);
            game->SlidersVertical.push_back("ui/slider_frame_main" + n);
            game->SlidersFillAreaVertical.push_back("ui/slider_fill_main" + n);
        }
        for (int level = 0; level < 13; ++level) game->gunSprites.push_back("gun" + std::to_string(level));
        game->CheckPoints = checkPoints;
        game->GunLevels = gunLevels;

        SceneObject* envObject = Make(world, "EnvironmentsManager", nullptr);
        auto* env = envObject->AddComponent<EnvManager>();
        env->levelManager = ComponentHandle<LevelManager>(controller->GetComponent<LevelManager>());
        ages->envManager = ComponentHandle<EnvManager>(env);
        for (int age = 0; age < 5; ++age) {
            env->allEnvironmentsForRenderer.push_back(
                Make(world, "Render " + std::to_string(age), nullptr)->Handle());
            // Age 0 has no main camera world, so this list is one shorter and shifted: index 1,
            // "Main 1", belongs to age 2.
            if (age > 0)
                env->allEnvironmentsForMainCam.push_back(
                    Make(world, "Main " + std::to_string(age - 1), nullptr)->Handle());
        }
        SceneObject* previews = Make(world, "Previews", nullptr);
        for (int level = 0; level < 13; ++level)
            env->TempGunPreview.push_back(
                Make(world, "Preview " + std::to_string(level), previews)->Handle());

        SceneObject* cam = Make(world, PortalCamera::ObjectName, nullptr);
        // The camera starts disabled, so a test that finds it enabled knows something turned it
        // on.
        cam->AddComponent<Camera>()->SetEnabled(false);
        auto* portal = cam->AddComponent<PortalCamera>();
        portal->cameraTargetMaterial = portalMaterial;

        SceneObject* gauge = Make(world, "YearGauge", nullptr);
        gauge->AddComponent<FakeSliderManager>();
        SceneObject* bar = Make(world, "MainSlider", gauge);
        AddBar(world, *bar);
        auto* main = bar->AddComponent<SliderController>();
        main->isMainSlider = true;
        Costs(*main);
        main->LevelManager = ComponentHandle<LevelManager>(controller->GetComponent<LevelManager>());
        game->mainSlider = ComponentHandle<SliderController>(main);
        SceneObject* holder = Make(world, "YearHolder", gauge);
        Make(world, "YearShowUi", holder)->AddComponent<Text>();
        Make(world, "EraText", holder)->AddComponent<Text>("BC");

        // Three levels are needed here: pages above the lowest are re-parented to the hand's
        // grandparent, which is "Player Parent", so they keep their own scale when the hand
        // shrinks.
        SceneObject* playerParent = Make(world, "Player Parent", nullptr);
        SceneObject* player = Make(world, "Player", playerParent);
        SceneObject* hand = Make(world, StackController::ObjectName, player);
        hand->AddComponent<StackController>();
        hand->AddComponent<StackablePagePool>();

        Make(world, "Listener", nullptr)->AddComponent<ProgressListener>();
        // The build can run again on a further Load, and old handles would then stay in front,
        // making Gate(0) point at the earlier level.
        gateObjects.clear();
        // Zero gives no gate, 1 gives Gate0, and 2 or more gives two gates with the first linked
        // to the second's slider.
        if (gates > 0) {
            SceneObject* first = BuildGate(world, "Gate0", 0, nullptr);
            gateObjects.emplace_back(first);
            if (gates > 1) {
                SceneObject* second = BuildGate(world, "Gate1", 1, nullptr);
                second->GetTransform().SetPosition({0, 0, 60});
                gateObjects.emplace_back(second);
                first->GetComponent<TeleportGateController>()->_nextGateSlider =
                    ComponentHandle<SliderController>(second->GetComponent<SliderController>());
            }
        }
        // Runs last so that it can use the finished level and append to gateObjects after the
        // clear. With gates at 0, a gate added here becomes Gate(0). The condition guards against
        // an empty function, whose call would throw.
        if (moreBuild) moreBuild(e);
    }

    SceneObject* Find(const std::string& name) { return engine.GetWorld().FindByName(name); }
    // Gates by index, also while inactive (finding by name sees active objects only).
    TeleportGateController& Gate(int i = 0) {
        return *gateObjects[static_cast<std::size_t>(i)]->GetComponent<TeleportGateController>();
    }
    SliderController& GateSlider(int i = 0) {
        return *gateObjects[static_cast<std::size_t>(i)]->GetComponent<SliderController>();
    }
    SliderController& MainSlider() { return *Find("MainSlider")->GetComponent<SliderController>(); }
    AgeController& Ages() { return *Game().AgeController; }
    StackController& Hand() { return *Find(StackController::ObjectName)->GetComponent<StackController>(); }
    ProgressListener& Listener() { return *Find("Listener")->GetComponent<ProgressListener>(); }
    PortalCamera& Portal() { return *Find(PortalCamera::ObjectName)->GetComponent<PortalCamera>(); }

    std::vector<std::int32_t> checkPoints{1, 2, 1, 2, 0};
    // Load and BuildProgress both read this table, so the stored weapon and the controller's
    // levels agree even when a test changes it before Load.
    std::vector<std::int32_t> gunLevels{0, 2, 5, 7, 10};
    int gates = 1;
    std::vector<ObjectHandle> gateObjects;
    std::shared_ptr<Material> portalMaterial = std::make_shared<Material>();
    std::function<void(Engine&)> moreBuild;
    RecordingProgressTrace* trace = nullptr;
};

}  // namespace epoch::test
