#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/SphereCollider.h"
#include "player/ContactTrace.h"
#include "player/Throwable.h"
#include "tests/track/GateBuilders.h"
#include "tests/track/TargetFixture.h"
#include "track/GameObstacleController.h"
#include "track/GateController.h"
#include "track/StackableController.h"
#include "track/StickmanController.h"

namespace epoch::test {
namespace {

// A projectile of damage 7 put on a target, and the physics step that delivers the
// contact: the first matching kind decides, and the projectile ends unless a layer
// gate took it over or nothing matched.
class ProjectileContactTest : public TargetFixture {
public:
    using TargetFixture::Body;

protected:
    void SetUp() override {
        TargetFixture::SetUp();
        engine.Services().Add(std::make_unique<ContactTrace>());
    }
    Throwable* Projectile() {
        SceneObject* object = engine.GetWorld().CreateObject("Projectile");
        object->GetTransform().SetPosition({0, 1, 10});
        object->AddComponent<SphereCollider>(Vec3{}, 0.3f, true);
        auto* projectile = object->AddComponent<Throwable>();
        projectile->damage = 7;
        return projectile;
    }
    std::string Branch() {
        for (const auto& e : log.Entries())
            if (e.line.rfind(ContactTrace::Prefix, 0) == 0) return e.line.substr(e.line.rfind(": ") + 2);
        return "";
    }
};

TEST_F(ProjectileContactTest, TheFirstMatchingKindDecidesAndTheProjectileEndsOrFliesOn) {
    StartPlaying();
    struct Case {
        const char* what;
        std::function<SceneObject*(ProjectileContactTest&, World&)> build;
        const char* branch;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"obstacle",
         [](ProjectileContactTest& t, World&) {
             SceneObject* body = t.Body("Block");
             auto* o = body->AddComponent<GameObstacleController>();
             o->maxHealth = o->currentHealth = 20;
             return body;
         },
         "obstacle", true},
        {"gate tagged and an obstacle too: a gate only",
         [](ProjectileContactTest& t, World&) {
             SceneObject* body = t.Body("Tagged Block");
             body->SetTag("Gate");
             auto* o = body->AddComponent<GameObstacleController>();
             o->maxHealth = o->currentHealth = 20;
             return body;
         },
         "gate", true},
        {"portal",
         [](ProjectileContactTest& t, World&) {
             SceneObject* body = t.Body("Portal");
             body->SetTag("Teleport");
             return body;
         },
         "portal", true},
        {"nothing", [](ProjectileContactTest& t, World&) { return t.Body("Tree"); }, "none", false},
    };
    for (const Case& c : cases) {
        SceneObject* target = c.build(*this, engine.GetWorld());
        Frames(1);
        log.Clear();
        Throwable* projectile = Projectile();
        Frames(1);
        EXPECT_EQ(Branch(), c.branch) << c.what;
        EXPECT_EQ(projectile->Object().ActiveSelf(), !c.ends) << c.what;
        if (auto* o = target->GetComponent<GameObstacleController>()) {
            EXPECT_FLOAT_EQ(o->currentHealth, std::string(c.branch) == "obstacle" ? 13.0f : 20.0f)
                << c.what << ": the projectile's damage, or none when handled as a gate";
        }
        target->SetActive(false);
        projectile->Object().SetActive(false);
    }
}

}  // namespace
}  // namespace epoch::test
