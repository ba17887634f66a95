/*
 * Checks which components the render world lists for drawing, which post-process volume wins, how
 * a vignette's intensity is clamped, and how screen bursts fly to their targets. The fixtures
 * share one Engine with an empty scene loaded, and the render world is fetched from that engine.
 * Tests create objects, change their state, step frames at a fixed delta and read the result back.
 * The list checks run once per component type through a typed suite, the vignette checks once per
 * table row, and the burst tests begin from a prepared ScreenBurst that they adjust before
 * starting it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Sixty steps make one second, so the frame counts in the burst tests convert directly to seconds:
// 30 frames are 0.5 s.
constexpr float kDt = 1.0f / 60.0f;

class RenderWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
    }
    RenderWorld& Render() { return RenderWorld::Of(engine); }
    SceneObject* Make(const std::string& name, SceneObject* parent = nullptr) {
        return engine.GetWorld().CreateObject(name, parent);
    }

    // Declared before the engine and therefore destroyed after it, because the engine's log keeps
    // writing to this sink until it is gone.
    CapturingLogSink log;
    Engine engine;
};

// The list each registered component type is kept in.
template <class T>
const ComponentList<T>& ListOf(const RenderWorld& world);
// The primary template has no definition, so a type added to ListedTypes also needs a
// specialisation here or the tests do not build.
template <>
const ComponentList<MeshRenderer>& ListOf(const RenderWorld& world) {
    return world.MeshRenderers();
}
template <>
const ComponentList<TextLabel3D>& ListOf(const RenderWorld& world) {
    return world.TextLabels();
}
template <>
const ComponentList<ParticleEffect>& ListOf(const RenderWorld& world) {
    return world.ParticleEffects();
}
template <>
const ComponentList<Trail>& ListOf(const RenderWorld& world) {
    return world.Trails();
}
template <>
const ComponentList<PostProcessVolume>& ListOf(const RenderWorld& world) {
    return world.Volumes();
}

template <class T>
class RenderListTest : public RenderWorldTest {
protected:
    // Copies the list in its own order, so comparing the result with a vector checks order as well
    // as membership.
    std::vector<T*> Listed() {
        std::vector<T*> out;
        for (T* component : ListOf<T>(Render())) out.push_back(component);
        return out;
    }
};

using ListedTypes = ::testing::Types<MeshRenderer, TextLabel3D, ParticleEffect, Trail, PostProcessVolume>;
TYPED_TEST_SUITE(RenderListTest, ListedTypes);

// The fixture is a template, so inherited members need this-> to be found, and member templates
// called on them need the template keyword.
TYPED_TEST(RenderListTest, FollowsEnableActivationCopiesAndDestruction) {
    using T = TypeParam;
    SceneObject* parent = this->Make("Parent");
    T* own = this->Make("Own", parent)->template AddComponent<T>();
    EXPECT_EQ(this->Listed(), std::vector<T*>{own});

    own->SetEnabled(false);
    EXPECT_TRUE(this->Listed().empty());
    own->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_TRUE(this->Listed().empty());
    parent->SetActive(true);
    EXPECT_EQ(this->Listed(), std::vector<T*>{own}) << "listed once after coming back";

    // Templates are never drawn; each copy is listed on its own.
    SceneObject* prefab = this->engine.GetWorld().CreateTemplate("Prefab");
    prefab->AddComponent<T>();
    EXPECT_EQ(this->Listed().size(), 1u);
    T* copy = this->engine.GetWorld().Instantiate(*prefab)->template GetComponent<T>();
    // The copy comes second because own rejoined the list before the copy was made.
    EXPECT_EQ(this->Listed(), (std::vector<T*>{own, copy}));

    // A destroyed component is drawn until the end of its frame, then never again.
    this->engine.GetWorld().Destroy(&own->Object());
    // Destroy only marks the object. It leaves the list during the following step, hence two
    // entries here and one after it.
    EXPECT_EQ(this->Listed().size(), 2u);
    this->engine.StepFrames(1, kDt);
    EXPECT_EQ(this->Listed(), std::vector<T*>{copy});

    // A scene load clears the lists of the scene's components.
    this->engine.Scenes().LoadScene("S");
    EXPECT_TRUE(this->Listed().empty());
}

TEST_F(RenderWorldTest, LeavingTheListKeepsTheOthersFindable) {
    auto* a = Make("A")->AddComponent<MeshRenderer>();
    auto* b = Make("B")->AddComponent<MeshRenderer>();
    auto* c = Make("C")->AddComponent<MeshRenderer>();
    // a leaves and c moves into its place; c must then still leave from its new place.
    a->SetEnabled(false);
    c->SetEnabled(false);
    const ComponentList<MeshRenderer>& list = Render().MeshRenderers();
    // The list goes from a, b, c to c, b when a leaves, and to b alone when c leaves. If c's
    // stored place were not updated by the move, the second removal would hit the wrong entry.
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.At(0), b);
    EXPECT_FALSE(list.Contains(*c));
    a->SetEnabled(true);
    c->SetEnabled(true);
    b->SetEnabled(false);
    ASSERT_EQ(list.Size(), 2u);
    // Only membership is checked, since filling a gap with another entry does not preserve order.
    // The null checks below make sure that no hole was left behind.
    EXPECT_TRUE(list.Contains(*a) && list.Contains(*c));
    EXPECT_NE(list.At(0), nullptr);
    EXPECT_NE(list.At(1), nullptr);
}

// Priorities are assigned after the volumes have joined the list, so the choice has to follow the
// current field values and not those at joining time.
TEST_F(RenderWorldTest, ActiveVolumeIsTheHighestPriorityThenTheLatest) {
    EXPECT_EQ(Render().ActiveVolume(), nullptr);
    auto* base = Make("Global")->AddComponent<PostProcessVolume>();
    auto* first = Make("First")->AddComponent<PostProcessVolume>();
    auto* second = Make("Second")->AddComponent<PostProcessVolume>();
    first->priority = 5;
    second->priority = 5;
    EXPECT_EQ(Render().ActiveVolume(), second);
    // Turning a volume off and on makes it the latest to join, which flips the tie at priority 5
    // from second to first.
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Render().ActiveVolume(), first);
    // A higher priority beats recency: base joined before the others but wins with 6 against 5.
    base->priority = 6;
    EXPECT_EQ(Render().ActiveVolume(), base);
}

struct VignetteCase {
    const char* name;
    bool enabled;
    float intensity;
    float effective;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// VignetteCase. Failures then show the case name instead of raw bytes.
void PrintTo(const VignetteCase& c, std::ostream* out) {
    *out << c.name;
}

class VignetteTest : public ::testing::TestWithParam<VignetteCase> {};

TEST_P(VignetteTest, ReaderSeesAClampedIntensity) {
    Vignette vignette;
    vignette.enabled = GetParam().enabled;
    vignette.intensity = GetParam().intensity;
    EXPECT_EQ(vignette.EffectiveIntensity(), GetParam().effective);
}

// Values within 0 to 1 pass through, 1.5 becomes 1, -0.1 becomes 0, and a disabled vignette reads
// 0 even at full intensity. The lambda turns each name into a test name suffix, so names must be
// unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VignetteTest,
    ::testing::Values(VignetteCase{"Pulse", true, 1, 1}, VignetteCase{"Fading", true, 0.25f, 0.25f},
                      VignetteCase{"Overshoot", true, 1.5f, 1}, VignetteCase{"Undershoot", true, -0.1f, 0},
                      VignetteCase{"Disabled", false, 1, 0}),
    [](const ::testing::TestParamInfo<VignetteCase>& param) { return std::string(param.param.name); });

class ScreenBurstTest : public RenderWorldTest {
protected:
    // The base set-up has to come first: it loads the scene, and a later load would clear away a
    // counter made before it.
    void SetUp() override {
        RenderWorldTest::SetUp();
        counter = Make("CollectableTarget");
        counter->GetTransform().SetPosition({900, 1800, 0});
        burst.start = {100, 100};
        burst.target = counter;
        burst.count = 8;
        burst.duration = 1;
    }
    // For bursts that must still be running. Tests that expect a burst to be gone call
    // FindScreenBurst directly and compare with null. EXPECT is used because ASSERT works only in
    // functions returning void.
    const ActiveScreenBurst& Find(std::uint32_t id) {
        const ActiveScreenBurst* found = Render().FindScreenBurst(id);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    SceneObject* counter = nullptr;
    ScreenBurst burst;
};

TEST_F(ScreenBurstTest, SpritesSpringOutThenLandOnTheMovingTarget) {
    std::uint32_t id = Render().StartScreenBurst(burst);
    EXPECT_NE(id, 0u);
    engine.StepFrames(30, kDt);
    // This reference is read only before the next step. Later checks look the burst up again by
    // id, since a finished burst is dropped.
    const ActiveScreenBurst& halfway = Find(id);
    EXPECT_EQ(halfway.ArrivedCount(), 0) << "sprites land over the last third";
    for (int i = 0; i < halfway.SpriteCount(); ++i) {
        EXPECT_NE(halfway.GetSprite(i).position, burst.start);
        // The scatter point lies within the scatter radius around the start; the small margin
        // absorbs float rounding.
        EXPECT_LE((halfway.GetSprite(i).scatterPoint - burst.start).Length(), burst.scatter + 1e-3f);
    }

    // Moving the counter in flight must redirect the burst. After 30 + 24 frames it is at 0.9 s of
    // its 1 s, so it can still be found.
    counter->GetTransform().SetPosition({300, 1500, 0});
    engine.StepFrames(24, kDt);
    EXPECT_EQ(Find(id).Target(), Vec2(300, 1500));
    // 64 frames are about 1.07 s, past the duration of 1 s.
    engine.StepFrames(10, kDt);
    EXPECT_EQ(Render().FindScreenBurst(id), nullptr) << "dropped once every sprite is home";
}

TEST_F(ScreenBurstTest, TargetsFallBackToTheLastPlaceOrAPoint) {
    burst.target = nullptr;
    burst.targetPoint = {10, 20};
    std::uint32_t toPoint = Render().StartScreenBurst(burst);
    // The same description is changed and started again. The first burst must keep its own null
    // target, otherwise it would follow the counter too.
    burst.target = counter;
    std::uint32_t toCounter = Render().StartScreenBurst(burst);
    // One frame with the counter alive lets the burst see its position. Of the two frames after
    // Destroy, the first removes the counter and the second runs without it.
    engine.StepFrames(1, kDt);
    engine.GetWorld().Destroy(counter);
    engine.StepFrames(2, kDt);
    EXPECT_EQ(Find(toPoint).Target(), Vec2(10, 20));
    EXPECT_EQ(Find(toCounter).Target(), Vec2(900, 1800)) << "where the destroyed target was last seen";
}

TEST_F(ScreenBurstTest, WorldTargetsAreProjectedThroughTheMainCamera) {
    SceneObject* cameraObject = Make("Main Camera");
    cameraObject->SetTag(Camera::MainCameraTag);
    cameraObject->AddComponent<Camera>();
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    // The counter sits on the camera's axis, so it projects to the middle of the screen, 540 by
    // 960. No frame is stepped, so the projected target must be available right after the start.
    counter->GetTransform().SetPosition({0, 0, 0});
    burst.targetSpace = BurstTargetSpace::World;
    std::uint32_t id = Render().StartScreenBurst(burst);
    EXPECT_NEAR(Find(id).Target().x, 540.0f, 1e-3f);
    EXPECT_NEAR(Find(id).Target().y, 960.0f, 1e-3f);
}

TEST_F(ScreenBurstTest, InterfaceBurstsIgnoreAPauseUnlessInGameTime) {
    std::uint32_t interface = Render().StartScreenBurst(burst);
    burst.realTime = false;
    std::uint32_t inGame = Render().StartScreenBurst(burst);
    engine.GetTime().SetTimeScale(0);
    engine.StepFrames(30, kDt);
    // 30 unscaled frames of 1/60 s add up to 0.5 s, with a tolerance for accumulated rounding. The
    // game-time burst gains exactly nothing at time scale 0, so it can be compared exactly.
    EXPECT_NEAR(Find(interface).Elapsed(), 0.5f, 1e-4f);
    EXPECT_EQ(Find(inGame).Elapsed(), 0.0f);

    Render().StopScreenBurst(interface);
    EXPECT_EQ(Render().FindScreenBurst(interface), nullptr);
    EXPECT_EQ(Render().ScreenBursts().size(), 1u);
}

}  // namespace
}  // namespace epoch
