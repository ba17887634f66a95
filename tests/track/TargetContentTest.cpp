/*
 * Checks the shipped target templates in play, and the load-time checks that report broken ones.
 * The first fixture loads the real content folder, places templates in a level and strikes them
 * with direct calls, then compares what breaks, dies and pays with the money totals and the log.
 * The second copies that folder to a temporary place, so that a test can put broken templates into
 * it with Write() and only then call Load(), which returns the problems found. Both register the
 * core and gate templates with the library before loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/World.h"
#include "player/AgeController.h"
#include "tests/track/TargetFixture.h"
#include "track/EndGameObstacleController.h"
#include "track/GameObstacleController.h"
#include "track/MoneyCollectableController.h"
#include "track/NormalGateController.h"
#include "track/StackableController.h"
#include "track/StickmanController.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

// The shipped target templates, copied into a level scene and hit by a scripted
// stream of damage, as projectiles and the player's contacts will hit them.
class TargetContentTest : public test::TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        // The streamed front() is evaluated only when the check fails, so an empty problem list is
        // not touched after a good load.
        ASSERT_TRUE(report.Ok()) << report.Problems().front();
    }
    SceneObject* Place(const std::string& name, const Vec3& at) {
        SceneObject* source = ContentLibrary::Of(engine).Template(name);
        EXPECT_NE(source, nullptr) << name;
        return engine.GetWorld().Instantiate(*source, at, Quat::Identity());
    }
    // Reaches a controller that sits below the template's root, as the pusher does under its gate.
    template <class T>
    static T* In(SceneObject* object) {
        return object->GetComponentInChildren<T>();
    }
};

TEST_F(TargetContentTest, ARowOfEveryKindBreaksPaysAndDiesAndTheMoneyIsTheSumOfThePayments) {
    upgrades.back()->upgradeValues = {3};  // income 3
    StartPlaying();
    auto* obstacle = In<GameObstacleController>(Place("Obstacle", {-2, 0, 20}));
    SceneObject* group = Place("Obstacle Group", {0, 0, 30});
    auto* end = In<EndGameObstacleController>(Place("End Obstacle", {0, 0, 40}));
    auto* stackable = In<StackableController>(Place("Stackable", {0, 0, 20}));
    auto* coin = In<MoneyCollectableController>(Place("Money", {2, 0, 20}));
    auto* thrower = In<StickmanController>(Place("Stickman Thrower", {-2, 0, 25}));
    auto* shooter = In<StickmanController>(Place("Stickman Shooter", {2, 0, 25}));
    auto* kicker = In<StickmanController>(Place("Stickman Kicker", {0, 0, 35}));
    Frames(1);
    // The obstacle starts at 5, so the three shots of 2 below leave 3, then 1, then break it.
    EXPECT_EQ(obstacle->healthText.Get()->text, "5");

    // Shots of 2.
    for (int i = 0; i < 3; ++i) obstacle->DecreaseHealth(2);
    auto* middle = group->FindChild("Middle")->GetComponent<GameObstacleController>();
    for (int i = 0; i < 3; ++i) middle->DecreaseHealth(2);
    for (int i = 0; i < 5; ++i) end->DecreaseHealth(2);
    // One more than the stackable's maximum of 5, so the last is refused and the count stays at 5.
    for (int i = 0; i < 6; ++i) stackable->Stack(1);
    // The three stickmen die by different routes: two shots of 2, the player's contact, and a
    // single hit of 5.
    thrower->StickmanHit(2);
    thrower->StickmanHit(2);
    shooter->StickmanHitByPlayer();
    kicker->StickmanHit(5);
    coin->MoneyCollected();
    end->DecreaseHealth(2);  // after the break: passes through

    EXPECT_TRUE(obstacle->IsBroken());
    EXPECT_TRUE(middle->IsBroken());
    EXPECT_FALSE(group->FindChild("Left")->GetComponent<GameObstacleController>()->IsBroken());
    EXPECT_TRUE(end->IsBroken());
    EXPECT_TRUE(stackable->IsFull());
    EXPECT_FLOAT_EQ(stackable->currentStackCount, 5);
    EXPECT_TRUE(thrower->IsDead());
    EXPECT_TRUE(shooter->IsDead());
    EXPECT_TRUE(kicker->IsDead());
    // Covers the coin's flight and the stickmen's shrink, which starts only a second after death.
    Seconds(1.6f);
    // The group shrinks with its broken member; the level-end obstacle tips instead.
    EXPECT_NEAR(group->GetTransform().LocalScale().x, 0.001f, 1e-6);
    EXPECT_NEAR(end->Object().FirstChild()->GetTransform().LocalEulerAngles().x, 90, 0.01f);
    EXPECT_FLOAT_EQ(thrower->GetTransform().LocalScale().x, 0);

    // 2 x income for the level-end obstacle and income for each of three stickmen,
    // banked; the coin's 5 + income - 1 as level money.
    EXPECT_FLOAT_EQ(Banked(), 6 + 3 * 3);
    EXPECT_FLOAT_EQ(Session(), 7);
    EXPECT_FLOAT_EQ(Stored().totalCollectable, 15) << "the stored record agrees";
    EXPECT_FLOAT_EQ(Stored().sessionCollectable, 7);
    // Five payments: the level-end obstacle, three stickmen and the coin. The other two obstacles
    // break without paying, so only one of the three breaks brings money.
    EXPECT_EQ(TraceLines("pay"), 5u);
    EXPECT_EQ(TraceLines("break"), 3u);
    EXPECT_EQ(TraceLines("death"), 3u);
    EXPECT_TRUE(log.Contains("targets: hit \"Obstacle\" health 5 -> 3"));
}

TEST_F(TargetContentTest, StickmenTakeTheirAgesModelAndWeaponFromTheirTemplate) {
    StartPlaying();
    // Age 6 is past the switch to guns at 5, so the shooter keeps its kind and its gun.
    SetAge(6);
    auto* shooter = In<StickmanController>(Place("Stickman Shooter", {0, 0, 25}));
    auto* pusher = In<StickmanController>(Place("Stickman Pusher", {0, 0, 30}));
    Frames(1);
    EXPECT_EQ(shooter->stickmanIndex, 6);
    EXPECT_TRUE(shooter->Object().FindDescendant("Models/Age 6")->ActiveSelf());
    EXPECT_FALSE(shooter->Object().FindDescendant("Models/Age 0")->ActiveSelf());
    EXPECT_TRUE(shooter->Object().FindChild("Gun")->ActiveSelf());
    EXPECT_TRUE(shooter->anim.Get()->GetBool("Shoot"));
    EXPECT_EQ(pusher->gate.Get(), pusher->Object().Parent()) << "the pusher's gate is its parent";
    EXPECT_NE(pusher->gate.Get()->GetComponent<NormalGateController>(), nullptr);
    // The clips' events shoot.
    Seconds(1.2f);
    // Nothing here calls OnStickmanShooting() directly: the bullet exists only if the animation
    // reached its event within the 1.2 s.
    ASSERT_TRUE(shooter->bullet);
}

// A content folder copied from the shipped one, with target templates broken on purpose.
class TargetValidationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder. A
        // folder left by an earlier run with the same id is cleared first, because the copy does
        // not overwrite existing files.
        root = fs::temp_directory_path() / ("epoch-targets-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::copy(EPOCH_SHIPPED_CONTENT_DIR, root, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    // Replaces the file if it exists. No folder is created, so `relative` must lie in one that
    // came with the copy, such as templates.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative, std::ios::binary | std::ios::trunc) << text;
    }
    ContentReport Load() {
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(root, report);
        return report;
    }
    // Compares whole lines, so a changed file path, child index or wording fails the test.
    static bool Has(const ContentReport& report, const std::string& line) {
        for (const std::string& p : report.Problems())
            if (p == line) return true;
        return false;
    }
    fs::path root;
    Engine engine;
};

TEST_F(TargetValidationTest, ReportsWhatATargetTemplateLacksWithFileAndPath) {
    // This stickman sits under a root object, hence children[0] in its lines. The pusher below has
    // its controller on the root, so its line names no child, and there is no parent that could be
    // its gate.
    Write("templates/BadThrower.json", R"({ "name": "Bad Thrower", "children": [
        { "name": "Stickman", "components": [ { "type": "StickmanController",
          "fields": { "stickmanType": "ThrowerStickman" } } ] } ] })");
    Write("templates/BadPusher.json", R"({ "name": "Bad Pusher",
        "components": [ { "type": "StickmanController", "fields": { "stickmanType": "PusherStickman" } } ] })");
    Write("templates/BadCoin.json", R"({ "name": "Bad Coin", "tag": "Collectable",
        "components": [ { "type": "MoneyCollectableController" } ] })");
    const ContentReport report = Load();
    std::string all;
    for (const std::string& p : report.Problems()) all += p + "\n";
    EXPECT_TRUE(
        Has(report, "templates/BadThrower.json: children[0]: stickman has no \"Bullet\" template child"))
        << all;
    EXPECT_TRUE(
        Has(report, "templates/BadThrower.json: children[0]: stickman has no \"Rock\" template child"));
    EXPECT_TRUE(
        Has(report, "templates/BadThrower.json: children[0]: thrower has no \"Hand\" to hold its rock"));
    EXPECT_TRUE(Has(report, "templates/BadPusher.json: stickman has no gate (a parent tagged \"Gate\")"));
    EXPECT_TRUE(Has(report, "templates/BadCoin.json: money pickup has no box volume"));
    // The five lines above and the missing launch point make six. The exact count also shows that
    // the shipped templates in the same folder add no problem of their own.
    EXPECT_EQ(report.Problems().size(), 6u) << all;  // and the thrower's launch point
}

TEST_F(TargetValidationTest, AnUnknownStickmanKindOrAnimationFileIsReported) {
    // Both mistakes are in one object, so loading has to go on after the first to report the
    // second.
    Write("templates/Odd.json", R"({ "name": "Odd", "components": [
        { "type": "StickmanController", "fields": { "stickmanType": "DancerStickman" } },
        { "type": "Animator", "fields": { "controller": "anim/missing.json" } } ] })");
    const ContentReport report = Load();
    std::string all;
    for (const std::string& p : report.Problems()) all += p + "\n";
    EXPECT_NE(
        all.find("templates/Odd.json: components[0].fields.stickmanType: unknown value \"DancerStickman\""),
        std::string::npos)
        << all;
    // Only the file name is looked for, which leaves the wording of the message free.
    EXPECT_NE(all.find("anim/missing.json"), std::string::npos) << all;
}

}  // namespace
}  // namespace epoch
