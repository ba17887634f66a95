/*
 * Checks which environment, weapon preview and age effect objects are active after a level load,
 * an age change and a passed portal. The fixture hooks its own effects and a portal counter into
 * the scene build, so both pointers are null until Load has run. Tests then change the age
 * directly, raise the event channels by hand and compare the names of the active objects with the
 * expected lists. Settings such as the gate count and effectCount have to be chosen before Load,
 * because the build reads them.
 */
#include <gtest/gtest.h>

#include "progress/EffectEnvironmets.h"
#include "tests/player/AgeFixture.h"

namespace epoch {
namespace {

using test::AgeFixture;

// Counts the portal notifications it hears, subscribed after the age effects.
class PortalCounter : public Component {
public:
    EPOCH_COMPONENT(PortalCounter)
    int heard = 0;
    void Heard() { ++heard; }

protected:
    void OnEnable() override {
        InGameEventController::Events(GetEngine()).OnPortalAcquired.Subscribe(this, &PortalCounter::Heard);
    }
    void OnDisable() override {
        InGameEventController::Events(GetEngine()).OnPortalAcquired.Unsubscribe(this, &PortalCounter::Heard);
    }
};

class EnvManagerTest : public AgeFixture {
protected:
    void SetUp() override {
        AgeFixture::SetUp();
        UseGates(2);
        extraAgeBuild = [this](Engine& e) {
            SceneObject* holder = e.GetWorld().CreateObject("Effects");
            effects = holder->AddComponent<EffectEnvironmets>();
            // The name carries the list index, not the age: age 1 gets "Effect 0" and age 3 gets
            // "Effect 2". Age 0 has no effect, which is why the list is one shorter than the ages.
            for (int age = 1; age < effectCount + 1; ++age)
                effects->effectsForEnvironments.push_back(
                    e.GetWorld().CreateObject("Effect " + std::to_string(age - 1), holder)->Handle());
            counter = e.GetWorld().CreateObject("Counter")->AddComponent<PortalCounter>();
        };
    }
    void Load(std::int32_t age) {
        StoreAge(age);
        LoadLevelBase();
        Frame();
    }
    std::vector<std::string> ShownEffects() const {
        std::vector<std::string> names;
        for (const ObjectHandle& h : effects->effectsForEnvironments)
            if (h.Get()->ActiveSelf()) names.push_back(h.Get()->Name());
        return names;
    }
    void AgeUpInLevel() {
        // The raised value is read from CurrentAge, so the age has to move before the raise.
        ages->CurrentAge += 1;
        Game().GunLevelCalculate(false);
        ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Raise(ages->CurrentAge);
    }
    float PreviewZ() { return engine.GetWorld().FindByName("Previews")->GetTransform().Position().z; }

    EffectEnvironmets* effects = nullptr;
    PortalCounter* counter = nullptr;
    int effectCount = kAges - 1;
};

TEST_F(EnvManagerTest, EachAgeShowsItsWorldsItsPreviewAndItsEffect) {
    Load(0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 0", "Preview 0"}));
    EXPECT_TRUE(ShownEffects().empty());
}

TEST_F(EnvManagerTest, AtAgeTwoTheSecondMainWorldAndEffectShow) {
    Load(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 2", "Main 1", "Preview 0"}));
    EXPECT_EQ(ShownEffects(), (std::vector<std::string>{"Effect 1"}));
}

TEST_F(EnvManagerTest, OneAgeUpOnlyRefreshesThePreviewASecondShowsTheWorldBehindTheGate) {
    Load(1);
    Game().GunLevel = 1;
    AgeUpInLevel();  // 1 -> 2: weapon level 3
    EXPECT_EQ(env->UpgradeCount, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 1", "Main 0", "Preview 3"}));
    AgeUpInLevel();  // 2 -> 3
    EXPECT_EQ(env->UpgradeCount, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 2", "Main 0", "Preview 4"}));
    // The age is already 3 but the view still shows world 2. Passing the portal catches up: Render
    // 3, Main and Effect at 3 - 1 = 2, and the upgrade count starts again from 0.
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_EQ(env->UpgradeCount, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 3", "Main 2", "Preview 4"}));
    EXPECT_EQ(ShownEffects(), (std::vector<std::string>{"Effect 2"}));
}

TEST_F(EnvManagerTest, PreviewsWaitBehindTheFirstGateThenTheSecondOnceAPortalIsPassed) {
    Load(0);
    EXPECT_FLOAT_EQ(PreviewZ(), 100 + 3);
    EXPECT_TRUE(env->SecondDoorActive());
    EXPECT_FLOAT_EQ(engine.GetWorld().FindByName("Previews")->GetTransform().Position().x, 1)
        << "x and y stay";
    ages->CurrentAge = 1;
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_FLOAT_EQ(PreviewZ(), 200 + 2);
}

TEST_F(EnvManagerTest, WithOneGateThePreviewsNeverLeaveIt) {
    UseGates(1);
    Load(0);
    env->ToSecondDoor();
    ages->CurrentAge = 1;
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_FALSE(env->SecondDoorActive());
    EXPECT_FLOAT_EQ(PreviewZ(), 103);
}

TEST_F(EnvManagerTest, AnAgeWithoutAnEffectIsLoggedAndTheOtherListenersStillRun) {
    // One effect leaves index 0 as the sole valid entry, while age 3 asks for 3 - 1 = 2. The
    // counter proves that the failed lookup does not stop listeners further down the channel.
    effectCount = 1;
    Load(1);
    ages->CurrentAge = 3;
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_TRUE(log.ContainsError("EffectEnvironmets: no age effect at index 2"));
    EXPECT_TRUE(ShownEffects().empty());
    EXPECT_EQ(counter->heard, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 3", "Main 2", "Preview 0"}));
}

}  // namespace
}  // namespace epoch
