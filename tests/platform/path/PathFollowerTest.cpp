/*
 * Drives PathFollower through a real Engine: a test sets a speed or percent, steps fixed frames,
 * then reads back the object's world transform and the percent. The base fixture loads an empty
 * scene and creates followers in its world; the derived one adds a follower with marks whose
 * callbacks write into the fixture's lists. Stepping frames moves the percent, places the object
 * and fires the marks passed, while SetPercent places the object directly and fires nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathTriggers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sixty steps make one second, so after StepFrames(60, kDt) a follower has covered as many units
// as its speed.
constexpr float kDt = 1.0f / 60.0f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// 100 units long, so a percent reads directly as z: 0.25 is z = 25, and a speed of 10 adds 0.1 per
// second.
std::shared_ptr<const Path> StraightPath() {
    return std::make_shared<const Path>(std::vector<Vec3>{{0, 0, 0}, {0, 0, 100}});
}

// An S-bend with unevenly spaced points, so percent by distance and percent by point differ.
std::shared_ptr<const Path> CurvedPath() {
    return std::make_shared<const Path>(
        std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}, {8, 0, 30}, {8, 2, 34}, {0, 0, 60}});
}

// Counts calls on its object; trigger callbacks reach it through a handle.
class Recorder : public Component {
public:
    EPOCH_COMPONENT(Recorder)
    int calls = 0;
};

class PathFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink goes in before the scene loads, so the tests that count errors see everything
        // logged from here on.
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
    }
    // Each call creates a new object, so followers in one test share no state beyond the path and
    // marks passed in. The logging test matches the object's name in the message, so renaming it
    // here breaks that test.
    PathFollower* MakeFollower(std::shared_ptr<const Path> path,
                               std::shared_ptr<const PathTriggers> marks = nullptr,
                               SceneObject* parent = nullptr) {
        SceneObject* object = engine.GetWorld().CreateObject("Player Parent", parent);
        return object->AddComponent<PathFollower>(std::move(path), std::move(marks));
    }
    static Vec3 WorldPosition(const PathFollower* follower) { return follower->GetTransform().Position(); }
    static Vec3 WorldForward(const PathFollower* follower) { return follower->GetTransform().Forward(); }

    // Declared before the engine, whose log is given its address: members are destroyed in reverse
    // order, so the sink outlives the engine.
    CapturingLogSink log;
    Engine engine;
};

TEST_F(PathFollowerTest, PlacesTheObjectInWorldSpaceAtThePercent) {
    struct Case {
        const char* name;
        double percent;
        bool underMovedParent;
        bool rotatedOrigin;  // origin at (10, 0, 0), turned 90 degrees about y: path +z is world +x
        Vec3 offset;
        Vec3 position;
        Vec3 forward;
    };
    // In the last case the origin turns path +z into world +x and the follower's own +x into world
    // -z. Thirty units from x = 10 give x = 40, and the offset of 1 to the side gives z = -1. The
    // parent case expects the same numbers as an unparented follower would get, since the
    // placement is in world space.
    const Case cases[] = {
        {"start", 0.0, false, false, {}, {0, 0, 0}, {0, 0, 1}},
        {"quarter", 0.25, false, false, {}, {0, 0, 25}, {0, 0, 1}},
        {"end", 1.0, false, false, {}, {0, 0, 100}, {0, 0, 1}},
        {"past the end clamps", 1.5, false, false, {}, {0, 0, 100}, {0, 0, 1}},
        {"under a moved, turned parent", 0.5, true, false, {}, {0, 0, 50}, {0, 0, 1}},
        {"offset", 0.5, false, false, {0, 2, 0}, {0, 2, 50}, {0, 0, 1}},
        {"origin", 0.3, false, true, {}, {40, 0, 0}, {1, 0, 0}},
        {"origin and offset", 0.3, false, true, {1, 0, 0}, {40, 0, -1}, {1, 0, 0}},
    };
    SceneObject* parent = engine.GetWorld().CreateObject("Parent");
    parent->GetTransform().SetPosition({5, 3, -7});
    parent->GetTransform().SetEulerAngles({0, 45, 10});
    SceneObject* origin = engine.GetWorld().CreateObject("Level");
    origin->GetTransform().SetPosition({10, 0, 0});
    origin->GetTransform().SetEulerAngles({0, 90, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFollower* follower = MakeFollower(StraightPath(), nullptr, c.underMovedParent ? parent : nullptr);
        if (c.rotatedOrigin) follower->origin = origin;
        follower->offset = c.offset;
        // Origin and offset have to be assigned before this call: it places the object at once,
        // and no frame runs before the checks.
        follower->SetPercent(c.percent);
        ExpectNear(WorldPosition(follower), c.position);
        ExpectNear(WorldForward(follower), c.forward, 1e-4f);
    }
}

TEST_F(PathFollowerTest, OnACurvedPathTheObjectStandsOnTheCurveFacingAlongIt) {
    const std::shared_ptr<const Path> path = CurvedPath();
    PathFollower* follower = MakeFollower(path);
    for (double percent : {0.1, 0.37, 0.5, 0.8}) {
        SCOPED_TRACE(percent);
        follower->SetPercent(percent);
        // The path itself supplies the expected values, so this checks that the follower applies
        // them unchanged, not the curve's arithmetic.
        ExpectNear(WorldPosition(follower), path->PositionAtPercent(percent));
        ExpectNear(WorldForward(follower), path->TangentAtPercent(percent), 1e-4f);
    }
}

TEST_F(PathFollowerTest, MovesByFollowSpeedTimesGameTimeAlongTheLength) {
    PathFollower* straight = MakeFollower(StraightPath());
    const std::shared_ptr<const Path> curve = CurvedPath();
    PathFollower* curved = MakeFollower(curve);
    straight->SetFollowSpeed(10);
    curved->SetFollowSpeed(5);
    engine.StepFrames(60, kDt);
    EXPECT_NEAR(straight->Percent(), 0.1, 1e-5);
    ExpectNear(WorldPosition(straight), {0, 0, 10});
    // The curve's length is no round number, so the check converts the percent back to distance: 5
    // units per second for one second. A follower advancing by control points instead of length
    // would fail here.
    EXPECT_NEAR(curve->DistanceAtPercent(curved->Percent()), 5.0, 1e-4);
    ExpectNear(WorldPosition(curved), curve->PositionAtPercent(curved->Percent()));

    // Game time, not real time: at half speed a second covers half the distance.
    engine.GetTime().SetTimeScale(0.5f);
    // Sixty frames at half scale are half a second of game time, so 5 more units: 0.1 becomes
    // 0.15.
    engine.StepFrames(60, kDt);
    EXPECT_NEAR(straight->Percent(), 0.15, 1e-5);
}

// A straight 100-unit path with authored marks 1 at 25 % and 2 at 75 %, and a mark of the
// follower's own at 50 %; every callback records which mark it was and where the object stood.
class PathFollowerMarksTest : public PathFollowerTest {
protected:
    void SetUp() override {
        // Has to run first, because MakeFollower needs the world of the loaded scene.
        PathFollowerTest::SetUp();
        auto marks = std::make_shared<PathTriggers>();
        marks->Add(0.25, 1);
        marks->Add(0.75, 2);
        // The local pointer ends with SetUp, which leaves the follower as the sole owner of the
        // marks; the test that replaces them in a callback depends on that.
        follower = MakeFollower(StraightPath(), marks);
        follower->SetTriggerHandler(1, [this](PathFollower& f, const PathTrigger&) { Record(f, "one"); });
        // Mark 2 has no handler under its id, so it lands here and is recorded as "default 2".
        follower->SetDefaultTriggerHandler([this](PathFollower& f, const PathTrigger& mark) {
            Record(f, "default " + std::to_string(mark.id));
        });
        follower->AddTrigger(0.5, [this](PathFollower& f, const PathTrigger&) { Record(f, "own"); });
        follower->SetEndCallback([this](PathFollower&) { ++ends; });
    }
    // Reads the position during the callback, which shows whether the object was moved before its
    // marks fired. Both lists grow together, so equal indices belong to the same mark.
    void Record(PathFollower& f, const std::string& what) {
        fired.push_back(what);
        firedAtZ.push_back(f.GetTransform().Position().z);
    }

    PathFollower* follower = nullptr;
    std::vector<std::string> fired;
    std::vector<float> firedAtZ;
    int ends = 0;
};

TEST_F(PathFollowerMarksTest, MovingFiresEachPassedMarkOnceInOrderWithTheObjectAlreadyThere) {
    follower->SetFollowSpeed(50);
    engine.StepFrames(30, kDt);  // to 25 %: arriving on a mark passes it
    EXPECT_THAT(fired, ElementsAre("one"));
    // These frames are worth 125 units with only 75 left, so the follower spends about a second at
    // the end, and the end callback must still have run just once.
    engine.StepFrames(150, kDt);  // on to the end and beyond
    EXPECT_THAT(fired, ElementsAre("one", "own", "default 2"));
    ASSERT_EQ(firedAtZ.size(), 3u);
    // Only a lower bound holds: a frame covers 50/60, about 0.83 units, so the object may already
    // be a little past the mark.
    EXPECT_GE(firedAtZ[0], 25.0f - 1e-3f);
    EXPECT_GE(firedAtZ[1], 50.0f - 1e-3f);
    EXPECT_GE(firedAtZ[2], 75.0f - 1e-3f);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(follower->HasEnded());
    EXPECT_EQ(follower->Percent(), 1.0);
    ExpectNear(WorldPosition(follower), {0, 0, 100});
}

TEST_F(PathFollowerMarksTest, SetPercentPlacesAtOnceAtSpeedZeroAndFiresNothing) {
    follower->SetPercent(0.6);  // over marks 1 and own
    ExpectNear(WorldPosition(follower), {0, 0, 60});
    engine.StepFrames(10, kDt);
    ExpectNear(WorldPosition(follower), {0, 0, 60});
    follower->SetPercent(0.2);  // a knockback back over them
    ExpectNear(WorldPosition(follower), {0, 0, 20});
    // Placing at the end sets the ended state without running the end callback.
    follower->SetPercent(1.0);
    EXPECT_TRUE(follower->HasEnded());
    EXPECT_THAT(fired, IsEmpty());
    EXPECT_EQ(ends, 0);
}

TEST_F(PathFollowerMarksTest, StopsAtTheEndAndRunsAgainWhenMovedBack) {
    follower->SetFollowSpeed(100);
    engine.StepFrames(120, kDt);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(fired.size(), 3u);

    // Leaving the end clears the ended state. From 70 % only the mark at 75 % lies ahead, so it
    // alone fires again, and the end is reported a second time.
    follower->SetPercent(0.7);
    EXPECT_FALSE(follower->HasEnded());
    engine.StepFrames(60, kDt);
    EXPECT_THAT(fired, ElementsAre("one", "own", "default 2", "default 2"));
    EXPECT_EQ(ends, 2);
}

TEST_F(PathFollowerMarksTest, ADisabledFollowerDoesNotMoveButCanBePlaced) {
    follower->SetFollowSpeed(10);
    follower->SetEnabled(false);
    engine.StepFrames(60, kDt);
    EXPECT_EQ(follower->Percent(), 0.0);
    follower->SetPercent(0.3);
    ExpectNear(WorldPosition(follower), {0, 0, 30});

    follower->SetFollowSpeed(25);
    follower->SetEnabled(true);
    engine.StepFrames(60, kDt);
    // One enabled second at speed 25 adds 0.25 to the placed 0.3. The second spent disabled is not
    // made up for.
    EXPECT_NEAR(follower->Percent(), 0.55, 1e-5);
    EXPECT_THAT(fired, ElementsAre("own"));  // 25 % lay behind the placed percent
}

TEST_F(PathFollowerMarksTest, ACallbackMayReplaceThePathAndTheMarksWhileTheyAreWalked) {
    // The follower holds the only references to the marks; the callback drops them and the path.
    const std::shared_ptr<const Path> other =
        std::make_shared<const Path>(std::vector<Vec3>{{0, 5, 0}, {0, 5, 200}});
    // Takes the place of the fixture's handler for mark 1, so "one" is still recorded once.
    follower->SetTriggerHandler(1, [&](PathFollower& f, const PathTrigger&) {
        Record(f, "one");
        // Releases the last reference to the marks while the follower is still walking them, so
        // the walk must not depend on its member staying alive.
        f.SetTriggers(nullptr);
        f.SetPath(other);
    });
    follower->SetFollowSpeed(100);
    engine.StepFrames(60, kDt);  // marks 1 and own, then on along the other path
    // Mark 2 went with the dropped marks, so no "default 2" appears. The follower's own mark is
    // kept apart from them and still fires.
    EXPECT_THAT(fired, ElementsAre("one", "own"));
    EXPECT_EQ(follower->GetPath(), other);
    ExpectNear(WorldPosition(follower), other->PositionAtPercent(follower->Percent()));
}

TEST_F(PathFollowerTest, AMarkWithoutCallbackIsLoggedOncePerId) {
    auto marks = std::make_shared<PathTriggers>();
    marks->Add(0.1, 7);
    PathFollower* follower = MakeFollower(StraightPath(), marks);
    follower->SetFollowSpeed(100);
    engine.StepFrames(30, kDt);
    // Back before the mark at 10 %, so the next 50 units pass it a second time; the error count
    // must stay at one.
    follower->SetPercent(0);
    engine.StepFrames(30, kDt);
    EXPECT_EQ(log.CountErrors(), 1u);
    EXPECT_TRUE(log.Contains("PathFollower on \"Player Parent\": no callback for path mark 7; ignored"));
}

TEST_F(PathFollowerTest, AnInvalidPathIsLoggedOnceAndTheObjectStandsAtItsPoint) {
    const auto point = std::make_shared<const Path>(std::vector<Vec3>{{5, 0, 5}});
    PathFollower* follower = MakeFollower(nullptr);
    follower->GetTransform().SetPosition({1, 1, 1});
    engine.StepFrames(1, kDt);
    ExpectNear(WorldPosition(follower), {1, 1, 1});  // no path: left where it is
    EXPECT_EQ(log.CountErrors(), 0u);

    follower->SetFollowSpeed(10);
    follower->SetPath(point);
    // Setting the same invalid path again must not log a second error.
    follower->SetPath(point);
    engine.StepFrames(30, kDt);
    ExpectNear(WorldPosition(follower), {5, 0, 5});
    // The length is zero, so turning speed into percent by plain division would give infinity or
    // NaN; the percent has to stay exactly 0.
    EXPECT_EQ(follower->Percent(), 0.0);
    EXPECT_EQ(log.CountErrors(), 1u);
    EXPECT_TRUE(log.ContainsError("fewer than two distinct points"));
}

TEST_F(PathFollowerTest, CopiesOfATemplateShareThePathAndMoveOnTheirOwn) {
    SceneObject* templateRoot = engine.GetWorld().CreateTemplate("Runner");
    Recorder* recorder = templateRoot->AddComponent<Recorder>();
    PathFollower* original = templateRoot->AddComponent<PathFollower>(StraightPath());
    std::vector<const PathFollower*> passed;
    // The captured handle is redirected to each copy's own recorder.
    original->AddTrigger(
        0.15, [&passed, target = ComponentHandle<Recorder>(recorder)](PathFollower& f, const PathTrigger&) {
            // The list is captured by reference, so callbacks of all copies report into this one,
            // unlike the handle, which differs per copy.
            passed.push_back(&f);
            if (target) ++target->calls;
        });

    SceneObject* slowObject = engine.GetWorld().Instantiate(*templateRoot);
    SceneObject* fastObject = engine.GetWorld().Instantiate(*templateRoot);
    PathFollower* slow = slowObject->GetComponent<PathFollower>();
    PathFollower* fast = fastObject->GetComponent<PathFollower>();
    slow->SetFollowSpeed(10);
    fast->SetFollowSpeed(20);
    // After one second the slow copy is at 10 %, short of the mark at 15 %, and the fast one at 20
    // %, past it.
    engine.StepFrames(60, kDt);

    EXPECT_EQ(slow->GetPath(), original->GetPath());
    EXPECT_NEAR(slow->Percent(), 0.1, 1e-5);
    EXPECT_NEAR(fast->Percent(), 0.2, 1e-5);
    EXPECT_EQ(original->Percent(), 0.0);
    EXPECT_THAT(passed, ElementsAre(fast));
    EXPECT_EQ(fastObject->GetComponent<Recorder>()->calls, 1);
    EXPECT_EQ(slowObject->GetComponent<Recorder>()->calls, 0);
    // A handle still pointing at the template's recorder would have counted the call here.
    EXPECT_EQ(recorder->calls, 0);
}

}  // namespace
}  // namespace epoch
