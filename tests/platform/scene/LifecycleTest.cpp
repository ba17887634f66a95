/*
 * Pins down when a component's lifecycle steps run, and in what order, by having components append
 * "label:step" strings to a journal and comparing it with an expected list. The fixture loads an
 * empty scene first; a test then creates objects, attaches probes, drives the engine with
 * StepFrames and reads the journal, often clearing it in between so that a comparison covers one
 * phase. Creation and enabling show up without a frame being stepped, while first steps and
 * updates need one. The journal has to outlive the engine, because probes can still record during
 * shutdown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "tests/platform/scene/Probe.h"

namespace epoch {
namespace {

using test::Probe;
using Journal = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink goes in before the scene is loaded, so that messages logged by the load can be
        // captured too.
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }
    World& world() { return engine.GetWorld(); }
    // Each probe holds the address of the fixture's journal, so probes on different objects
    // interleave in a single list. On an active object the create and enable entries are already
    // there when this returns; on an inactive object, or inside a scene builder, they come later.
    Probe* AddProbe(SceneObject* object, const std::string& label) {
        return object->AddComponent<Probe>(&journal, label);
    }

    // Declared before the engine, which still logs and records while it shuts down.
    CapturingLogSink log;
    Journal journal;
    Engine engine;
};

TEST_F(LifecycleTest, FullSequenceOfOneComponent) {
    SceneObject* object = world().CreateObject("A");
    AddProbe(object, "a");
    EXPECT_EQ(journal, (Journal{"a:create", "a:enable"}));
    engine.StepFrames(2);
    world().Destroy(object);
    EXPECT_EQ(journal.back(), "a:update");  // destruction waits for the end of the frame
    engine.StepFrames(1);
    // Three updates: two from StepFrames(2) and one from the frame in which the destruction is
    // pending. The first step comes once, ahead of the first update.
    EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:first", "a:update", "a:update", "a:update",
                                "a:disable", "a:destroy"}));
}

TEST_F(LifecycleTest, FirstStepSeesFieldsSetAfterCreation) {
    Probe* probe = AddProbe(world().CreateObject("A"), "a");
    // Create and enable have already run inside AddComponent, but the first step waits for a
    // frame, so this write still reaches it. The probe copies the field in OnStart; its initial -1
    // would show that the copy had not happened.
    probe->fieldSetAfterInstantiate = 42;
    engine.StepFrames(1);
    EXPECT_EQ(probe->fieldSeenAtStart, 42);
}

TEST_F(LifecycleTest, ActivationRunsStepsInsideTheCallDownTheHierarchy) {
    SceneObject* parent = world().CreateObject("P");
    SceneObject* child = world().CreateObject("C", parent);
    AddProbe(parent, "p");
    AddProbe(child, "c");
    // Gets the first step over with, so that the entries after the clear come from the activation
    // changes alone.
    engine.StepFrames(1);
    journal.clear();

    parent->SetActive(false);
    // One call on the parent reaches both probes, parent before child, with no frame in between.
    // The child's own flag stays true; it is inactive just through its parent, which is why
    // reactivating the parent is enough to enable it again.
    EXPECT_EQ(journal, (Journal{"p:disable", "c:disable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    journal.clear();
    engine.StepFrames(1);
    EXPECT_TRUE(journal.empty()) << "no per-frame steps while inactive";

    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"p:enable", "c:enable"}));
}

TEST_F(LifecycleTest, ComponentsOfInactiveObjectsAreCreatedAndStartedAtFirstActivation) {
    SceneObject* object = world().CreateObject("A");
    // Deactivating before the probe is attached is what holds back its create step; on an active
    // object AddComponent would have run it at once.
    object->SetActive(false);
    Probe* probe = AddProbe(object, "a");
    engine.StepFrames(2);
    EXPECT_TRUE(journal.empty());
    probe->fieldSetAfterInstantiate = 5;
    object->SetActive(true);
    EXPECT_EQ(journal, (Journal{"a:create", "a:enable"}));
    engine.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:first", "a:update"}));
    EXPECT_EQ(probe->fieldSeenAtStart, 5);
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledNorUpdated) {
    SceneObject* object = world().CreateObject("A");
    object->SetActive(false);
    Probe* probe = AddProbe(object, "a");
    // Switched off while its object is still inactive, so the activation below has a component to
    // create but not to enable.
    probe->SetEnabled(false);
    object->SetActive(true);
    engine.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a:create"}));
    probe->SetEnabled(true);
    EXPECT_EQ(journal.back(), "a:enable");
    engine.StepFrames(1);
    // The first step was not used up by the frame that ran while the component was disabled; it
    // comes in the first frame after enabling.
    EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:first", "a:update"}));
    probe->SetEnabled(false);
    EXPECT_EQ(journal.back(), "a:disable");
}

TEST_F(LifecycleTest, NestedInstantiationInsideCreationCompletesBeforeTheCallReturns) {
    SceneObject* outer = world().CreateObject("Outer");
    // The outer object must be inactive here: otherwise create would run inside AddProbe, before
    // the hook below could be installed.
    outer->SetActive(false);
    Probe* probe = AddProbe(outer, "outer");
    probe->onCreate = [this](Probe& self) {
        SceneObject* inner = world().CreateObject("Inner");
        // The inner object is active, so its create and enable run inside this call, nested in the
        // outer probe's own create. The marker pushed next proves that both were done before
        // control came back.
        AddProbe(inner, "inner");
        self.journal->push_back("outer:after-inner");
    };
    outer->SetActive(true);
    EXPECT_EQ(journal,
              (Journal{"outer:create", "inner:create", "inner:enable", "outer:after-inner", "outer:enable"}));
}

TEST_F(LifecycleTest, ExecutionOrderDecidesCreationAndFrameOrder) {
    // Built in one batch, as a scene load does: the lower order is created first.
    engine.Scenes().RegisterScene("Ordered", [this](Engine& e) {
        SceneObject* controller = e.GetWorld().CreateObject("Controller");
        Probe* late = AddProbe(controller, "age");
        // The order is set after AddProbe has returned and still decides who is created first, so
        // creation in a scene load must wait until the builder has finished.
        late->order = 10;
        Probe* early = AddProbe(controller, "game");
        early->order = -100;
    });
    journal.clear();
    engine.Scenes().LoadScene("Ordered");
    engine.StepFrames(1);
    // "game" was added second but has order -100 against 10, so it leads throughout. Create and
    // enable run as a pair per component, whereas both first steps come before either update.
    EXPECT_EQ(journal, (Journal{"game:create", "game:enable", "age:create", "age:enable", "game:first",
                                "age:first", "game:update", "age:update"}));
}

TEST_F(LifecycleTest, SelfRemovalDuringCreationIsDeferredAndCreationFinishes) {
    SceneObject* object = world().CreateObject("A");
    object->SetActive(false);
    Probe* probe = AddProbe(object, "a");
    // The probe records "create" before it calls this hook, so the marker after Destroy shows that
    // the rest of the hook still runs once the component has asked for its own removal.
    probe->onCreate = [this](Probe& self) {
        world().Destroy(&self);
        self.journal->push_back("a:rest-of-create");
    };
    object->SetActive(true);
    ComponentHandle<Probe> handle(probe);
    // The component is still alive after the activation call; the frame stepped next carries out
    // the removal, after which the handle tests false and the object no longer finds the
    // component.
    EXPECT_TRUE(handle);
    engine.StepFrames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(journal.front(), "a:create");
    EXPECT_EQ(journal[1], "a:rest-of-create");
    EXPECT_EQ(journal.back(), "a:destroy");
}

TEST_F(LifecycleTest, ExceptionsAreLoggedWithTypeAndObjectAndTheFrameGoesOn) {
    SceneObject* object = world().CreateObject("Thrower");
    Probe* thrower = AddProbe(object, "t");
    // The exception leaves the update of this probe on both frames. The other probe must still get
    // its two updates, one per frame, so a throw may not end the walk over the components.
    thrower->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    Probe* other = AddProbe(world().CreateObject("Other"), "o");
    (void)other;
    engine.StepFrames(2);
    EXPECT_TRUE(log.Contains("Exception in Probe per-frame step on \"Thrower\": boom"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "o:update"), 2);
}

TEST_F(LifecycleTest, SceneReplacementTearsDownBeforeNewCreation) {
    engine.Scenes().RegisterScene("One",
                                  [this](Engine& e) { AddProbe(e.GetWorld().CreateObject("X"), "one"); });
    engine.Scenes().RegisterScene("Two",
                                  [this](Engine& e) { AddProbe(e.GetWorld().CreateObject("Y"), "two"); });
    engine.Scenes().LoadScene("One");
    engine.StepFrames(1);
    journal.clear();

    // Asks for a scene change from inside a frame. OnUpdate uses the journal without a null check,
    // so the pointer has to be set before the first frame is stepped.
    struct Loader : Component {
        EPOCH_COMPONENT(Loader)
        std::vector<std::string>* journal = nullptr;
        void OnUpdate() override {
            GetEngine().Scenes().LoadScene("Two");
            journal->push_back("after-load-call");
        }
    };
    world().CreateObject("Loader")->AddComponent<Loader>()->journal = &journal;
    engine.StepFrames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Two");
    // The load call returns before anything is torn down, so the marker precedes "one:disable".
    // The old scene is gone before the new one is created, and "two:first" is absent because no
    // further frame has been stepped.
    Journal expected{"one:update",  "after-load-call", "one:disable",
                     "one:destroy", "two:create",      "two:enable"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(world().FindByName("X"), nullptr);
    EXPECT_NE(world().FindByName("Y"), nullptr);
}

TEST_F(LifecycleTest, KeptObjectsSurviveLoadsAndOnlyRootsCanBeKept) {
    engine.Scenes().RegisterScene("Next", [](Engine&) {});
    SceneObject* keeper = world().CreateObject("Keeper");
    SceneObject* child = world().CreateObject("KeeperChild", keeper);
    AddProbe(child, "k");
    // Refused with a logged error because this object has a parent. Keeping its root next is what
    // carries it through the load, with no destroy step recorded.
    world().KeepAcrossLoads(child);
    EXPECT_TRUE(log.ContainsError("Only a root object can be kept"));
    world().KeepAcrossLoads(keeper);
    engine.GetTime().SetTimeScale(0.5f);
    engine.Scenes().LoadScene("Next");
    engine.StepFrames(1);
    EXPECT_NE(world().FindByName("KeeperChild"), nullptr);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "k:destroy"), 0);
    // The time scale belongs to the engine's clock and is not reset by a scene load.
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.5f);
}

// A component without a per-frame step of its own stays out of the frame's list; every
// other step still reaches it, in execution order with the others.
class Quiet : public Component {
public:
    EPOCH_COMPONENT(Quiet)
    Journal* journal = nullptr;
    int order = 0;
    int ExecutionOrder() const override { return order; }

protected:
    // Steps that arrive before the journal is assigned are dropped. AddComponent runs create and
    // enable at once on an active object, so the test below expects neither "q:create" nor
    // "q:enable" at the start of its list.
    void Record(const char* step) {
        if (journal) journal->push_back(std::string("q:") + step);
    }
    void OnCreate() override { Record("create"); }
    void OnEnable() override { Record("enable"); }
    void OnDisable() override { Record("disable"); }
    void OnStart() override { Record("first"); }
    void OnDestroy() override { Record("destroy"); }
    void OnAppPause(bool paused) override { Record(paused ? "pause" : "resume"); }
};

// Overrides the per-frame step in a base whose override is private.
class HiddenStepBase : public Component {
private:
    void OnUpdate() override {}
};
// Declares no step itself and may not call the inherited one, which is private in the base.
// HasFrameStep must still report true for it, or its per-frame step would be left out.
class HiddenStep : public HiddenStepBase {
public:
    EPOCH_COMPONENT(HiddenStep)
};

TEST_F(LifecycleTest, ComponentsWithoutAPerFrameStepGetEveryOtherStepInOrder) {
    SceneObject* object = world().CreateObject("Q");
    auto* quiet = object->AddComponent<Quiet>();
    quiet->journal = &journal;
    // Puts this component behind the probe, whose order is 0, although it was created first; hence
    // "p:first" before "q:first" and "p:pause" before "q:pause".
    quiet->order = 1;
    AddProbe(world().CreateObject("P"), "p");
    EXPECT_FALSE(quiet->HasFrameStep());
    EXPECT_TRUE(object->AddComponent<HiddenStep>()->HasFrameStep());
    EXPECT_TRUE(world().FindByName("P")->GetComponent<Probe>()->HasFrameStep());
    engine.StepFrames(2);
    engine.RaiseAppPause(true);
    quiet->SetEnabled(false);
    quiet->SetEnabled(true);
    world().Destroy(object);
    engine.StepFrames(1);
    EXPECT_EQ(journal,
              (Journal{"p:create", "p:enable", "p:first", "q:first", "p:update", "p:update", "p:pause",
                       "q:pause", "q:disable", "q:enable", "p:update", "q:disable", "q:destroy"}));
}

TEST_F(LifecycleTest, AppPauseReachesEnabledComponents) {
    AddProbe(world().CreateObject("A"), "a");
    Probe* off = AddProbe(world().CreateObject("B"), "b");
    off->SetEnabled(false);
    // Drops the create and enable entries of both probes and the disable of "b", leaving just the
    // replies to the two pause calls.
    journal.clear();
    engine.RaiseAppPause(true);
    engine.RaiseAppPause(false);
    EXPECT_EQ(journal, (Journal{"a:pause", "a:resume"}));
}

TEST_F(LifecycleTest, TwoEnginesLiveSideBySide) {
    Engine other;
    other.Scenes().RegisterScene("S", [](Engine&) {});
    other.Scenes().LoadScene("S");
    // A scale of 0 here must leave the fixture's engine at 1, which would fail if the clock were
    // shared between engines.
    other.GetTime().SetTimeScale(0);
    other.GetWorld().CreateObject("OnlyThere");
    EXPECT_EQ(world().FindByName("OnlyThere"), nullptr);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1.0f);
}

}  // namespace
}  // namespace epoch

namespace epoch {
namespace {

TEST(ShutdownTest, ObjectsDestroyedThisFrameAreFreedOnceAtShutdownAndSceneChange) {
    // Lives outside the inner block because the engine's shutdown still writes to it, and the
    // counts are read after that.
    std::vector<std::string> journal;
    {
        Engine engine;
        engine.Scenes().RegisterScene("A", [](Engine&) {});
        engine.Scenes().RegisterScene("B", [](Engine&) {});
        engine.Scenes().LoadScene("A");
        SceneObject* doomed = engine.GetWorld().CreateObject("Doomed");
        doomed->AddComponent<test::Probe>(&journal, "d");
        // Leaves a destruction pending when the scene changes. Both the pending destruction and
        // the teardown of scene A concern this object, yet its destroy step must run exactly once.
        engine.GetWorld().Destroy(doomed);
        engine.Scenes().LoadScene("B");  // outside a frame: at once
        SceneObject* again = engine.GetWorld().CreateObject("Again");
        again->AddComponent<test::Probe>(&journal, "g");
        engine.GetWorld().Destroy(again);
    }  // the engine shuts down with a destruction still pending
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "d:destroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "g:destroy"), 1);
}

TEST_F(LifecycleTest, AParkedStepIsPassedOverAndTheWalkTellsWhetherItWentPastAComponentsPlace) {
    Probe* before = AddProbe(world().CreateObject("B"), "before");
    Probe* parked = AddProbe(world().CreateObject("P"), "parked");
    Probe* after = AddProbe(world().CreateObject("A"), "after");
    before->order = -1;
    after->order = 1;
    engine.StepFrames(1);
    // One walk is complete at this point. From here on the parked probe keeps its place between
    // orders -1 and 1 but gets no update.
    world().ParkFrameStep(*parked);
    std::vector<std::uint64_t> seen;
    // Asks from inside a walk, before the parked place is reached. During the second walk only the
    // first has gone past it, giving 1; the later probe asks in the same walk and gets 2.
    before->onUpdate = [&](Probe&) { seen.push_back(world().WalksPassed(*parked)); };
    after->onUpdate = [&](Probe&) { seen.push_back(world().WalksPassed(*parked)); };
    journal.clear();
    engine.StepFrames(2);
    EXPECT_EQ(journal, (Journal{"before:update", "after:update", "before:update", "after:update"}));
    // The second and third walks: ahead of its place, then past it.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 2, 3}));
    // Between frames no walk is halfway, so the count for the parked place equals the total of
    // three.
    EXPECT_EQ(world().WalksPassed(*parked), world().UpdateWalks());
    EXPECT_EQ(world().UpdateWalks(), 3u);
    world().UnparkFrameStep(*parked);
    journal.clear();
    // The hooks would otherwise go on appending to the list in the last frame.
    before->onUpdate = after->onUpdate = nullptr;
    engine.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"before:update", "parked:update", "after:update"}));
}

}  // namespace
}  // namespace epoch
