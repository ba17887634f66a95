/*
 * Checks what instantiating a template or a live object copies. One test covers names, tags,
 * layers, flags, transforms and component fields across a subtree, another how handles are
 * redirected, and the last a component that cannot be cloned properly. Probe components write
 * their lifecycle calls to the shared journal, which shows that templates stay silent while their
 * copies run. Captured log errors stand in for the failure path.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "tests/platform/scene/Probe.h"

namespace epoch {
namespace {

// A layout that lists its own gates, and points at something outside itself.
class Holder : public Component {
public:
    EPOCH_COMPONENT(Holder)
    std::vector<ObjectHandle> gates;
    ComponentHandle<Holder> self;
    ObjectHandle outside;
    float value = 0;
};

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }
    World& world() { return engine.GetWorld(); }
    CapturingLogSink log;  // outlives the engine
    // Probes are given its address, so it is declared before the engine to stay valid until the
    // engine and its components are destroyed.
    std::vector<std::string> journal;
    Engine engine;
};

TEST_F(CopyTest, CopiesTheWholeSubtreeWithFlagsNamesTagsLayersAndFields) {
    SceneObject* templ = world().CreateTemplate("Layout");
    templ->GetTransform().SetLocalPosition({1, 2, 3});
    SceneObject* gate = world().CreateObject("Gate (1)", templ);
    gate->SetTag("Teleport");
    gate->SetLayer(4);
    SceneObject* hidden = world().CreateObject("Hidden", templ);
    hidden->SetActive(false);
    auto* probe = templ->AddComponent<test::Probe>(&journal, "t");
    probe->fieldSetAfterInstantiate = 9;
    auto* off = gate->AddComponent<test::Probe>(&journal, "off");
    off->SetEnabled(false);
    engine.StepFrames(1);
    EXPECT_TRUE(journal.empty()) << "template components never run";

    SceneObject* parent = world().CreateObject("Parent");
    // The parent is moved off the origin so that a mix-up of local and world position would show:
    // the copy must keep local (1, 2, 3) beneath it.
    parent->GetTransform().SetPosition({100, 0, 0});
    SceneObject* copy = world().Instantiate(*templ, parent);
    EXPECT_EQ(copy->Parent(), parent);
    EXPECT_EQ(copy->Name(), "Layout");
    EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vec3{1, 2, 3}));
    ASSERT_EQ(copy->ChildCount(), 2);
    EXPECT_EQ(copy->Child(0)->Name(), "Gate (1)");
    EXPECT_EQ(copy->Child(0)->Tag(), "Teleport");
    EXPECT_EQ(copy->Child(0)->Layer(), 4);
    EXPECT_FALSE(copy->Child(1)->ActiveSelf());
    EXPECT_EQ(copy->GetComponent<test::Probe>()->fieldSetAfterInstantiate, 9);
    EXPECT_FALSE(copy->Child(0)->GetComponent<test::Probe>()->Enabled());
    // The root's probe is created before the child's. The disabled probe is created but not
    // enabled, and no frame has been stepped since the copy, so nothing further is logged.
    EXPECT_EQ(journal, (std::vector<std::string>{"t:create", "t:enable", "off:create"}));
    // The copy is found under its own tag, and leaves it (and only its place among its
    // siblings) when destroyed.
    EXPECT_EQ(world().FindWithTag("Teleport"), copy->Child(0));
    world().Destroy(copy->Child(0));
    engine.StepFrames(1);
    // The template's own gate still carries this tag, so a null result also shows that template
    // objects are not found by tag.
    EXPECT_EQ(world().FindWithTag("Teleport"), nullptr);
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->Child(0)->Name(), "Hidden");

    // The given position replaces the template's (1, 2, 3), so x is 5 and not 1 or 6.
    SceneObject* placed = world().Instantiate(*templ, Vec3{5, 0, 0}, Quat::Identity());
    EXPECT_EQ(placed->Parent(), nullptr);
    EXPECT_NEAR(placed->GetTransform().Position().x, 5, 1e-5);
}

// A handle to something inside the copied subtree must point to its counterpart in the copy, while
// a handle to anything outside keeps its target. Plain values are simply carried over.
TEST_F(CopyTest, ReferencesInsideTheSubtreeFollowTheCopyOthersStay) {
    SceneObject* outsider = world().CreateObject("Outsider");
    SceneObject* templ = world().CreateTemplate("Layout");
    SceneObject* g1 = world().CreateObject("G1", templ);
    SceneObject* g2 = world().CreateObject("G2", templ);
    auto* holder = templ->AddComponent<Holder>();
    // Nothing to declare: vectors, single handles and component handles are all followed.
    holder->gates = {ObjectHandle(g1), ObjectHandle(g2)};
    holder->self = ComponentHandle<Holder>(holder);
    holder->outside = ObjectHandle(outsider);
    holder->value = 2.5f;

    SceneObject* copy = world().Instantiate(*templ);
    auto* copied = copy->GetComponent<Holder>();
    // Stops the test here on a wrong size, because the next lines index into the vector.
    ASSERT_EQ(copied->gates.size(), 2u);
    EXPECT_EQ(copied->gates[0].Get(), copy->Child(0));
    EXPECT_EQ(copied->gates[1].Get(), copy->Child(1));
    EXPECT_EQ(copied->self.Get(), copied);
    EXPECT_EQ(copied->outside.Get(), outsider);
    EXPECT_FLOAT_EQ(copied->value, 2.5f);

    // The copy of a live copy points into its own subtree again.
    SceneObject* second = world().Instantiate(*copy);
    // The source is now itself a copy, so its gates must be mapped from its own children to those
    // of the second copy, not back to the template's.
    EXPECT_EQ(second->GetComponent<Holder>()->gates[1].Get(), second->Child(1));
    EXPECT_EQ(holder->gates[0].Get(), g1) << "the original is untouched";
}

class NoMacro : public Holder {};  // forgot EPOCH_COMPONENT: its clone would be a sliced Holder

// Instantiation still returns a usable object; only the component is missing. Lookup by Holder
// would find a NoMacro as well as a sliced Holder, so null rules out both.
TEST_F(CopyTest, ComponentWithoutItsOwnCloneIsLeftOutAndLogged) {
    SceneObject* templ = world().CreateTemplate("T");
    templ->AddComponent<NoMacro>();
    SceneObject* copy = world().Instantiate(*templ);
    EXPECT_EQ(copy->GetComponent<Holder>(), nullptr);
    EXPECT_TRUE(log.ContainsError("lacks EPOCH_COMPONENT"));
}

}  // namespace
}  // namespace epoch
