/*
 * Tests the life of particle bursts from play to the death of the last particle. Playing an effect
 * only requests a burst; the late step launches it with age 0 at the effect's place, and later
 * steps age it, so the launch frame has to be counted separately in the sums here. Stopping or
 * disabling an effect drops its particles, and copying one in flight carries them along. The last
 * test compares two identical engines, one read after every frame and one read at the end, to show
 * that reading does not change the flight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// With the fixture's lifetime of 0.5 seconds, a burst lives for about 30 of these steps after its
// launch.
constexpr float kDt = 1.0f / 60.0f;

// The burst settings are handed over when an effect is created, so a test that wants other values
// changes them before it calls MakeEffect.
class ParticleEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        burst.count = 10;
        burst.lifetime = 0.5f;
        burst.speed = 5;
        burst.gravity = 0;
    }
    ParticleEffect* MakeEffect(Vec3 position = {}) {
        SceneObject* object = engine.GetWorld().CreateObject("Effect");
        object->GetTransform().SetPosition(position);
        return object->AddComponent<ParticleEffect>(burst);
    }

    // Outlives the engine that points to it, because members are destroyed in reverse order.
    CapturingLogSink log;
    Engine engine;
    ParticleBurst burst;
};

TEST_F(ParticleEffectTest, PlaysUntilTheLastParticleDies) {
    ParticleEffect* effect = MakeEffect({1, 2, 3});
    EXPECT_FALSE(effect->IsPlaying());
    effect->Play();
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->LiveCount(), 0) << "launched in the late step";

    engine.StepFrames(1, kDt);
    ASSERT_EQ(effect->LiveCount(), 10);
    // The launch step neither moves nor ages the particles, so they still stand exactly at the
    // effect.
    EXPECT_EQ(effect->GetParticle(0).position, Vec3(1, 2, 3));

    // Now 29 steps old, about 0.483 seconds, the burst is still alive. Two more steps take it to
    // 31, clearly past 0.5, so the test does not depend on how the sum rounds at exactly 30.
    engine.StepFrames(29, kDt);
    EXPECT_TRUE(effect->IsPlaying());
    engine.StepFrames(2, kDt);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->LiveCount(), 0);
}

// The late step visits only effects with something to do; one that went idle
// and is played again must be stepped again, and one disabled in flight and
// enabled again holds nothing until it plays.
TEST_F(ParticleEffectTest, AnEffectThatWentIdleIsSteppedAgainWhenPlayed) {
    ParticleEffect* effect = MakeEffect();
    effect->Play();
    // Well past the 30 steps of the lifetime, so the effect has had time to go idle.
    engine.StepFrames(40, kDt);
    ASSERT_FALSE(effect->IsPlaying());
    // The second round starts from an effect that was disabled and enabled, the first from one
    // that ran out by itself.
    for (int round = 0; round < 2; ++round) {
        effect->Play();
        engine.StepFrames(2, kDt);
        ASSERT_EQ(effect->LiveCount(), 10);
        // Of the two steps the first launches and the second ages, so the age is one step. A
        // larger value would mean that the effect was stepped twice per frame.
        EXPECT_NEAR(effect->GetParticle(0).NormalizedAge(), kDt / 0.5f, 1e-5f);
        effect->SetEnabled(false);
        effect->SetEnabled(true);
        EXPECT_EQ(effect->LiveCount(), 0);
        engine.StepFrames(1, kDt);
        EXPECT_EQ(effect->LiveCount(), 0);
    }
}

// Bursts draw the engine's random numbers: those launched in one step draw them in
// the order of the render world's list, whatever order they were played in.
TEST_F(ParticleEffectTest, BurstsOfOneStepDrawRandomNumbersInTheListsOrder) {
    auto launch = [this](Engine& in, bool secondFirst) {
        SceneObject* a = in.GetWorld().CreateObject("A");
        SceneObject* b = in.GetWorld().CreateObject("B");
        auto* first = a->AddComponent<ParticleEffect>(burst);
        auto* second = b->AddComponent<ParticleEffect>(burst);
        // Both effects go through a step before either plays, so the only difference between the
        // two runs is the order of the Play calls.
        in.StepFrames(1, kDt);
        if (secondFirst) second->Play();
        first->Play();
        if (!secondFirst) second->Play();
        in.StepFrames(1, kDt);
        return std::make_pair(first->GetParticle(0).velocity, second->GetParticle(0).velocity);
    };
    // A second fresh engine starts from the same random state, which makes the two runs
    // comparable.
    Engine other;
    other.Scenes().RegisterScene("S", [](Engine&) {});
    other.Scenes().LoadScene("S");
    const auto inOrder = launch(engine, false);
    const auto reversed = launch(other, true);
    EXPECT_EQ(inOrder.first, reversed.first);
    EXPECT_EQ(inOrder.second, reversed.second);
    // Without this, the checks above could pass even if both bursts got the same numbers, and a
    // swapped order would go unnoticed.
    EXPECT_NE(inOrder.first, inOrder.second);
}

// A copy made while the effect flies carries the same particles on and ages
// them alongside; a copy of an idle one, with no particles to carry, still
// bursts once it plays.
TEST_F(ParticleEffectTest, CopiesCarryTheFlyingParticlesAndIdleCopiesStillBurst) {
    ParticleEffect* idle = MakeEffect({0, 5, 0});
    ParticleEffect* effect = MakeEffect({1, 2, 3});
    effect->Play();
    engine.StepFrames(3, kDt);
    ASSERT_EQ(effect->LiveCount(), 10);
    // Copied between two steps, so original and copy must then age by the same amounts and agree
    // exactly.
    SceneObject* copy = engine.GetWorld().Instantiate(effect->Object());
    ParticleEffect* copied = copy->GetComponent<ParticleEffect>();
    ASSERT_EQ(copied->LiveCount(), 10);
    EXPECT_EQ(copied->GetParticle(4).position, effect->GetParticle(4).position);
    engine.StepFrames(2, kDt);
    EXPECT_EQ(copied->GetParticle(4).position, effect->GetParticle(4).position);
    EXPECT_EQ(copied->GetParticle(4).age, effect->GetParticle(4).age);

    ParticleEffect* idleCopy = engine.GetWorld().Instantiate(idle->Object())->GetComponent<ParticleEffect>();
    EXPECT_EQ(idleCopy->LiveCount(), 0);
    idleCopy->Play();
    // The idle copy has to be picked up by the late step like any effect that is played, and it
    // bursts at the place it was copied with.
    engine.StepFrames(1, kDt);
    ASSERT_EQ(idleCopy->LiveCount(), 10);
    EXPECT_EQ(idleCopy->GetParticle(9).position, Vec3(0, 5, 0));
}

TEST_F(ParticleEffectTest, StopAndDisableClearTheParticles) {
    ParticleEffect* effect = MakeEffect();
    effect->Play();
    engine.StepFrames(1, kDt);
    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->LiveCount(), 0);

    effect->Play();
    engine.StepFrames(1, kDt);
    // Deactivating the object must have the same effect as Stop, although the component itself is
    // not touched.
    effect->Object().SetActive(false);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->LiveCount(), 0);

    // The request is dropped, not stored: once the object is active again, a step launches
    // nothing.
    effect->Play();
    EXPECT_FALSE(effect->IsPlaying()) << "an inactive effect does not play";
    effect->Object().SetActive(true);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(effect->LiveCount(), 0);
}

TEST_F(ParticleEffectTest, TemplateWithPlayOnCreateBurstsWhereItsCopyIsPlaced) {
    SceneObject* prefab = engine.GetWorld().CreateTemplate("GateParticle");
    // Far from where the copy will stand, so a burst launched from the template's place would show
    // in the position check.
    prefab->GetTransform().SetPosition({50, 50, 50});
    auto* authored = prefab->AddComponent<ParticleEffect>(burst, true);
    engine.StepFrames(1, kDt);
    EXPECT_FALSE(authored->IsPlaying()) << "a template never plays";

    // The copy is given its place as it is created, and since launching waits for the late step,
    // the particles start there.
    SceneObject* copy = engine.GetWorld().Instantiate(*prefab, Vec3{0, 1, 7}, Quat::Identity());
    auto* effect = copy->GetComponent<ParticleEffect>();
    EXPECT_TRUE(effect->IsPlaying());
    engine.StepFrames(1, kDt);
    ASSERT_EQ(effect->LiveCount(), 10);
    EXPECT_EQ(effect->GetParticle(9).position, Vec3(0, 1, 7));

    // Created once: activating it again does not replay it.
    engine.StepFrames(30, kDt);
    // Deactivation clears anything still flying, so an effect playing after this could only have
    // been started anew.
    copy->SetActive(false);
    copy->SetActive(true);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(ParticleEffectTest, ParticlesFlyAlongTheEffectsUpAxisUnderGravity) {
    // With no spread the direction is exactly the up axis, so the random numbers do not affect the
    // expected values.
    burst.spreadAngle = 0;
    burst.gravity = 10;
    ParticleEffect* effect = MakeEffect();
    effect->GetTransform().SetEulerAngles({90, 0, 0});  // up turns to +Z
    effect->Play();
    // One step launches and one step moves, so the expected values cover a single time step.
    engine.StepFrames(2, kDt);
    const ParticleEffect::Particle& p = effect->GetParticle(0);
    EXPECT_NEAR(p.velocity.z, 5.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, -10.0f * kDt, 1e-5f);
    EXPECT_NEAR(p.position.z, 5.0f * kDt, 1e-5f);
    // Gravity changes the velocity first and the new velocity then moves the particle, giving -10
    // * dt * dt, about -0.0028. Moving first would leave y at 0.
    EXPECT_NEAR(p.position.y, -10.0f * kDt * kDt, 1e-6f);
    EXPECT_NEAR(p.NormalizedAge(), kDt / 0.5f, 1e-5f);
}

TEST_F(ParticleEffectTest, DirectionsStayInsideTheCone) {
    burst.count = ParticleEffect::kCapacity;
    // The spread is the full opening of the cone, so directions may lean at most 30 degrees from
    // the axis.
    burst.spreadAngle = 60;
    ParticleEffect* effect = MakeEffect();
    effect->Play();
    engine.StepFrames(1, kDt);
    float widest = 0;
    for (int i = 0; i < effect->LiveCount(); ++i) {
        Vec3 direction = effect->GetParticle(i).velocity.Normalized();
        // Rounding can leave a normalised y slightly above 1, for which acos returns NaN; the
        // clamp prevents that.
        widest = std::max(widest, std::acos(math::Clamp(direction.y, -1.0f, 1.0f)) * math::RadToDeg);
    }
    EXPECT_LE(widest, 30.0f + 1e-3f);
    EXPECT_GT(widest, 20.0f) << "the cone is used, not just its axis";
}

TEST_F(ParticleEffectTest, OversizedBurstIsCutToTheCapacity) {
    burst.count = 500;
    ParticleEffect* effect = MakeEffect();
    effect->Play();
    engine.StepFrames(1, kDt);
    EXPECT_EQ(effect->LiveCount(), ParticleEffect::kCapacity);
    EXPECT_TRUE(log.Contains(
        "ParticleEffect on 'Effect': burst of 500 particles is above the capacity of 128; emitting 128"));
}

TEST_F(ParticleEffectTest, PausedGameHoldsTheParticles) {
    ParticleEffect* effect = MakeEffect();
    effect->Play();
    engine.StepFrames(1, kDt);
    // The burst was launched one step earlier and has age 0. The 120 steps that follow would be 2
    // seconds, four times the lifetime, if time were running.
    engine.GetTime().SetTimeScale(0);
    engine.StepFrames(120, kDt);
    EXPECT_EQ(effect->LiveCount(), 10);
    EXPECT_EQ(effect->GetParticle(0).age, 0.0f);
}

// A step only ages the particles; their places are integrated when read. Each way the flight
// can go on between two reads must give the bits of an effect read at every step (as the
// renderer reads it): two engines with the same seed play the same scene, one read every
// frame, one only at the end.
struct FlightCase {
    const char* name;
    float lifetime;
    int frames;
    // Runs at each frame before it is stepped: may change the effect or make a copy.
    void (*atFrame)(int frame, ParticleEffect& effect, ParticleEffect*& read);
};

// One engine with one effect already asked to play. Two rigs built from the same case start out
// alike, with odd positions and speeds so that rounding differences would show.
class FlightRig {
public:
    explicit FlightRig(const FlightCase& c) {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        ParticleBurst burst;
        burst.count = 12;
        burst.lifetime = c.lifetime;
        burst.speed = 7;
        burst.gravity = 9.81f;
        burst.spreadAngle = 70;
        SceneObject* object = engine.GetWorld().CreateObject("Effect");
        object->GetTransform().SetPosition({0.3f, 1.7f, -2.1f});
        effect = object->AddComponent<ParticleEffect>(burst);
        read = effect;
        effect->Play();
    }
    // The particles' bytes, from the effect being read.
    std::vector<unsigned char> Snapshot() const {
        // Reading is not passive here: GetParticle brings the places up to date. Comparing bytes
        // is also stricter than comparing floats, since 0 and -0 count as different.
        std::vector<unsigned char> bytes;
        for (int i = 0; i < read->LiveCount(); ++i) {
            const ParticleEffect::Particle& p = read->GetParticle(i);
            const auto* raw = reinterpret_cast<const unsigned char*>(&p);
            bytes.insert(bytes.end(), raw, raw + sizeof(p));
        }
        return bytes;
    }

    CapturingLogSink log;
    Engine engine;
    ParticleEffect* effect = nullptr;
    ParticleEffect* read = nullptr;
};

TEST(ParticleFlightTest, PlacesReadLateAreTheBitsOfPlacesReadEveryStep) {
    const FlightCase cases[] = {
        {"a burst falling to its end", 0.5f, 40, [](int, ParticleEffect&, ParticleEffect*&) {}},
        {"a life longer than the owed steps", 3.0f, 150, [](int, ParticleEffect&, ParticleEffect*&) {}},
        {"gravity changed in flight", 2.0f, 60,
         [](int frame, ParticleEffect& e, ParticleEffect*&) {
             // Steps taken before this frame but not yet integrated must still use the old
             // gravity, even though the places are read much later.
             if (frame == 10) e.burst.gravity = -3.5f;
         }},
        {"played again in flight", 2.0f, 30,
         [](int frame, ParticleEffect& e, ParticleEffect*&) {
             if (frame == 12) e.Play();
         }},
        {"stopped and played again", 2.0f, 30,
         [](int frame, ParticleEffect& e, ParticleEffect*&) {
             if (frame == 8) e.Stop();
             if (frame == 9) e.Play();
         }},
        {"copied in flight", 2.0f, 30,
         [](int frame, ParticleEffect& e, ParticleEffect*& read) {
             if (frame != 10) return;
             // In the unread rig the original still owes ten steps when it is copied, so the copy
             // must take over that debt as well as the particles.
             SceneObject* copy = e.GetEngine().GetWorld().Instantiate(e.Object());
             read = copy->GetComponent<ParticleEffect>();
         }},
        {"a paused stretch between steps", 2.0f, 30,
         [](int frame, ParticleEffect& e, ParticleEffect*&) {
             // Frames 10 to 14 pass with no game time. They must add nothing, whether the places
             // are integrated at once or at the end.
             e.GetEngine().GetTime().SetTimeScale(frame >= 10 && frame < 15 ? 0.0f : 1.0f);
         }},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlightRig watched(c);
        FlightRig unwatched(c);
        for (int frame = 0; frame < c.frames; ++frame) {
            // Both rigs get the same change at the same frame, before either engine is stepped.
            c.atFrame(frame, *watched.effect, watched.read);
            c.atFrame(frame, *unwatched.effect, unwatched.read);
            watched.engine.StepFrames(1, kDt);
            unwatched.engine.StepFrames(1, kDt);
            // The result is dropped on purpose: the read itself forces the places to be worked out
            // at this frame, which the other rig never does within the loop.
            watched.Snapshot();
        }
        // Equal counts come first, so that a difference in bytes below means different particles
        // and not a missing one.
        ASSERT_EQ(watched.read->LiveCount(), unwatched.read->LiveCount());
        EXPECT_EQ(watched.Snapshot(), unwatched.Snapshot());
        // The first case runs 40 frames on a life of about 30 and is meant to end empty. For the
        // others an empty snapshot on both sides would match without proving anything.
        if (c.lifetime > 1.0f) {
            EXPECT_GT(watched.read->LiveCount(), 0) << "the case must end in flight";
        }
    }
}

}  // namespace
}  // namespace epoch
