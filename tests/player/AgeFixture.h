/*
 * Puts a four-age game world on top of the general game fixture. SetUp only stores BuildAges as a
 * build hook; when the hook runs, it fills the tables of the existing game controller, adds the
 * age controller and the environment manager, and links them by handles. Tests choose the saved
 * age, the gates or an extra build step beforehand, then step frames and read the result through
 * Shown, which reports the active objects.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/InGameEventController.h"
#include "player/AgeController.h"
#include "progress/EnvManager.h"
#include "tests/core/GameFixture.h"

namespace epoch::test {

// "Level Base" with four ages in the game controller's tables, the age controller
// on the controller object and an "EnvironmentsManager" whose environments and gun
// previews are plain objects (renderer "Render i", main camera "Main i" for age
// i + 1, previews "Preview i" under "Previews"). The layout has `portalGates` gates
// at z = 100 and 200.
class AgeFixture : public GameFixture {
protected:
    static constexpr int kAges = 4;
    // Gives weapon sprites "w0" to "w6" and as many previews, so a weapon level indexes both lists
    // with 0 to 6.
    static constexpr int kWeaponLevels = 7;

    void SetUp() override {
        GameFixture::SetUp();
        extraBuild = [this](Engine& e) { BuildAges(e); };
    }

    // Needs an object named "GameController" that already carries a GameController and a
    // LevelManager, since both are fetched without a check.
    void BuildAges(Engine& e) {
        World& world = e.GetWorld();
        SceneObject* controller = world.FindByName("GameController");
        auto* game = controller->GetComponent<GameController>();
        // The two tables agree: each gun level is the one before plus its checkpoints, 0 + 1 = 1,
        // 1 + 2 = 3, 3 + 1 = 4, and 4 + 2 = 6 is the last weapon level. Change them together with
        // kWeaponLevels.
        game->GunLevels = {0, 1, 3, 4};
        game->CheckPoints = {1, 2, 1, 2};
        for (int age = 0; age < kAges; ++age) {
            const std::string n = std::to_string(age);
            game->Sliders.push_back("h" + n);
            game->SlidersFillArea.push_back("hf" + n);
            game->SlidersVertical.push_back("v" + n);
            game->SlidersFillAreaVertical.push_back("vf" + n);
        }
        for (int level = 0; level < kWeaponLevels; ++level)
            game->gunSprites.push_back("w" + std::to_string(level));
        ages = controller->AddComponent<AgeController>();
        // Five ascending numbers for four ages, one more than kAges.
        ages->ages = {-5000, -1000, 500, 1500, 1900};
        game->AgeController = ComponentHandle<AgeController>(ages);

        SceneObject* managerObject = world.CreateObject("EnvironmentsManager");
        env = managerObject->AddComponent<EnvManager>();
        env->levelManager = ComponentHandle<LevelManager>(controller->GetComponent<LevelManager>());
        ages->envManager = ComponentHandle<EnvManager>(env);
        for (int age = 0; age < kAges; ++age) {
            env->allEnvironmentsForRenderer.push_back(
                world.CreateObject("Render " + std::to_string(age))->Handle());
            // Age 0 gets no main camera object, so this list has three entries and index i belongs
            // to age i + 1.
            if (age > 0)
                env->allEnvironmentsForMainCam.push_back(
                    world.CreateObject("Main " + std::to_string(age - 1))->Handle());
        }
        SceneObject* previews = world.CreateObject("Previews");
        // The parent stands away from the origin, so a preview's local and world positions differ.
        previews->GetTransform().SetPosition({1, 2, -50});
        for (int level = 0; level < kWeaponLevels; ++level)
            env->TempGunPreview.push_back(
                world.CreateObject("Preview " + std::to_string(level), previews)->Handle());
        if (extraAgeBuild) extraAgeBuild(e);
    }

    // Replaces the list of layouts, so the last call decides; 0 gates gives a holder with an empty
    // list.
    void UseGates(int portalGates) {
        SceneObject* layout = engine.GetWorld().CreateTemplate("Portal Level");
        auto* holder = layout->AddComponent<LevelHolder>();
        for (int i = 0; i < portalGates; ++i) {
            SceneObject* gate = engine.GetWorld().CreateObject("Gate" + std::to_string(i), layout);
            gate->GetTransform().SetPosition({0, 0, 100.0f * static_cast<float>(i + 1)});
            holder->PortalGates.push_back(ObjectHandle(gate));
        }
        layouts = {ObjectHandle(layout)};
    }

    // Fields other than age and level keep PlayerData's defaults. A failed save ends only this
    // helper, not the calling test.
    void StoreAge(std::int32_t age) {
        PlayerData record;
        record.currentAgeIndex = age;
        record.level = 1;
        ASSERT_TRUE(saveStore->Save(Constants::PLAYER_DATA_KEY, record));
    }

    void Frame(int frames = 1) { engine.StepFrames(frames, 1.0f / 60); }

    // The names of the shown objects among those made by the fixture, in list order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        auto add = [&](const std::vector<ObjectHandle>& list) {
            // Empty handles are skipped, and ActiveSelf asks for the object's own flag, whatever
            // its parents' state.
            for (const ObjectHandle& h : list)
                if (h && h.Get()->ActiveSelf()) names.push_back(h.Get()->Name());
        };
        add(env->allEnvironmentsForRenderer);
        add(env->allEnvironmentsForMainCam);
        add(env->TempGunPreview);
        return names;
    }

    // Null until BuildAges has run, like env.
    AgeController* ages = nullptr;
    EnvManager* env = nullptr;
    // Called last in BuildAges, when ages and env are set; assign it before the scene is built.
    std::function<void(Engine&)> extraAgeBuild;
};

}  // namespace epoch::test
