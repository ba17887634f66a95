/*
 * Checks how the player's trigger router sorts contacts: which branch an object takes, what that
 * does to the game and what feedback it shows. A routing test builds an object, lets a frame pass
 * and hands it to Route directly, often twice, since one step can bring more than one contact. The
 * contact trace writes the chosen branch to the log, where Branches reads it back, and counters on
 * the event channels tell how often something was raised. What must happen once rests on state the
 * first contact leaves behind, such as a removed tag, a deactivated object or an ended run.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "core/InGameEventController.h"
#include "feedback/HitFeedback.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/path/PathFollower.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "player/CollisionController.h"
#include "player/ContactTrace.h"
#include "player/PlayerController.h"
#include "progress/TeleportGateController.h"
#include "tests/track/GateBuilders.h"
#include "tests/track/TargetFixture.h"
#include "track/EndGameObstacleController.h"
#include "track/GameObstacleController.h"
#include "track/GateController.h"
#include "track/MoneyCollectableController.h"
#include "track/StickmanBulletController.h"
#include "track/StickmanController.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PanelManager.h"

namespace epoch::test {
namespace {

// Counts the raises of a channel it listens to.
class RaiseCounter : public Component {
public:
    EPOCH_COMPONENT(RaiseCounter)
    int count = 0;
    void Count() { ++count; }
};

// The player's trigger router, fed contacts directly (as the physics step would), with
// the contact trace on so that every routed contact names its branch.
class ContactRoutingTest : public TargetFixture {
public:
    // What the table's rows use.
    using TargetFixture::Body;
    using TargetFixture::Game;
    using TargetFixture::Seconds;
    using TargetFixture::Session;

protected:
    // The base comes first, because it prepares the engine the trace is added to. Without the
    // trace service no branch would be named in the log and Branches would come back empty.
    void SetUp() override {
        TargetFixture::SetUp();
        engine.Services().Add(std::make_unique<ContactTrace>());
    }

    CollisionController& Router() {
        // Made at first use and then kept, so one test works with one router. The trigger is a
        // child object, not the player's root.
        if (!router) {
            SceneObject* player = engine.GetWorld().CreateObject("Router Parent");
            router =
                engine.GetWorld().CreateObject("Player Trigger", player)->AddComponent<CollisionController>();
        }
        return *router;
    }

    std::vector<std::string> Branches() {
        std::vector<std::string> found;
        // rfind with position 0 tests whether a line begins with the trace's prefix; other log
        // lines are passed over. The branch is the text after the last ": ", so a branch name must
        // not contain that pair itself.
        const std::string prefix = ContactTrace::Prefix;
        for (const auto& e : log.Entries())
            if (e.line.rfind(prefix, 0) == 0) found.push_back(e.line.substr(e.line.rfind(": ") + 2));
        return found;
    }

    CollisionController* router = nullptr;
};

struct RouteCase {
    const char* what;
    // A function rather than a finished object, so that the object appears just before its own
    // contacts and not while earlier rows run.
    std::function<SceneObject*(ContactRoutingTest&, World&)> build;
    std::vector<std::string> branches;  // for two contacts with the object, in order
    std::function<void(ContactRoutingTest&, SceneObject&)> check;
};

// One row per branch of the router; each object is met twice in one step, and what
// must happen once happens once.
TEST_F(ContactRoutingTest, EachBranchRunsOnceForTwoContactsInOneStep) {
    StartPlaying();
    // Made outside the table because the level end row captures this pointer to read the count.
    auto* levelEndStarts = engine.GetWorld().CreateObject("Counter")->AddComponent<RaiseCounter>();
    InGameEventController::Events(engine).OnLevelEndStart.Subscribe(levelEndStarts, &RaiseCounter::Count);

    const std::vector<RouteCase> cases = {
        {"money",
         [](ContactRoutingTest&, World& w) {
             SceneObject* coin = w.CreateObject("Coin");
             coin->SetTag("Collectable");
             coin->AddComponent<MoneyCollectableController>()->moneyAmount = 5;
             return coin;
         },
         {"money", "money"},
         [](ContactRoutingTest& t, SceneObject& o) {
             EXPECT_TRUE(o.GetComponent<MoneyCollectableController>()->IsCollected());
             // The coin counts as collected at once, but its amount reaches the session a little
             // later. 5 and not 10 shows that the second contact, though routed as money too, paid
             // nothing.
             t.Seconds(0.8f);
             EXPECT_FLOAT_EQ(t.Session(), 5) << "paid once";
         }},
        {"obstacle",
         [](ContactRoutingTest& t, World&) {
             SceneObject* body = t.Body("Block");
             auto* obstacle = body->AddComponent<GameObstacleController>();
             obstacle->maxHealth = obstacle->currentHealth = 5;
             return body;
         },
         {"obstacle", "obstacle"},
         [](ContactRoutingTest&, SceneObject& o) {
             EXPECT_FLOAT_EQ(o.GetComponent<GameObstacleController>()->currentHealth, 3) << "1 per contact";
         }},
        {"level end start",
         [](ContactRoutingTest&, World& w) { return w.CreateObject("LevelEndStart"); },
         {"level end start", "level end start"},
         [&](ContactRoutingTest&, SceneObject& o) {
             // Here both contacts count: the router does not use the marker up, so the channel is
             // raised twice.
             EXPECT_EQ(levelEndStarts->count, 2);
             EXPECT_EQ(o.Name(), "LevelEndStart") << "the marker keeps its name";
         }},
        {"portal",
         [](ContactRoutingTest&, World& w) {
             SceneObject* gate = w.CreateObject("Portal");
             // The tag alone leads this bare object to the portal branch, which then takes the tag
             // away; its name stays, but the second contact matches nothing.
             gate->SetTag("Teleport");
             return gate;
         },
         {"portal without a portal gate controller", "none"},  // the second contact finds no tag
         [](ContactRoutingTest&, SceneObject& o) { EXPECT_EQ(o.Tag(), "Untagged") << "passed once"; }},
        {"filling area",
         [](ContactRoutingTest&, World& w) { return w.CreateObject("TeleportArea"); },
         {"filling area", "none"},
         [](ContactRoutingTest&, SceneObject& o) { EXPECT_EQ(o.Name(), "Unnamed"); }},
        {"gate",
         [](ContactRoutingTest&, World& w) {
             SceneObject* source = BuildGateTemplate(w, "Gate", GateBuffType::FireRate, 10);
             return w.Instantiate(*source);
         },
         {"gate", "gate already taken"},
         [](ContactRoutingTest& t, SceneObject& o) {
             // A taken gate keeps its component, so the second contact still recognises a gate,
             // but one that is deactivated and adds nothing more.
             EXPECT_TRUE(o.GetComponent<GateController>()->IsDeactivated());
             EXPECT_FLOAT_EQ(t.Game().additionalFireRate, 0.1f) << "a fire-rate gate of 10 adds 0.1, once";
         }},
        {"stickman bullet",
         [](ContactRoutingTest&, World& w) {
             SceneObject* bullet = w.CreateObject("Bullet");
             bullet->AddComponent<StickmanBulletController>();
             return bullet;
         },
         {"stickman bullet"},  // deactivated by the first contact
         [](ContactRoutingTest&, SceneObject& o) { EXPECT_FALSE(o.ActiveSelf()); }},
        {"pusher",
         [](ContactRoutingTest& t, World&) {
             SceneObject* body = t.Body("Pusher");
             body->AddComponent<StickmanController>()->stickmanType =
                 StickmanController::StickmanType::PusherStickman;
             return body;
         },
         {"stickman left to itself", "stickman left to itself"},
         [](ContactRoutingTest&, SceneObject&) {}},
    };
    for (const RouteCase& c : cases) {
        log.Clear();
        SceneObject* other = c.build(*this, engine.GetWorld());
        // One frame lets the new components start before they are met.
        Frames(1);
        // A contact may destroy the object. The handle then gives null, where the plain pointer
        // would dangle, and the row's check is skipped.
        const ObjectHandle handle(other);
        // An object that is gone or inactive gets no second contact, which is why the bullet's row
        // lists one branch.
        for (int contact = 0; contact < 2; ++contact)
            if (SceneObject* o = handle.Get(); o && o->ActiveSelf()) Router().Route(*o);
        EXPECT_EQ(Branches(), c.branches) << c.what;
        if (SceneObject* o = handle.Get()) c.check(*this, *o);
    }
}

struct ContactFeedbackCase {
    const char* what;
    std::function<SceneObject*(ContactRoutingTest&, World&)> build;
    // What the contact shows: a burst (a sparkle where the pickup was, a knocked-out
    // stickman's break), the screen edge in the gate's colour (green: the sign's green
    // leads, red: its red), the view shaking.
    bool bursts;
    enum class Edge { None, Green, Red } edge;
    bool shakes;
};

// The runner's contacts that show feedback, each on a fresh scene state: the money's
// sparkle, the taken gate's edge flash in its sign's colour, the knockback's shake
// of the live view (put back when it ends).
TEST_F(ContactRoutingTest, PickupsGatesAndKnockbacksShowTheirFeedback) {
    StartPlaying();
    SceneObject* runner = engine.GetWorld().CreateObject("Player");
    runner->SetTag("Player");
    runner->AddComponent<PlayerController>();
    auto* view = engine.GetWorld().CreateObject("View")->AddComponent<VirtualCamera>();
    // A shake shows as a departure from this offset, so its resting value is fixed here and
    // compared with below.
    view->followOffset = {0, 4, -6};
    using Edge = ContactFeedbackCase::Edge;
    const std::vector<ContactFeedbackCase> cases = {
        {"money",
         [](ContactRoutingTest&, World& w) {
             SceneObject* coin = w.CreateObject("Coin");
             coin->SetTag("Collectable");
             coin->AddComponent<MoneyCollectableController>()->moneyAmount = 5;
             // Away from the origin, so that a burst left at a default position would fail the
             // comparison.
             coin->GetTransform().SetPosition({1, 1, 9});
             return coin;
         },
         true, Edge::None, false},
        {"a positive gate",
         [](ContactRoutingTest&, World& w) {
             return w.Instantiate(*BuildGateTemplate(w, "Gate", GateBuffType::FireRate, 10));
         },
         false, Edge::Green, false},
        {"a negative gate",
         [](ContactRoutingTest&, World& w) {
             return w.Instantiate(*BuildGateTemplate(w, "Gate", GateBuffType::Power, -4));
         },
         false, Edge::Red, false},
        {"a stickman's bullet",
         [](ContactRoutingTest&, World& w) {
             SceneObject* bullet = w.CreateObject("Bullet");
             bullet->AddComponent<StickmanBulletController>();
             return bullet;
         },
         false, Edge::None, true},
        {"a block in the way",
         [](ContactRoutingTest& t, World&) {
             SceneObject* body = t.Body("Block");
             body->AddComponent<GameObstacleController>()->maxHealth = 5;
             return body;
         },
         false, Edge::None, true},
        {"a stickman standing in the way, knocked out by the runner",
         [](ContactRoutingTest& t, World&) {
             SceneObject* body = t.Body("Stickman");
             body->AddComponent<StickmanController>();
             return body;
         },
         true, Edge::None, true},
        {"a pusher left to itself shows nothing",
         [](ContactRoutingTest& t, World&) {
             SceneObject* body = t.Body("Pusher");
             body->AddComponent<StickmanController>()->stickmanType =
                 StickmanController::StickmanType::PusherStickman;
             return body;
         },
         false, Edge::None, false},
    };
    for (const ContactFeedbackCase& c : cases) {
        SceneObject* other = c.build(*this, engine.GetWorld());
        Frames(1);
        Seconds(1);  // the last row's feedback is over
        HitFeedback& feedback = HitFeedback::Of(engine);
        // A leftover shake or flash would be taken for this row's own, so the test stops here
        // rather than judge a mixed state.
        ASSERT_LE(feedback.ShakeLeft(), 0) << c.what;
        ASSERT_LE(feedback.EdgeFlashLeft(), 0) << c.what;
        ASSERT_EQ(view->followOffset, Vec3(0, 4, -6)) << c.what << ": the view is back where it was";
        // LastBurst goes on returning the old burst when none is added. A new burst therefore
        // shows as a changed pointer, and a row without one must leave the pointer as it was.
        const ParticleEffect* before = feedback.LastBurst();
        // Read before Route, since the contact may move the object.
        const Vec3 at = other->GetTransform().Position();
        Router().Route(*other);
        const ParticleEffect* burst = feedback.LastBurst();
        if (c.bursts) {
            ASSERT_NE(burst, nullptr) << c.what;
            EXPECT_NE(burst, before) << c.what;
            EXPECT_TRUE(burst->IsPlaying()) << c.what;
            if (other->GetComponent<MoneyCollectableController>()) {
                EXPECT_EQ(burst->GetTransform().Position(), at) << c.what << ": where the pickup was";
            }
        } else {
            EXPECT_EQ(burst, before) << c.what;
        }
        EXPECT_EQ(feedback.EdgeFlashLeft() > 0, c.edge != Edge::None) << c.what;
        if (c.edge != Edge::None) {
            const Color k = feedback.EdgeFlashColor();
            if (c.edge == Edge::Green) {
                EXPECT_GT(k.g, k.r) << c.what;
            } else {
                EXPECT_GT(k.r, k.g) << c.what;
            }
        }
        EXPECT_EQ(feedback.ShakeLeft() > 0, c.shakes) << c.what;
        // The shake moves the view during frame updates, so some have to run before the offset can
        // differ from rest.
        Frames(2);
        EXPECT_EQ(view->followOffset != Vec3(0, 4, -6), c.shakes)
            << c.what << ": the view moves while it shakes";
    }
}

// Range counts a fifth of the amount, 10 giving 2; fire rate a hundredth, 10 giving 0.1; power
// counts in full, so -3 lowers it by 3. The two fire-rate calls add up to 0.2, but the first ran
// before the subscription, so the counter stands at 1.
TEST_F(ContactRoutingTest, UpgradePlayerAddsEachBuffByItsRule) {
    StartPlaying();
    auto* raised = engine.GetWorld().CreateObject("Listener")->AddComponent<RaiseCounter>();
    Router().UpgradePlayer(GateBuffType::FireRate, 10);  // nothing listens: no raise
    CollisionController::Events(engine).OnFireRateGatePassed.Subscribe(raised, &RaiseCounter::Count);
    Router().UpgradePlayer(GateBuffType::Range, 10);
    Router().UpgradePlayer(GateBuffType::Power, -3);
    Router().UpgradePlayer(GateBuffType::FireRate, 10);
    // A value outside the known buffs logs one error and changes none of the three sums.
    Router().UpgradePlayer(static_cast<GateBuffType>(7), 10);
    EXPECT_FLOAT_EQ(Game().additionalRange, 2);
    EXPECT_FLOAT_EQ(Game().additionalPower, -3);
    EXPECT_FLOAT_EQ(Game().additionalFireRate, 0.2f);
    EXPECT_EQ(raised->count, 1);
    EXPECT_EQ(log.CountErrors(), 1u) << "No buff type found";
}

// Level-end obstacles stand three abreast: the first one met ends the run and completes
// the level; a second met in the same step completes nothing again.
TEST_F(ContactRoutingTest, TwoLevelEndObstaclesInOneStepCompleteTheLevelOnce) {
    StartPlaying();
    auto* stops = engine.GetWorld().CreateObject("Counter")->AddComponent<RaiseCounter>();
    InGameEventController::Events(engine).OnGameStop.Subscribe(stops, &RaiseCounter::Count);
    SceneObject* left = Body("End Obstacle Left");
    left->AddComponent<EndGameObstacleController>();
    SceneObject* middle = Body("End Obstacle Middle");
    middle->AddComponent<EndGameObstacleController>();
    Frames(1);
    // Cleared after the set-up frame, so that Branches sees just the two contacts below.
    log.Clear();
    Router().Route(*left);
    // This obstacle has not been met before, so it is the ended run, not the object's own state,
    // that turns the contact away.
    Router().Route(*middle);
    EXPECT_EQ(Branches(),
              (std::vector<std::string>{"level end obstacle", "level end obstacle (run already over)"}));
    EXPECT_EQ(stops->count, 1) << "one game stop";
    EXPECT_TRUE(PanelManager::IsPanelActive<LevelCompletedPanel>(engine));
}

// The shipped portal gate met twice in one step: the first contact takes the tag away,
// so the portal is passed once, open or closed.
class PortalPassTest : public ContactRoutingTest {
protected:
    void SetUp() override {
        ContactRoutingTest::SetUp();
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        // The message is evaluated on failure alone, so front() is not called on an empty list. A
        // failed assertion in SetUp also keeps the test body from running.
        ASSERT_TRUE(report.Ok()) << report.Problems().front();
    }
};

TEST_F(PortalPassTest, APortalIsPassedOnceOpenOrClosed) {
    StartPlaying();
    auto* acquired = engine.GetWorld().CreateObject("Acquired")->AddComponent<RaiseCounter>();
    InGameEventController::Events(engine).OnPortalAcquired.Subscribe(acquired, &RaiseCounter::Count);
    auto* checkpoints = engine.GetWorld().CreateObject("Checkpoints")->AddComponent<RaiseCounter>();
    InGameEventController::Events(engine).OnCheckpointWeaponChange.Subscribe(checkpoints,
                                                                             &RaiseCounter::Count);
    for (const bool open : {true, false}) {
        SceneObject* source = ContentLibrary::Of(engine).Template("PortalGate");
        ASSERT_NE(source, nullptr);
        SceneObject* portal = engine.GetWorld().Instantiate(*source, {0, 0, 30}, Quat::Identity());
        Frames(1);
        auto* gate = portal->GetComponent<TeleportGateController>();
        // Set by hand instead of filling a bar. CheckPointReached is true in both rounds, so the
        // different counts come from IsActive: an open portal raises OnPortalAcquired, while a
        // closed one pays out the checkpoint weapon it holds.
        gate->IsActive = open;
        gate->CheckPointReached = true;
        // The two rounds share the counters and the log, so both are emptied before the contacts.
        acquired->count = checkpoints->count = 0;
        log.Clear();
        Router().Route(*portal);
        Router().Route(*portal);
        // Longer than the 0.4 s in which the open portal grows, so the scale is final when it is
        // read.
        Seconds(0.5f);
        EXPECT_EQ(Branches(), (std::vector<std::string>{open ? "open portal" : "closed portal", "none"}));
        EXPECT_EQ(portal->Tag(), "Untagged");
        EXPECT_EQ(acquired->count, open ? 1 : 0) << (open ? "open" : "closed");
        EXPECT_EQ(checkpoints->count, open ? 0 : 1) << (open ? "open" : "closed");
        if (open) {
            EXPECT_FLOAT_EQ(portal->GetTransform().LocalScale().x, 4) << "grown once, over 0.4 s";
        } else {
            EXPECT_FLOAT_EQ(portal->Child(1)->GetTransform().LocalScale().y, 0)
                << "the closed picture flattens";
        }
        // Takes this round's portal out of the scene's play, so that it does not react to what the
        // next round raises.
        portal->SetActive(false);
    }
}

}  // namespace
}  // namespace epoch::test
