// The frame's layout pass syncs only the rectangles marked dirty. Each case changes
// one input of a small tree and checks, after the frames, what no query has
// repaired: the Transform as the pass left it, and a press routed through the
// real input (which hit-tests the rectangles as laid out).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

namespace epoch {
namespace {

using test::UiTest;

// Canvas (1080 × 1920, scale 1)
//   Panel: centred, 400 × 400: x 340..740, y 760..1160
//     Inset: stretched with 20 on each side: x 360..720, y 780..1140
//       Corner: a 50 × 50 button pinned 10 in from Inset's top right: its pivot
//               (the top right) at (710, 1130), its centre at (685, 1105)
//   Other: 300 × 300 at the bottom left
class DirtyLayout : public UiTest {
public:
    DirtyLayout() {
        panel = Element("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
        inset = Element("Inset", &panel->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40});
        corner = Element("Corner", &inset->Object(), {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10});
        corner->Object().AddComponent<Button>()->AddClick([this] { ++clicks; });
        other = Pinned("Other", nullptr, 0, 0, 300, 300);
        Frame();
    }
    void Frame() { engine.StepFrames(1, 0.1f); }
    // Presses and lets go at a screen point; the clicks it made.
    int ClicksOfATapAt(Vec2 point) {
        const int before = clicks;
        bot.Press(point.x, point.y);
        Frame();
        bot.Release();
        Frame();
        return clicks - before;
    }

    ProgrammableInputSource& bot = Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
    RectTransform* panel = nullptr;
    RectTransform* inset = nullptr;
    RectTransform* corner = nullptr;
    RectTransform* other = nullptr;
    int clicks = 0;
};

struct DirtyCase {
    const char* name;
    // Changes the tree (it may run frames of its own).
    std::function<void(DirtyLayout&)> change;
    Vec2 pivot;    // where Corner's top right must be on screen afterwards
    float pixels;  // its side in pixels
};

// Failures name the case, not its bytes.
void PrintTo(const DirtyCase& c, std::ostream* out) {
    *out << c.name;
}

class DirtyLayoutCase : public DirtyLayout, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(DirtyLayoutCase, TheNextFrameLaysOutWhatTheChangeMoved) {
    const DirtyCase& c = GetParam();
    c.change(*this);
    Frame();

    // As the frame's pass left it: no query has synced anything since.
    const Vec3 placed = corner->GetTransform().Position();
    EXPECT_NEAR(placed.x, c.pivot.x, 1e-2f);
    EXPECT_NEAR(placed.y, c.pivot.y, 1e-2f);
    // A press where the button was misses it; one where it is now clicks it.
    EXPECT_EQ(ClicksOfATapAt({685, 1105}), 0);
    EXPECT_EQ(ClicksOfATapAt({c.pivot.x - c.pixels / 2, c.pivot.y - c.pixels / 2}), 1);
    // And a query finds the same place (nothing was left for it to repair).
    EXPECT_EQ(corner->ScreenPosition(), Vec2(placed.x, placed.y));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, DirtyLayoutCase,
    ::testing::Values(
        // Two levels below the change: Inset stretches with Panel, Corner follows Inset's corner.
        DirtyCase{"GrandparentResized",
                  [](DirtyLayout& s) {
                      s.panel->SetSizeDelta({600, 400});
                  },
                  {810, 1130},
                  50},
        DirtyCase{"ParentResized",
                  [](DirtyLayout& s) {
                      s.inset->SetSizeDelta({160, -40});
                  },
                  {810, 1130},
                  50},
        DirtyCase{"GrandparentMoved",
                  [](DirtyLayout& s) {
                      s.panel->SetAnchoredPosition({100, -200});
                  },
                  {810, 930},
                  50},
        DirtyCase{
            "GrandparentPivotChanged",
            // The anchored position stays, so the panel's centre moves to its lower left corner's place.
            [](DirtyLayout& s) {
                s.panel->SetPivot({0, 0});
            },
            {910, 1330},
            50},
        // Resized while hidden: shown again, it is laid out in the new size.
        DirtyCase{"ShownAgainAfterAResizeWhileHidden",
                  [](DirtyLayout& s) {
                      s.inset->Object().SetActive(false);
                      s.Frame();
                      s.panel->SetSizeDelta({600, 400});
                      s.Frame();
                      s.inset->Object().SetActive(true);
                  },
                  {810, 1130},
                  50},
        DirtyCase{"ScreenResized",
                  [](DirtyLayout& s) { s.engine.Device().SetScreenSize(1080, 2340); },
                  {710, 1340},
                  50},
        // Scale 2: the canvas is 540 × 960 units; the panel 800 px wide around the centre.
        DirtyCase{"CanvasRescaled",
                  [](DirtyLayout& s) {
                      s.canvas->SetReferenceResolution({540, 960});
                  },
                  {880, 1300},
                  100},
        // A plain scene re-parent (no RectTransform call) that keeps the place, then
        // the new parent grows by 100: Corner, pinned to its new parent's top right, follows.
        DirtyCase{"ReparentedByTheSceneThenTheNewParentResized",
                  [](DirtyLayout& s) {
                      s.corner->Object().SetParent(&s.other->Object(), true);
                      s.Frame();
                      s.other->SetSizeDelta({400, 300});
                  },
                  {810, 1130},
                  50}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A plain scene re-parent is found by comparing the parent of every rectangle in the system's
// list of enabled ones. Rectangles leave the list when disabled (the last one takes the gap)
// and join when enabled; a copy joins with a place of its own. After such changes every
// enabled rectangle must still be found: moved by the scene under Other (300 x 300 at the
// bottom left) where they stand, they then follow Other's top right as it grows by 100.
TEST_F(DirtyLayout, EveryEnabledRectangleIsFoundAfterTheListChanged) {
    std::vector<RectTransform*> pinned;
    for (const char* name : {"A", "B", "C", "D"})
        pinned.push_back(Element(name, nullptr, {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10}));
    Frame();
    pinned[0]->Object().SetActive(false);  // D takes A's place in the list
    pinned[2]->Object().SetActive(false);
    SceneObject* copy = world().Instantiate(pinned[1]->Object(), canvasObject);
    pinned.push_back(copy->GetComponent<RectTransform>());
    pinned[0]->Object().SetActive(true);
    Frame();
    pinned[3]->Object().SetActive(false);  // leaves from the place it was moved to
    pinned[3]->Object().SetActive(true);
    pinned[2]->Object().SetActive(true);
    Frame();
    for (RectTransform* rect : pinned) rect->Object().SetParent(&other->Object(), true);
    Frame();
    other->SetSizeDelta({400, 400});
    Frame();
    for (RectTransform* rect : pinned) {
        SCOPED_TRACE(rect->Object().Name());
        const Vec3 placed = rect->GetTransform().Position();  // as the pass left it
        EXPECT_NEAR(placed.x, 1170.0f, 1e-2f);
        EXPECT_NEAR(placed.y, 2010.0f, 1e-2f);
    }
}

TEST_F(DirtyLayout, AStillInterfaceKeepsEveryPlaceFrameAfterFrame) {
    // A tweened place is the Transform's: the pass must not undo it while nothing changed.
    corner->GetTransform().SetLocalPosition({-30, 70, 0});
    const Vec3 placed = corner->GetTransform().Position();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(corner->GetTransform().Position(), placed);
    EXPECT_EQ(corner->AnchoredPosition(), Vec2(-30 - 180, 70 - 180));
}

TEST_F(DirtyLayout, TheHoveredButtonFollowsTheLayoutUnderAStillPointer) {
    bot.MoveTo(685, 1105);
    Frame();
    auto* button = corner->Object().GetComponent<Button>();
    EXPECT_EQ(button->State(), ButtonState::Highlighted);
    // The button leaves the still pointer: the next frame no longer counts it hovered.
    panel->SetAnchoredPosition({0, -300});
    Frame();
    EXPECT_EQ(button->State(), ButtonState::Normal);
    EXPECT_EQ(ui().HoveredObject(), nullptr);
}

// A label's measured size follows each change of what it is measured by.
struct MeasureCase {
    const char* name;
    std::function<void(Text&)> change;
    const char* text;
    float size;
    FontWeight weight;
};

void PrintTo(const MeasureCase& c, std::ostream* out) {
    *out << c.name;
}

class TextMeasure : public UiTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(TextMeasure, FollowsTheChange) {
    const MeasureCase& c = GetParam();
    auto* label = Element("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100})
                      ->Object()
                      .AddComponent<Text>("7");
    const float before = label->PreferredWidth();
    c.change(*label);
    const Vec2 expected = FontMetrics::Of(engine, c.weight).Measure(c.text, c.size);
    EXPECT_NE(label->PreferredWidth(), before);
    EXPECT_EQ(label->PreferredWidth(), expected.x);
    EXPECT_EQ(label->PreferredHeight(), expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, TextMeasure,
    ::testing::Values(MeasureCase{"TextChanged", [](Text& label) { label.SetText("1,000,000"); }, "1,000,000",
                                  Text::DefaultFontSize, FontWeight::Regular},
                      MeasureCase{"SizeChanged", [](Text& label) { label.SetFontSize(90); }, "7", 90,
                                  FontWeight::Regular},
                      MeasureCase{"WeightChanged",
                                  [](Text& label) {
                                      label.SetText("WWWW");
                                      (void)label.PreferredWidth();
                                      label.SetWeight(FontWeight::Bold);
                                  },
                                  "WWWW", Text::DefaultFontSize, FontWeight::Bold},
                      MeasureCase{"SecondLineAdded", [](Text& label) { label.SetText("7\n77"); }, "7\n77",
                                  Text::DefaultFontSize, FontWeight::Regular}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace epoch
