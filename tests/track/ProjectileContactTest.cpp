#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "feedback/AudioManager.h"
#include "feedback/HitFeedback.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "player/CollectableBullet.h"
#include "player/ContactTrace.h"
#include "player/Shooter.h"
#include "player/Throwable.h"
#include "player/ThrowablePoolManager.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "tests/track/TargetFixture.h"
#include "track/GameObstacleController.h"
#include "track/GateController.h"
#include "track/LayerGateController.h"
#include "track/StackableController.h"
#include "track/StickmanController.h"

namespace epoch::test {
namespace {

// A projectile of damage 7 from the shipped projectile's pool, put on a shipped
// target (or one built here), and the physics step that delivers the contact: the
// first matching kind decides; the projectile ends and goes back to its pool unless a
// layer gate took it over or nothing matched. The scene's audio manager has no sound
// records, so every sound asked of it is named in the log.
class ProjectileContactTest : public TargetFixture {
public:
    using TargetFixture::Body;

    SceneObject* Place(const std::string& name) {
        SceneObject* source = ContentLibrary::Of(engine).Template(name);
        EXPECT_NE(source, nullptr) << name;
        return source ? engine.GetWorld().Instantiate(*source, {0, 0, 10}, Quat::Identity()) : nullptr;
    }

    // A calendar past its first frame with every page gone.
    SceneObject* PlaceCalendarWithoutPages() {
        SceneObject* calendar = Place("Calendar");
        if (!calendar) return nullptr;
        Frames(2);
        if (SceneObject* pages = calendar->FindChild("Pages"))
            for (int i = pages->ChildCount() - 1; i >= 0; --i) engine.GetWorld().Destroy(pages->Child(i));
        Frames(1);
        return calendar;
    }

protected:
    void SetUp() override {
        TargetFixture::SetUp();
        engine.Services().Add(std::make_unique<ContactTrace>());
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        ASSERT_TRUE(report.Ok()) << report.Problems().front();
        auto build = extraBuild;
        extraBuild = [this, build](Engine& e) {
            build(e);
            e.GetWorld().CreateObject("Audio")->AddComponent<AudioManager>();
            auto* manager = e.GetWorld().CreateObject("Shooter")->AddComponent<ThrowablePoolManager>();
            manager->ThrowablePrefab = ObjectHandle(ContentLibrary::Of(e).Template("Projectile"));
            pool = manager;
        };
        haptics = &static_cast<RecordingHapticsBackend&>(engine.Services().Get<Haptics>()->Backend());
        haptics->SetSupportsRichPresets(true);
    }

    // A projectile taken from the pool, standing where the target's volume is.
    Throwable* Projectile(const Vec3& at) {
        Throwable* projectile = pool->Take();
        EXPECT_NE(projectile, nullptr);
        projectile->damage = 7;
        projectile->GetTransform().SetPosition(at);
        return projectile;
    }
    // Where the target's trigger box is, in the world.
    static Vec3 VolumeCentre(SceneObject& target) {
        auto* box = target.GetComponent<BoxCollider>();
        return box ? target.GetTransform().TransformPoint(box->Centre()) : target.GetTransform().Position();
    }
    std::string Branch() {
        for (const auto& e : log.Entries())
            if (e.line.rfind(ContactTrace::Prefix, 0) == 0) return e.line.substr(e.line.rfind(": ") + 2);
        return "";
    }
    std::vector<std::string> Sounds() {
        const std::string asked = "[SoundManager] There is no Sound Info with the given id: ";
        std::vector<std::string> ids;
        for (const auto& e : log.Entries())
            if (e.line.rfind(asked, 0) == 0) ids.push_back(e.line.substr(asked.size()));
        return ids;
    }
    std::vector<HapticPreset> Pulses() {
        std::vector<HapticPreset> presets;
        for (const auto& pulse : haptics->Pulses()) presets.push_back(pulse.preset);
        return presets;
    }

    ThrowablePoolManager* pool = nullptr;
    RecordingHapticsBackend* haptics = nullptr;
};

struct ProjectileCase {
    const char* what;
    std::function<SceneObject*(ProjectileContactTest&)> build;
    const char* branch;
    std::vector<std::string> sounds;
    bool ends;  // ended by this contact (or by the layer gate it met) and back in its pool
    // The target's quantity that the contact changes, and by how much.
    std::function<float(SceneObject&)> measure;
    float change;
};

float None(SceneObject&) {
    return 0;
}
// The health left on the calendar's pages.
float PageHealth(SceneObject& calendar) {
    float sum = 0;
    if (SceneObject* pages = calendar.FindChild("Pages"))
        for (int i = 0; i < pages->ChildCount(); ++i)
            if (auto* page = pages->Child(i)->GetComponent<CalendarPageController>())
                sum += std::max(0.0f, page->currentHealth);
    return sum;
}

// One row per kind a projectile meets, each asserting the branch, the effect, the
// sounds, the pulses and where the projectile is afterwards.
TEST_F(ProjectileContactTest, TheFirstMatchingKindDecidesAndTheProjectileEndsOrFliesOn) {
    StartPlaying();
    const std::vector<HapticPreset> hard{HapticPreset::HeavyImpact};
    const std::vector<HapticPreset> hardThenEnd{HapticPreset::HeavyImpact, HapticPreset::MediumImpact};
    const std::vector<ProjectileCase> cases = {
        {"a buff gate takes the damage",
         [](ProjectileContactTest& t) { return t.Place("Gate Power +"); },
         "gate",
         {"HİT"},
         true,
         [](SceneObject& o) { return o.GetComponent<GateController>()->GetBuffAmount(); },
         7},
        {"a layer gate of planks loses a step and ends the projectile itself",
         [](ProjectileContactTest& t) { return t.Place("Layer Gate woodLayer"); },
         "layer gate",
         {"HİT"},
         true,
         [](SceneObject& o) { return o.GetComponent<LayerGateController>()->currentStepCount; },
         -1},
        {"a layer gate of bullet slots takes the projectile over",
         [](ProjectileContactTest& t) { return t.Place("Layer Gate bulletLayer"); },
         "layer gate",
         {"HİT"},
         false,
         [](SceneObject& o) { return o.GetComponent<LayerGateController>()->GetBuffAmount(); },
         0},
        {"a stackable stacks 1 whatever the damage, silently",
         [](ProjectileContactTest& t) { return t.Place("Stackable"); },
         "stackable",
         {},
         true,
         [](SceneObject& o) { return o.GetComponent<StackableController>()->currentStackCount; },
         1},
        {"an obstacle",
         [](ProjectileContactTest& t) {
             SceneObject* obstacle = t.Place("Obstacle");
             auto* o = obstacle->GetComponent<GameObstacleController>();
             o->maxHealth = o->currentHealth = 20;  // more than one shot's damage
             return obstacle;
         },
         "obstacle",
         {"HİT"},
         true,
         [](SceneObject& o) { return o.GetComponent<GameObstacleController>()->currentHealth; },
         -7},
        {"tagged a gate and an obstacle too: a gate only",
         [](ProjectileContactTest& t) {
             SceneObject* body = t.Body("Tagged Block");
             body->SetTag("Gate");
             auto* o = body->AddComponent<GameObstacleController>();
             o->maxHealth = o->currentHealth = 20;
             return body;
         },
         "gate",
         {"HİT"},
         true,
         [](SceneObject& o) { return o.GetComponent<GameObstacleController>()->currentHealth; },
         0},
        {"a stickman",
         [](ProjectileContactTest& t) { return t.Place("Stickman"); },
         "stickman",
         {"HİT"},
         true,
         [](SceneObject& o) { return o.GetComponent<StickmanController>()->currentHealth; },
         -7},
        {"a portal ends it silently",
         [](ProjectileContactTest& t) { return t.Place("PortalGate"); },
         "portal",
         {},
         true,
         None,
         0},
        {"a calendar tears pages worth the damage",
         [](ProjectileContactTest& t) { return t.Place("Calendar"); },
         "calendar",
         {"Calendar"},
         true,
         PageHealth,
         -7},
        {"a bullet pickup counts the damage",
         [](ProjectileContactTest& t) { return t.Place("Bullet Pickup"); },
         "pickup",
         {"HİT"},
         true,
         [](SceneObject& o) { return static_cast<float>(o.GetComponent<CollectableBullet>()->health); },
         7},
        {"nothing that matches: flown through",
         [](ProjectileContactTest& t) { return t.Body("Tree"); },
         "none",
         {},
         false,
         None,
         0},
    };
    for (const ProjectileCase& c : cases) {
        SceneObject* target = c.build(*this);
        ASSERT_NE(target, nullptr) << c.what;
        Frames(2);  // its first frame (a calendar makes its pages then)
        const float before = c.measure(*target);
        log.Clear();
        haptics->Clear();
        const std::size_t takenBefore = pool->ThrowablePool->CountTaken();
        Throwable* projectile = Projectile(VolumeCentre(*target));
        Frames(1);
        EXPECT_EQ(Branch(), c.branch) << c.what;
        EXPECT_FLOAT_EQ(c.measure(*target) - before, c.change) << c.what;
        EXPECT_EQ(Sounds(), c.sounds) << c.what;
        EXPECT_EQ(Pulses(), c.ends ? hardThenEnd : hard) << c.what << ": a hard pulse on every contact";
        EXPECT_EQ(projectile->InPool, c.ends) << c.what;
        EXPECT_EQ(pool->ThrowablePool->CountTaken(), c.ends ? takenBefore : takenBefore + 1) << c.what;
        target->SetActive(false);
        if (!projectile->InPool) projectile->DestroyThrowable();
        Frames(1);
    }
}

// What a bullet layer does with the projectile it took over: it flies into a slot
// and the gate, not the contact, hands it back to the pool.
TEST_F(ProjectileContactTest, ABulletLayerHandsTheProjectileBackOnceItSitsInItsSlot) {
    StartPlaying();
    SceneObject* gate = Place("Layer Gate bulletLayer");
    Frames(1);
    Throwable* projectile = Projectile(VolumeCentre(*gate));
    Frames(1);
    ASSERT_FALSE(projectile->InPool);
    EXPECT_EQ(pool->ThrowablePool->CountTaken(), 1u);
    Seconds(0.3f);
    EXPECT_TRUE(projectile->InPool);
    EXPECT_EQ(pool->ThrowablePool->CountTaken(), 0u);
}

// Fires once from the Shooter on its object in its per-frame step, as the gun's
// clip event does in play.
class FireInFrame : public Component {
public:
    EPOCH_COMPONENT(FireInFrame)
    bool armed = false;
    Throwable* fired = nullptr;

protected:
    void OnUpdate() override {
        if (!armed) return;
        armed = false;
        if (auto* shooter = Object().GetComponent<Shooter>()) fired = shooter->Shoot(7, 20, 40);
    }
};

// A gate right at the muzzle: the projectile fired in a frame meets it, whether it
// is made for the shot or comes back from the pool, and whether the gate is around
// the muzzle or within the flight's first step (40 units a second: two thirds of a
// unit a frame). The gates' boxes span z 9.8 to 10.2, the projectile's radius is 0.3.
TEST_F(ProjectileContactTest, AProjectileFiredInAFrameMeetsWhatItsFirstStepReaches) {
    StartPlaying();
    SceneObject& muzzle = pool->Object();
    muzzle.AddComponent<Shooter>();
    auto* fire = muzzle.AddComponent<FireInFrame>();
    const std::vector<std::pair<const char*, const char*>> gates = {{"Gate Power +", "gate"},
                                                                    {"Layer Gate woodLayer", "layer gate"}};
    const std::vector<std::pair<const char*, float>> muzzles = {
        {"inside the gate", 10.0f}, {"touching it", 9.6f}, {"a step short of it", 9.2f}};
    for (const auto& [name, branch] : gates) {
        for (const auto& [where, z] : muzzles) {
            for (const bool pooled : {false, true}) {
                const std::string what = std::string(name) + ", the muzzle " + where +
                                         (pooled ? ", a projectile from the pool" : ", a new projectile");
                pool->ThrowablePool->Clear();
                if (pooled) pool->ReturnObjectToPool(pool->Take(), pool);
                ASSERT_EQ(pool->ThrowablePool->CountFree(), pooled ? 1u : 0u) << what;
                muzzle.GetTransform().SetPosition({0, 1.4f, z});
                SceneObject* gate = Place(name);
                Frames(2);
                log.Clear();
                fire->armed = true;
                Frames(3);
                ASSERT_NE(fire->fired, nullptr) << what;
                EXPECT_EQ(Branch(), branch) << what;
                EXPECT_TRUE(fire->fired->InPool) << what << ": ended by the gate";
                if (!fire->fired->InPool) fire->fired->DestroyThrowable();
                engine.GetWorld().Destroy(gate);
                Frames(1);
            }
        }
    }
}

// The texts of the hit numbers floating now.
std::vector<std::string> FloatingNumbers(Engine& engine) {
    std::vector<std::string> texts;
    HitFeedback& feedback = HitFeedback::Of(engine);
    for (int i = 0; i < HitFeedback::kNumbers; ++i)
        if (TextLabel3D* label = feedback.Number(i); label && label->Object().ActiveSelf())
            texts.push_back(label->text);
    return texts;
}

// Whether a renderer of the target (or below it) glows with the hit's white flash.
bool Glows(SceneObject& target) {
    if (const auto* renderer = target.GetComponent<MeshRenderer>())
        if (const Material* m = renderer->DrawnMaterial();
            m && std::fabs(m->emission.r - 0.55f) < 1e-3f && std::fabs(m->emission.b - 0.55f) < 1e-3f)
            return true;
    for (int i = 0; i < target.ChildCount(); ++i)
        if (Glows(*target.Child(i))) return true;
    return false;
}

struct FeedbackCase {
    const char* what;
    std::function<SceneObject*(ProjectileContactTest&)> build;
    std::vector<std::string> numbers;  // floating after the shot of 7
    bool breaks;                       // the break's big burst after the number's small one
    // The number's colour leans this way (red for a loss on a colourless target, the
    // sign's green on a positive gate); None: not checked.
    enum class Tint { None, Green, Red } tint = Tint::None;
};

// One row per shipped target a shot lands on: the number of what the shot did, in
// the target's colour, with the target flashing; a broken target bursts.
TEST_F(ProjectileContactTest, EveryShotThatLandsFloatsWhatItDidAndABreakBursts) {
    StartPlaying();
    auto obstacleOf = [](float health) {
        return [health](ProjectileContactTest& t) {
            SceneObject* obstacle = t.Place("Obstacle");
            auto* o = obstacle->GetComponent<GameObstacleController>();
            o->maxHealth = o->currentHealth = health;
            return obstacle;
        };
    };
    using Tint = FeedbackCase::Tint;
    const std::vector<FeedbackCase> cases = {
        {"a buff gate's value rises by the damage",
         [](ProjectileContactTest& t) { return t.Place("Gate Power +"); },
         {"+7"},
         false,
         Tint::Green},
        {"a negative gate rises too, towards plus",
         [](ProjectileContactTest& t) { return t.Place("Gate Power -"); },
         {"+7"},
         false},
        {"a layer gate's standing layer takes the damage and breaks a step",
         [](ProjectileContactTest& t) { return t.Place("Layer Gate woodLayer"); },
         {"-7"},
         true},
        {"a stackable gains one",
         [](ProjectileContactTest& t) { return t.Place("Stackable"); },
         {"+1"},
         false},
        {"an obstacle left standing", obstacleOf(20), {"-7"}, false},
        {"an obstacle knocked out", obstacleOf(5), {"-7"}, true},
        {"a stickman", [](ProjectileContactTest& t) { return t.Place("Stickman"); }, {"-7"}, true},
        {"a calendar", [](ProjectileContactTest& t) { return t.Place("Calendar"); }, {"-7"}, false},
        {"a calendar torn bare shows nothing",
         [](ProjectileContactTest& t) { return t.PlaceCalendarWithoutPages(); },
         {},
         false},
        {"a bullet pickup counts up",
         [](ProjectileContactTest& t) { return t.Place("Bullet Pickup"); },
         {"+7"},
         false},
        {"a portal shows nothing", [](ProjectileContactTest& t) { return t.Place("PortalGate"); }, {}, false},
        {"nothing that matches shows nothing",
         [](ProjectileContactTest& t) { return t.Body("Tree"); },
         {},
         false},
    };
    for (const FeedbackCase& c : cases) {
        SceneObject* target = c.build(*this);
        ASSERT_NE(target, nullptr) << c.what;
        Frames(2);
        Seconds(1);  // the last row's numbers and flashes are over
        ASSERT_TRUE(FloatingNumbers(engine).empty()) << c.what;
        const ParticleEffect* before = HitFeedback::Of(engine).LastBurst();
        Throwable* projectile = Projectile(VolumeCentre(*target));
        Frames(1);
        EXPECT_EQ(FloatingNumbers(engine), c.numbers) << c.what;
        const ParticleEffect* burst = HitFeedback::Of(engine).LastBurst();
        if (c.numbers.empty()) {
            EXPECT_EQ(burst, before) << c.what << ": no burst";
        } else {
            ASSERT_NE(burst, nullptr) << c.what;
            EXPECT_TRUE(burst->IsPlaying()) << c.what;
            EXPECT_EQ(burst->burst.count > 20, c.breaks) << c.what << ": a break's burst is the big one";
            EXPECT_TRUE(Glows(*target)) << c.what << ": the target flashes";
        }
        if (c.tint != Tint::None) {
            HitFeedback& feedback = HitFeedback::Of(engine);
            for (int i = 0; i < HitFeedback::kNumbers; ++i)
                if (TextLabel3D* label = feedback.Number(i); label && label->Object().ActiveSelf()) {
                    const Color k = label->color;
                    if (c.tint == Tint::Green) {
                        EXPECT_GT(k.g, k.r + 0.2f) << c.what;
                    } else {
                        EXPECT_GT(k.r, k.g + 0.2f) << c.what;
                    }
                }
        }
        target->SetActive(false);
        if (!projectile->InPool) projectile->DestroyThrowable();
        Frames(1);
        Seconds(0.2f);
        EXPECT_FALSE(Glows(*target)) << c.what << ": the flash is over and the look given back";
    }
}

}  // namespace
}  // namespace epoch::test
