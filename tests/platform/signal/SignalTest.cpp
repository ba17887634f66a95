/*
 * Pins down the order in which a signal calls its listeners, and what happens with duplicates,
 * changes during a raise, nested raises and destroyed listeners. Listeners are components on
 * objects in an engine's world. Their handlers append name and value to a journal shared through
 * the fixture, so comparing the journal checks the exact order of calls. The last test checks at
 * compile time who may raise a signal.
 */
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/signal/Signal.h"

namespace epoch {
namespace {

struct Listener : Component {
    EPOCH_COMPONENT(Listener)
    std::vector<std::string>* journal = nullptr;
    std::string name;
    Signal<int>* signal = nullptr;
    void Heard(int value) { journal->push_back(name + std::to_string(value)); }
    void Other(int value) { journal->push_back(name + "other" + std::to_string(value)); }
    void LeaveDuringRaise(int value) {
        journal->push_back(name + "leaving" + std::to_string(value));
        signal->Unsubscribe(this, &Listener::LeaveDuringRaise);
    }
    void JoinDuringRaise(int value) {
        journal->push_back(name + "joining" + std::to_string(value));
        signal->Subscribe(this, &Listener::Heard);
    }
    // Counts down through nested raises of the same signal and stops at zero, which ends the
    // recursion.
    void RaiseAgain(int value) {
        if (value > 0) signal->Raise(value - 1);
    }
};

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
    }
    Listener* Make(const std::string& name) {
        auto* l = engine.GetWorld().CreateObject(name)->AddComponent<Listener>();
        l->journal = &journal;
        l->name = name;
        l->signal = &signal;
        return l;
    }
    std::vector<std::string> journal;
    Signal<int> signal;
    // Declared after the journal and the signal, so it is destroyed while the listeners' pointers
    // to them are still valid.
    Engine engine;
};

TEST_F(SignalTest, OrderDuplicatesAndMostRecentEqualRemoval) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    signal.Raise(0);  // no listeners: nothing happens
    signal.Subscribe(a, &Listener::Heard);
    signal.Subscribe(b, &Listener::Heard);
    signal.Subscribe(a, &Listener::Other);
    signal.Subscribe(a, &Listener::Heard);
    signal.Raise(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "b1", "aother1", "a1"}));
    journal.clear();
    signal.Unsubscribe(a, &Listener::Heard);  // the later of the two goes
    signal.Unsubscribe(b, &Listener::Other);  // not there: nothing
    signal.Raise(2);
    // Had the earlier subscription been removed, the order would be b2, aother2, a2.
    EXPECT_EQ(journal, (std::vector<std::string>{"a2", "b2", "aother2"}));
}

TEST_F(SignalTest, ChangesDuringARaiseAffectOnlyLaterRaises) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    signal.Subscribe(a, &Listener::LeaveDuringRaise);
    signal.Subscribe(b, &Listener::JoinDuringRaise);
    signal.Raise(1);
    // Heard was subscribed during this raise but is not called until the next one, where it adds
    // b2.
    EXPECT_EQ(journal, (std::vector<std::string>{"aleaving1", "bjoining1"}));
    journal.clear();
    signal.Raise(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"bjoining2", "b2"}));
}

TEST_F(SignalTest, NestedRaisesAndDestroyedListenersAreSkipped) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    signal.Subscribe(a, &Listener::RaiseAgain);
    signal.Subscribe(b, &Listener::Heard);
    signal.Raise(2);
    // The listener a comes first and raises again before b is reached, so the innermost raise,
    // with 0, gets to b first.
    EXPECT_EQ(journal, (std::vector<std::string>{"b0", "b1", "b2"}));
    journal.clear();
    engine.GetWorld().Destroy(&b->Object());
    engine.StepFrames(1);
    // With 0 the remaining listener writes nothing, so an entry here could come from b alone.
    signal.Raise(0);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(signal.ListenerCount(), 1u);
}

// Access counts in a requires expression, so a Raise that outsiders may not call makes this false
// instead of stopping the build.
template <class S>
concept Raisable = requires(S& s) {
    s.Raise();
};

struct Owner {
    OwnedSignal<Owner> changed;
    void Fire() { changed.Raise(); }
};

TEST_F(SignalTest, OwnedSignalIsRaisedByItsOwner) {
    struct Counter : Component {
        EPOCH_COMPONENT(Counter)
        int count = 0;
        void Hit() { ++count; }
    };
    auto* c = engine.GetWorld().CreateObject("c")->AddComponent<Counter>();
    Owner owner;
    owner.changed.Subscribe(c, &Counter::Hit);
    owner.Fire();
    EXPECT_EQ(c->count, 1);
    static_assert(!Raisable<OwnedSignal<Owner>>, "only the owner raises");
    static_assert(Raisable<Signal<>>, "public channels are raised by anyone");
}

}  // namespace
}  // namespace epoch
