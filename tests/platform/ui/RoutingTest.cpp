/*
 * Drives a real engine frame by frame with a scripted pointer and checks which interface element
 * gets the press, the click or the hover. A scenario builds elements on the fixture's canvas,
 * moves or presses the pointer through a source, steps a frame so that the engine takes the change
 * in, and then looks at the click log, a button's state or a hit query. Pointer changes need that
 * frame before their effect can be checked, while hit queries and button states also reflect scene
 * changes made since the last frame. The parameterized suites share this flow and differ only in
 * how a case arranges the scene or moves the pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerDownTrigger.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

namespace epoch {
namespace {

using test::UiTest;

// A canvas with a bot-driven pointer; buttons count their clicks by name.
class RoutingTest : public UiTest {
public:
    // The position is the lower-left corner within the parent, and a null parent means the canvas.
    // The logging action is added first, so actions a test adds later run after the name has been
    // logged.
    Button* MakeButton(const std::string& name, SceneObject* parent, float x, float y, float width,
                       float height) {
        auto* button = Pinned(name, parent, x, y, width, height)->Object().AddComponent<Button>();
        // The name is captured by value because the action outlives the argument. It is fixed
        // here, so renaming the object later does not change what is logged.
        button->AddClick([this, name] { clicks.push_back(name); });
        return button;
    }
    void Frame() { engine.StepFrames(1, 0.1f); }
    // Press and release get a frame each, so one tap is two frames: a down frame and then an up
    // frame.
    void Tap(float x, float y) {
        bot.Press(x, y);
        Frame();
        bot.Release();
        Frame();
    }
    // Asks the hit test directly, without moving the pointer or clicking. A miss gives an empty
    // string, so a case can state "nobody" as a plain expected value.
    std::string TopAt(float x, float y) {
        SceneObject* top = ui().InteractiveObjectAt({x, y});
        return top ? top->Name() : "";
    }

    // Input takes ownership of the source and the fixture keeps only a reference to steer it. The
    // base class has already built the engine and the canvas when this initializer runs.
    ProgrammableInputSource& bot = Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
    std::vector<std::string> clicks;
};

// Two overlapping buttons "A" (first) and "B" (later sibling), changed by a
// scenario, and who gets the pointer at a point inside both.
struct TopmostCase {
    // Becomes part of the generated test name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    // Runs once both buttons exist and before any frame is stepped.
    std::function<void(RoutingTest&, Button& a, Button& b)> arrange;
    // The name expected from both the hit query and the click log; an empty string means that
    // nobody gets the pointer.
    const char* winner;
};

class Topmost : public RoutingTest, public ::testing::WithParamInterface<TopmostCase> {};

// A covers 100..300 and B covers 150..350 on both axes, so the probed point (200, 200) lies in
// their overlap and only the drawing order or the button's condition can decide.
TEST_P(Topmost, TheTopmostInteractiveElementGetsThePointer) {
    Button* a = MakeButton("A", nullptr, 100, 100, 200, 200);
    Button* b = MakeButton("B", nullptr, 150, 150, 200, 200);
    GetParam().arrange(*this, *a, *b);
    // Queried before any frame has run, so the hit test has to see the arranged changes at once.
    // The tap that follows checks that real routing picks the same element as the query.
    EXPECT_EQ(TopAt(200, 200), GetParam().winner);
    Tap(200, 200);
    if (std::string(GetParam().winner).empty())
        EXPECT_TRUE(clicks.empty());
    else
        EXPECT_EQ(clicks, (std::vector<std::string>{GetParam().winner}));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, Topmost,
    ::testing::Values(TopmostCase{"LaterSiblingWins", [](RoutingTest&, Button&, Button&) {}, "B"},
                      TopmostCase{"NonInteractableIsSkipped",
                                  [](RoutingTest&, Button&, Button& b) { b.SetInteractable(false); }, "A"},
                      TopmostCase{"InactiveObjectIsSkipped",
                                  [](RoutingTest&, Button&, Button& b) { b.Object().SetActive(false); }, "A"},
                      TopmostCase{"DisabledButtonIsSkipped",
                                  [](RoutingTest&, Button&, Button& b) { b.SetEnabled(false); }, "A"},
                      TopmostCase{"MovedToTheEndOfItsParentDrawsLast",
                                  [](RoutingTest& scene, Button& a, Button&) {
                                      // Leaving the canvas and joining it again makes A its last
                                      // child, behind B in the list and so drawn on top. A must
                                      // still cover (200, 200) after both moves for the case to
                                      // hold.
                                      a.Object().SetParent(nullptr, true);
                                      a.Object().SetParent(scene.canvasObject, true);
                                  },
                                  "A"},
                      TopmostCase{"ChildOfTheEarlierSiblingStaysUnderTheLaterOne",
                                  [](RoutingTest& scene, Button& a, Button&) {
                                      // The child lands at 100 + 50 = 150 and so covers 150..350,
                                      // exactly the area of B. It still loses, because the whole
                                      // subtree of A comes before B.
                                      scene.MakeButton("A.child", &a.Object(), 50, 50, 200, 200);
                                  },
                                  "B"},
                      TopmostCase{"ChildDrawsOverItsParent",
                                  [](RoutingTest& scene, Button&, Button& b) {
                                      // The child covers 150..250, so the point is inside both it
                                      // and B, and the child wins over its own parent.
                                      scene.MakeButton("B.child", &b.Object(), 0, 0, 100, 100);
                                  },
                                  "B.child"},
                      TopmostCase{"LowerCanvasSortOrderLosesThoughEnabledLater",
                                  [](RoutingTest& scene, Button&, Button& b) {
                                      // This canvas is enabled after the fixture's one, which
                                      // would put it in front at equal order. The order of -1
                                      // outweighs that and takes B behind A.
                                      SceneObject* back = scene.world().CreateObject("BackCanvas");
                                      back->AddComponent<Canvas>()->SetSortOrder(-1);
                                      b.Object().SetParent(back, true);
                                  },
                                  "A"},
                      TopmostCase{"EqualSortOrderCanvasEnabledLaterWins",
                                  [](RoutingTest& scene, Button& a, Button&) {
                                      // No sort order is set, so the two canvases tie and the
                                      // later one is in front. A moves there and beats B, although
                                      // B was the later sibling.
                                      SceneObject* front = scene.world().CreateObject("FrontCanvas");
                                      front->AddComponent<Canvas>();
                                      a.Object().SetParent(front, true);
                                  },
                                  "A"},
                      TopmostCase{
                          "InactiveCanvasIsSkipped",
                          [](RoutingTest& scene, Button&, Button&) { scene.canvas->SetEnabled(false); }, ""},
                      TopmostCase{"WorldCanvasTakesNoPointer",
                                  [](RoutingTest& scene, Button&, Button&) {
                                      // Both buttons stay enabled and in place; the render mode of
                                      // their canvas alone takes them out of pointer routing.
                                      scene.canvas->SetRenderMode(CanvasRenderMode::WorldSpace);
                                  },
                                  ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Press at one point, optionally slide through another, release at a third.
struct ClickCase {
    const char* name;
    Vec2 press;
    // Points visited after the press, one per frame. The release happens at the last of them, or
    // at the press point if there are none.
    std::vector<Vec2> slide;
    // The whole click log expected after the release; empty means that the gesture must not click
    // at all.
    std::vector<std::string> clicks;
};

class ClickOnRelease : public RoutingTest, public ::testing::WithParamInterface<ClickCase> {};

// A spans x 0..100 and B spans 200..300. The cases use (50, 50) inside A, (250, 50) inside B and
// (150, 500) outside both.
TEST_P(ClickOnRelease, ClicksOnlyTheButtonThePressBeganOn) {
    MakeButton("A", nullptr, 0, 0, 100, 100);
    MakeButton("B", nullptr, 200, 0, 100, 100);
    bot.Press(GetParam().press.x, GetParam().press.y);
    Frame();
    for (Vec2 point : GetParam().slide) {
        bot.MoveTo(point.x, point.y);
        // Each point needs its own frame; without it the later move would replace the earlier one
        // and the pointer would never be seen over B on the way.
        Frame();
    }
    EXPECT_TRUE(clicks.empty());  // nothing clicks before the release
    bot.Release();
    Frame();
    EXPECT_EQ(clicks, GetParam().clicks);
}

// A click needs the press and the release on the same button, whatever lies between. In
// SlideOffAndBack the pointer goes from A to B at (250, 50) and returns to (40, 40), so A still
// clicks; pressing on empty space and releasing on A clicks nothing.
INSTANTIATE_TEST_SUITE_P(Ui, ClickOnRelease,
                         ::testing::Values(ClickCase{"PressAndReleaseOnA", {50, 50}, {{60, 60}}, {"A"}},
                                           ClickCase{"SlideOffToB", {50, 50}, {{250, 50}}, {}},
                                           ClickCase{"SlideOffToNothing", {50, 50}, {{150, 500}}, {}},
                                           ClickCase{
                                               "SlideOffAndBack", {50, 50}, {{250, 50}, {40, 40}}, {"A"}},
                                           ClickCase{"PressOnNothingReleaseOnA", {150, 500}, {{50, 50}}, {}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RoutingTest, ButtonStateFollowsThePressAndThePointer) {
    Button* a = MakeButton("A", nullptr, 0, 0, 100, 100);
    Button* b = MakeButton("B", nullptr, 200, 0, 100, 100);
    // Parks the pointer away from both buttons first, so that the Normal state does not depend on
    // where the pointer starts.
    bot.MoveTo(500, 500);
    Frame();
    EXPECT_EQ(a->State(), ButtonState::Normal);
    bot.Press(50, 50);
    Frame();
    EXPECT_EQ(a->State(), ButtonState::Pressed);
    bot.MoveTo(250, 50);
    Frame();
    // The press is still held, but A shows as pressed only while the pointer is over it.
    EXPECT_EQ(a->State(), ButtonState::Normal);
    EXPECT_EQ(b->State(), ButtonState::Highlighted);  // under the pointer, but the press began elsewhere
    b->SetInteractable(false);
    // No frame is stepped here: the state has to follow the interactable flag at once, even with
    // the pointer still over the button.
    EXPECT_EQ(b->State(), ButtonState::Disabled);
}

// The button carries two actions, so the click log counts the taps that reached the first one
// while extra counts only the second. After three taps extra is 1 and the log holds 2, because the
// last tap finds no action left.
TEST_F(RoutingTest, ClickActionsCanBeRemovedByTokenOrAllAtOnce) {
    Button* a = MakeButton("A", nullptr, 0, 0, 100, 100);
    int extra = 0;
    const UiActionToken token = a->AddClick([&extra] { ++extra; });
    Tap(50, 50);
    EXPECT_EQ(extra, 1);
    EXPECT_TRUE(a->RemoveClick(token));
    Tap(50, 50);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(clicks.size(), 2u);
    a->RemoveAllClicks();
    Tap(50, 50);
    EXPECT_EQ(clicks.size(), 2u);
}

// Records what the pointer and a trigger looked like in each per-frame step.
class FrameWatcher : public Component {
public:
    EPOCH_COMPONENT(FrameWatcher)
    FrameWatcher(const int* triggerCount, const std::vector<std::string>* clickLog)
        : triggers(triggerCount), clicks(clickLog) {}
    // One entry per update: a letter for the pointer (D down, U up, - neither), then the trigger
    // count, then the number of clicks. "D10" reads as pointer down, one trigger call, no click.
    std::vector<std::string> seen;

protected:
    void OnUpdate() override {
        const Input& input = *GetEngine().Services().Get<Input>();
        // Down is tested before up, so a frame that reported both would be recorded as D.
        seen.push_back(std::string(input.GetPointerDown() ? "D"
                                   : input.GetPointerUp() ? "U"
                                                          : "-") +
                       std::to_string(*triggers) + std::to_string(clicks->size()));
    }

private:
    // Both pointers refer to counters owned by the test, which must outlive the stepped frames.
    // Reading through them gives the values at the moment of the update.
    const int* triggers;
    const std::vector<std::string>* clicks;
};

TEST_F(RoutingTest, PointerDownEntriesFireOnThePressBeforeAnyPerFrameStep) {
    // Anchors from (0, 0) to (1, 1) with no size delta stretch the area over the whole 1080 by
    // 1920 canvas.
    RectTransform* area = Element("StartArea", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* trigger = area->Object().AddComponent<PointerDownTrigger>();
    int presses = 0;
    trigger->AddPointerDown([&presses] { ++presses; });
    MakeButton("Button", nullptr, 0, 0, 100, 100);
    // Created before the first tap, so the log holds exactly one entry for each frame that the
    // taps step.
    auto* watcher = world().CreateObject("Watcher")->AddComponent<FrameWatcher>(&presses, &clicks);

    // The middle of the screen, inside the stretched area and well clear of the button at 0..100.
    Tap(540, 960);
    // Down frame: the trigger has fired; up frame: a trigger takes no click.
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"D10", "U10"}));
    Tap(50, 50);  // the later button covers the trigger there
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(watcher->seen.back(), "U11");  // the click ran before the frame's per-frame steps
}

// The press fires the trigger and the release clicks the button, so neither component takes the
// pointer away from the other. Removing the trigger's entry stops its count at 1 for the second
// tap.
TEST_F(RoutingTest, ATriggerAndAButtonOnOneObjectBothAct) {
    Button* button = MakeButton("Start", nullptr, 0, 0, 100, 100);
    auto* trigger = button->Object().AddComponent<PointerDownTrigger>();
    int presses = 0;
    const UiActionToken token = trigger->AddPointerDown([&presses] { ++presses; });
    Tap(50, 50);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start"}));
    EXPECT_TRUE(trigger->RemovePointerDown(token));
    Tap(50, 50);
    EXPECT_EQ(presses, 1);
}

// What lies at the probed point (250, 250) and whether the pointer is over the interface.
struct OverUiCase {
    const char* name;
    std::function<void(RoutingTest&)> arrange;
    // The expected answer for a pointer that merely hovers; no case presses.
    bool over;
};

class PointerOverUi : public RoutingTest, public ::testing::WithParamInterface<OverUiCase> {};

// Being over the interface is a wider question than who gets the press: images, labels and buttons
// that cannot be used count too, as long as they are raycast targets on an active screen canvas.
TEST_P(PointerOverUi, CountsRaycastTargetsOnActiveScreenCanvases) {
    GetParam().arrange(*this);
    bot.MoveTo(250, 250);
    Frame();
    EXPECT_EQ(ui().IsPointerOverUi(), GetParam().over);
}

// Covers 200..300 on both axes, which puts the probed point in its centre.
RectTransform* Square(RoutingTest& scene, const char* name) {
    return scene.Pinned(name, nullptr, 200, 200, 100, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, PointerOverUi,
    ::testing::Values(
        OverUiCase{"Nothing", [](RoutingTest&) {}, false},
        OverUiCase{"Image",
                   [](RoutingTest& scene) { Square(scene, "I")->Object().AddComponent<Image>("frame"); },
                   true},
        OverUiCase{"ImageNotARaycastTarget",
                   [](RoutingTest& scene) {
                       // Same image and place as the case before; only the flag differs, so the
                       // flag alone must let the pointer through.
                       Square(scene, "I")->Object().AddComponent<Image>("frame")->SetRaycastTarget(false);
                   },
                   false},
        OverUiCase{"Label",
                   [](RoutingTest& scene) { Square(scene, "T")->Object().AddComponent<Text>("Level 3"); },
                   true},
        OverUiCase{
            "RenderTexture",
            [](RoutingTest& scene) { Square(scene, "R")->Object().AddComponent<RawImage>("PortalView"); },
            true},
        OverUiCase{"NonInteractableButton",
                   [](RoutingTest& scene) {
                       // Such a button gets no clicks, yet it still counts as interface under the
                       // pointer.
                       Square(scene, "B")->Object().AddComponent<Button>()->SetInteractable(false);
                   },
                   true},
        OverUiCase{"ImageBesideThePointer",
                   [](RoutingTest& scene) {
                       // Covers 400..500, so (250, 250) misses it: an image somewhere on the
                       // canvas is not enough.
                       scene.Pinned("I", nullptr, 400, 400, 100, 100)->Object().AddComponent<Image>();
                   },
                   false},
        OverUiCase{"ImageOnInactiveCanvas",
                   [](RoutingTest& scene) {
                       Square(scene, "I")->Object().AddComponent<Image>();
                       // The image itself stays active; switching off the canvas object above it
                       // is what takes it out.
                       scene.canvasObject->SetActive(false);
                   },
                   false},
        OverUiCase{"ImageOnWorldCanvas",
                   [](RoutingTest& scene) {
                       Square(scene, "I")->Object().AddComponent<Image>();
                       scene.canvas->SetRenderMode(CanvasRenderMode::WorldSpace);
                   },
                   false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RoutingTest, ClicksArriveInTheFrameEvenWhenTheInputServiceIsReplacedLater) {
    MakeButton("A", nullptr, 0, 0, 100, 100);
    Frame();
    // A new Input registers after the interface system; the interface still reads
    // this frame's state because it updates the input itself before routing.
    Input& replaced = engine.Services().Add(std::make_unique<Input>(engine));
    // The fixture's bot belongs to the earlier Input, so the gesture has to come from a source of
    // the new one.
    auto& source = replaced.AddSource(std::make_unique<ProgrammableInputSource>());
    source.Press(50, 50);
    Frame();
    source.Release();
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
}

TEST_F(RoutingTest, AFailingActionIsLoggedAndTheFrameGoesOn) {
    Button* a = MakeButton("A", nullptr, 0, 0, 100, 100);
    // The name logger was added before this action, so "A" is already in the log when the
    // exception is thrown.
    a->AddClick([] { throw std::runtime_error("no shop"); });
    MakeButton("B", nullptr, 200, 0, 100, 100);
    Tap(50, 50);
    EXPECT_TRUE(sink.ContainsError("no shop"));
    // Tapping another button afterwards shows that the exception did not stop the frame loop or
    // the routing of later clicks.
    Tap(250, 50);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(RoutingTest, CopiesOfAnInterfaceTemplateKeepTheirLayoutAndWiring) {
    SceneObject* popup = world().CreateTemplate("Popup");
    popup->AddComponent<RectTransform>()->SetSizeDelta({400, 200});
    SceneObject* ok = world().CreateObject("Ok", popup);
    auto* okRect = ok->AddComponent<RectTransform>();
    // Anchor and pivot both sit in the lower-right corner, so the offset (-10, 10) leaves a margin
    // of 10 on the right and below. For a popup over 340..740 by 860..1060 the right edge is 730,
    // the left edge 630 and the bottom 870.
    okRect->SetAnchors({1, 0}, {1, 0});
    okRect->SetPivot({1, 0});
    okRect->SetSizeDelta({100, 50});
    okRect->SetAnchoredPosition({-10, 10});
    // Added to the template's child, never to a copy, so a logged "ok" proves that copying carried
    // the action over.
    ok->AddComponent<Button>()->AddClick([this] { clicks.push_back("ok"); });

    SceneObject* first = world().Instantiate(*popup, canvasObject);
    SceneObject* second = world().Instantiate(*popup, canvasObject);
    // Moves the second copy up by 500, which takes its button from y 870 to 1370 and leaves the
    // first copy where it was.
    second->GetComponent<RectTransform>()->SetAnchoredPosition({0, 500});
    // The popup is centred: 340..740 by 860..1060; its button sits in the lower right.
    test::ExpectRect(first->FindChild("Ok")->GetComponent<RectTransform>()->ScreenRect(),
                     {630, 870, 100, 50});
    test::ExpectRect(second->FindChild("Ok")->GetComponent<RectTransform>()->ScreenRect(),
                     {630, 1370, 100, 50});
    // Inside 630..730 by 1370..1420, the button of the second copy only. A single "ok" shows that
    // the copies do not answer for each other.
    Tap(680, 1390);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(RoutingTest, AnActionMayHideItsOwnPanel) {
    RectTransform* panel = Element("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    Button* close = MakeButton("Close", &panel->Object(), 0, 0, 100, 100);
    // Runs after the name logger and switches off the parent of the button whose click is still
    // being handled.
    close->AddClick([panel] { panel->Object().SetActive(false); });
    Tap(50, 50);
    EXPECT_FALSE(panel->Object().ActiveInHierarchy());
    // The hidden button must not be hit any more, so the log keeps its single entry.
    Tap(50, 50);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Close"}));
}

// The system keeps its enabled elements in a list: an element leaves it when disabled (the
// last one takes the gap) and joins when enabled; a copy joins with a place of its own. After
// such changes each enabled button is still found under the pointer and no disabled one is.
TEST_F(RoutingTest, EveryEnabledButtonIsHitAfterTheListChanged) {
    std::vector<Button*> buttons;
    // The buttons start at x 100, 300, 500 and 700 and are 100 wide, so x 150, 350, 550 and 750
    // are the middles of A, B, C and D.
    for (int i = 0; i < 4; ++i)
        buttons.push_back(
            MakeButton(std::string(1, static_cast<char>('A' + i)), nullptr, 100.0f + 200 * i, 100, 100, 100));
    Frame();
    buttons[0]->Object().SetActive(false);  // D takes A's place in the list
    // By the rule above, the list went from A B C D to D B C, and is now D B.
    buttons[2]->Object().SetActive(false);
    SceneObject* copy = world().Instantiate(buttons[1]->Object(), canvasObject);
    copy->SetName("Copy");
    copy->GetComponent<RectTransform>()->SetAnchoredPosition({300, 400});  // over (300..400, 400..500)
    // A joins at the end, after the copy: D B Copy A. When D leaves below, A fills the first
    // place.
    buttons[0]->Object().SetActive(true);
    Frame();
    buttons[3]->Object().SetActive(false);  // leaves from the place it was moved to
    Frame();
    EXPECT_EQ(TopAt(150, 150), "A");
    EXPECT_EQ(TopAt(350, 150), "B");
    // C was never switched on again, so its place must stay empty.
    EXPECT_EQ(TopAt(550, 150), "");
    EXPECT_EQ(TopAt(750, 150), "");
    EXPECT_EQ(TopAt(350, 450), "Copy");
    buttons[3]->Object().SetActive(true);
    Frame();
    EXPECT_EQ(TopAt(750, 150), "D");
    // Real taps on two buttons that left the list and came back show that routing agrees with the
    // hit queries.
    Tap(750, 150);
    Tap(150, 150);
    EXPECT_EQ(clicks, (std::vector<std::string>{"D", "A"}));
}

}  // namespace
}  // namespace epoch
