/*
 * Checks where interface rectangles end up on screen: from anchors, pivot, size delta and anchored
 * position, through parent rectangles and the canvas scale, to pixels with the origin at the lower
 * left. Tables of cases cover plain placement, canvas scaling, fill amounts and changes to the
 * chain of parents, while single tests cover the safe area, re-parenting, tweening by position and
 * world-space canvases. Most tests query a rectangle right after a change, without stepping a
 * frame, so they also require that queries never answer from outdated layout. Where the frame's
 * own layout pass is the subject, the test steps the engine and reads the Transform directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "platform/ui/Image.h"
#include "tests/platform/ui/UiTestScene.h"

namespace epoch {
namespace {

using test::ExpectRect;
using test::UiTest;

// One placement and its expected pixels. The size is the anchor span plus sizeDelta, so with equal
// anchors sizeDelta is the size itself and with stretched anchors it is the difference from the
// parent, negative for an inset.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin;
    Vec2 anchorMax;
    Vec2 pivot;
    Vec2 sizeDelta;
    Vec2 anchored;
    PixelRect screen;  // on the 1080 × 1920 reference screen
};

class AnchoredLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AnchoredLayout, PlacesTheRectangleOnScreen) {
    const LayoutCase& c = GetParam();
    // A null parent puts the element directly on the canvas, so the anchors are fractions of the
    // whole screen.
    RectTransform* rect = Element("E", nullptr, c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchored);
    ExpectRect(rect->ScreenRect(), c.screen);
    EXPECT_EQ(rect->AnchoredPosition(), c.anchored);
    // The Transform's world position is the pivot on screen.
    EXPECT_NEAR(rect->ScreenPosition().x, c.screen.x + c.pivot.x * c.screen.width, 1e-2f);
    // For TopRight the pivot is (1, 1), so y is 1850 + 1 * 50 = 1900, which is 20 below the top
    // edge, as the anchored position asks.
    EXPECT_NEAR(rect->ScreenPosition().y, c.screen.y + c.pivot.y * c.screen.height, 1e-2f);
}

// The anchored position is measured from the point that the pivot picks between the two anchors.
// StretchPivotTopLeft: the size is 1080 - 20 by 1920 - 40 = 1060 by 1880, the pivot (0, 1) picks
// the point (0, 1920), and the rectangle hangs from there, so y is 1920 - 1880 = 40. With a
// centred pivot, StretchWithInsets splits the same inset evenly and starts at (10, 20). LeftColumn
// spans a quarter of the width, 270, and is shifted right by 5.
INSTANTIATE_TEST_SUITE_P(
    Ui, AnchoredLayout,
    ::testing::Values(
        LayoutCase{
            "Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
        LayoutCase{"CentredOffset",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {200, 100},
                   {30, -40},
                   {470, 870, 200, 100}},
        LayoutCase{
            "PivotAtCorner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}, {540, 960, 100, 100}},
        LayoutCase{"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 100, 50}},
        LayoutCase{"TopRight", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {970, 1850, 100, 50}},
        LayoutCase{
            "StretchWithInsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 1060, 1880}},
        LayoutCase{"StretchPivotTopLeft", {0, 0}, {1, 1}, {0, 1}, {-20, -40}, {0, 0}, {0, 40, 1060, 1880}},
        LayoutCase{"TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}, {0, 1770, 1080, 150}},
        LayoutCase{"LeftColumn", {0, 0}, {0.25f, 1}, {0, 0.5f}, {0, 0}, {5, 0}, {5, 0, 270, 1920}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, ChildrenLayOutInTheirParentRectangle) {
    RectTransform* panel = Element("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    RectTransform* lowerHalf = Element("Lower", &panel->Object(), {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0});
    RectTransform* corner = Element("Corner", &panel->Object(), {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10});
    // The panel covers x 340 to 740 and y 760 to 1160. The corner element's right edge is 10
    // inside 740 and it is 50 wide, so it starts at 680; likewise 1160 - 10 - 50 = 1100.
    ExpectRect(lowerHalf->ScreenRect(), {340, 760, 400, 200});
    ExpectRect(corner->ScreenRect(), {680, 1100, 50, 50});

    // Resizing the parent keeps each child's anchors: the stretched one grows,
    // the pinned one follows its corner.
    panel->SetSizeDelta({600, 400});
    // The panel grows about its centred pivot, so its left edge moves from 340 to 240 and its
    // right edge from 740 to 840, taking the corner element from 680 to 780.
    ExpectRect(lowerHalf->ScreenRect(), {240, 760, 600, 200});
    ExpectRect(corner->ScreenRect(), {780, 1100, 50, 50});
    EXPECT_EQ(corner->AnchoredPosition(), Vec2(-10, -10));

    // SetSize gives the final size rather than a difference from the anchor span. The panel's
    // anchors coincide, so here the two are the same number.
    panel->SetSize({200, 200});
    EXPECT_EQ(panel->Size(), Vec2(200, 200));
}

// The corner element and the top-right element of one layout, on several phones.
struct ScreenCase {
    const char* name;
    int width;
    int height;
    // The side that is fitted to the reference resolution. The other side of the canvas becomes
    // longer or shorter in units to fill the screen.
    CanvasScaleMatch match;
    float scale;
    PixelRect corner;    // pinned at (10, 20) from the lower left, 100 × 50
    PixelRect topRight;  // pinned 10 and 20 in from the upper right, 100 × 50
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaling, ScalesFromTheReferenceResolution) {
    const ScreenCase& c = GetParam();
    // Set after the fixture has made its canvas, so the new size must reach a canvas that already
    // exists.
    engine.Device().SetScreenSize(c.width, c.height);
    canvas->SetMatch(c.match);
    RectTransform* corner = Pinned("Corner", nullptr, 10, 20, 100, 50);
    RectTransform* topRight = Element("TopRight", nullptr, {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20});
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
    // The canvas size is in interface units; times the scale it must cover the screen exactly, on
    // the side that was not matched too.
    EXPECT_NEAR(canvas->Size().x * c.scale, static_cast<float>(c.width), 1e-2f);
    EXPECT_NEAR(canvas->Size().y * c.scale, static_cast<float>(c.height), 1e-2f);
    ExpectRect(corner->ScreenRect(), c.corner);
    ExpectRect(topRight->ScreenRect(), c.topRight);
}

// Insets and sizes scale together. TallPhoneMatchingHeight has the scale 2340 / 1920 = 1.21875, so
// 100 units are 121.875 pixels and the inset of 10 is 12.1875, which puts the top-right element at
// x = 1170 - 12.1875 - 121.875 = 1035.9375. TallPhoneMatchingWidth keeps the scale 1 and only
// gains height: 2340 - 20 - 50 = 2270.
INSTANTIATE_TEST_SUITE_P(
    Ui, CanvasScaling,
    ::testing::Values(
        ScreenCase{
            "Reference", 1080, 1920, CanvasScaleMatch::Width, 1, {10, 20, 100, 50}, {970, 1850, 100, 50}},
        ScreenCase{"HalfSize", 540, 960, CanvasScaleMatch::Width, 0.5f, {5, 10, 50, 25}, {485, 925, 50, 25}},
        ScreenCase{"TallPhoneMatchingWidth",
                   1080,
                   2340,
                   CanvasScaleMatch::Width,
                   1,
                   {10, 20, 100, 50},
                   {970, 2270, 100, 50}},
        ScreenCase{"TallPhoneMatchingHeight",
                   1170,
                   2340,
                   CanvasScaleMatch::Height,
                   2340.0f / 1920.0f,
                   {12.1875f, 24.375f, 121.875f, 60.9375f},
                   {1035.9375f, 2254.6875f, 121.875f, 60.9375f}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(LayoutTest, AScreenChangeMovesElementsAtTheNextFrame) {
    RectTransform* topRight = Element("TopRight", nullptr, {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20});
    // Lays out once at the old size, so the second frame has to notice the change instead of doing
    // a first layout.
    engine.StepFrames(1);
    engine.Device().SetScreenSize(1080, 2340);
    engine.StepFrames(1);
    // Read straight from the Transform: the frame's layout pass moved it, no query did.
    const Vec3 pivot = topRight->GetTransform().Position();
    // The pivot is the element's upper right corner: 1080 - 10 = 1070 and 2340 - 20 = 2320.
    EXPECT_NEAR(pivot.x, 1070, 1e-2f);
    EXPECT_NEAR(pivot.y, 2320, 1e-2f);
}

TEST_F(LayoutTest, ConstantPixelSizeUsesItsOwnScale) {
    canvas->SetScaleMode(CanvasScaleMode::ConstantPixelSize);
    canvas->SetConstantScaleFactor(2);
    RectTransform* corner = Pinned("Corner", nullptr, 10, 20, 100, 50);
    ExpectRect(corner->ScreenRect(), {20, 40, 200, 100});

    // A scale of 0 and a reference width of 0 are both refused. Each logs one error and leaves the
    // earlier value, which the checks below confirm.
    canvas->SetConstantScaleFactor(0);
    canvas->SetReferenceResolution({0, 1920});
    EXPECT_EQ(sink.CountErrors(), 2u);
    EXPECT_EQ(canvas->ConstantScaleFactor(), 2);
    EXPECT_EQ(canvas->ReferenceResolution(), Canvas::DefaultReferenceResolution);
}

TEST_F(LayoutTest, SafeAreaAnchorsFitARectangleToTheSafeArea) {
    engine.Device().SetScreenSize(1080, 2340);
    engine.Device().SetSafeArea({0, 90, 1080, 2160});
    const UiSystem::AnchorRange anchors = ui().SafeAreaAnchors();
    EXPECT_NEAR(anchors.min.x, 0, 1e-6f);
    // The anchors are the safe area's edges as fractions of the screen. The upper one is (90 +
    // 2160) / 2340, since the area is given as a corner and a size.
    EXPECT_NEAR(anchors.min.y, 90.0f / 2340.0f, 1e-6f);
    EXPECT_NEAR(anchors.max.x, 1, 1e-6f);
    EXPECT_NEAR(anchors.max.y, 2250.0f / 2340.0f, 1e-6f);

    RectTransform* safe = Element("Safe", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    safe->SetAnchors(anchors.min, anchors.max);
    // With a size delta of 0 the rectangle is exactly its anchor span, so it reproduces the safe
    // area in pixels.
    ExpectRect(safe->ScreenRect(), {0, 90, 1080, 2160});
    // Content pinned to the top left of the safe area clears the notch.
    RectTransform* button = Element("Settings", &safe->Object(), {0, 1}, {0, 1}, {0, 1}, {100, 100});
    // The safe area's top is at 2250, so a button 100 high hanging from it starts at 2150.
    ExpectRect(button->ScreenRect(), {0, 2150, 100, 100});
}

TEST_F(LayoutTest, ReparentingKeepsTheScreenPlaceOrTheAnchoredPosition) {
    RectTransform* left = Element("Left", nullptr, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0});
    RectTransform* topRight = Element("TopRight", nullptr, {1, 1}, {1, 1}, {1, 1}, {300, 300}, {-20, -20});
    // A scaled parent makes keeping the place harder: the item's size on screen would double
    // unless the move makes up for the scale as well as the offset.
    topRight->GetTransform().SetLocalScale(2);
    RectTransform* item = Pinned("Item", &left->Object(), 40, 60, 80, 80);
    const PixelRect before = item->ScreenRect();

    item->SetParent(&topRight->Object(), true);
    ExpectRect(item->ScreenRect(), before);
    EXPECT_EQ(item->Object().Parent(), &topRight->Object());

    // Moved back without keeping the place, it keeps its anchored position instead.
    const Vec2 anchored = item->AnchoredPosition();
    // Anchors and anchored position now apply to the new parent, so the place on screen is not
    // checked; it need not stay the same.
    item->SetParent(&left->Object(), false);
    EXPECT_EQ(item->AnchoredPosition(), anchored);
}

TEST_F(LayoutTest, APictureMadeAtAScreenPointJoinsTheCanvasWhereItIsAndTweensByPosition) {
    // The money fly-in: made at a screen point as a root, put under the top bar
    // keeping its place, then moved by world position onto the counter.
    RectTransform* topBar = Element("TopBar", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 150});
    RectTransform* counter =
        Element("Counter", &topBar->Object(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {200, 80}, {-20, 0});
    SceneObject* money = world().CreateObject("Money");
    money->GetTransform().SetPosition({300, 700, 0});
    auto* moneyRect = money->AddComponent<RectTransform>();
    moneyRect->SetSizeDelta({64, 64});
    // Outside a canvas the rectangle still has a screen position, which is simply the Transform's
    // world position.
    EXPECT_EQ(moneyRect->ScreenPosition(), Vec2(300, 700));

    money->SetParent(&topBar->Object(), true);  // plain scene re-parent, as a tween target would be
    money->GetTransform().SetLocalScale(1);
    EXPECT_EQ(moneyRect->ScreenPosition(), Vec2(300, 700));
    // The pivot is in the middle, so the 64 by 64 picture starts 32 to the left of and below (300,
    // 700).
    ExpectRect(moneyRect->ScreenRect(), {268, 668, 64, 64});

    // Setting a world position must update the anchored position too, or the next layout would
    // pull the picture back to its old place.
    money->GetTransform().SetPosition(counter->GetTransform().Position());
    EXPECT_EQ(moneyRect->ScreenPosition(), counter->ScreenPosition());
    // The bar covers y 1770 to 1920, so its middle is 1845. The counter's pivot is the middle of
    // its right edge, 20 in from 1080. The picture's centre lands on that point.
    EXPECT_EQ(counter->ScreenPosition(), Vec2(1060, 1845));
}

TEST_F(LayoutTest, LocalPositionTweensAreInInterfaceUnits) {
    engine.Device().SetScreenSize(540, 960);  // scale 0.5
    RectTransform* bar = Element("Bar", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 500});
    RectTransform* label =
        Element("Label", &bar->Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40});
    label->GetTransform().SetLocalPositionY(250);  // the top of the bar
    // The label's anchors sit at the bar's pivot, so local and anchored position agree. 250 is
    // half of the bar's 500 units, whatever the screen scale is.
    EXPECT_EQ(label->AnchoredPosition(), Vec2(0, 250));
    // The bar's centre is at 480, and 250 units at scale 0.5 are 125 pixels.
    EXPECT_NEAR(label->ScreenPosition().y, 480 + 125, 1e-3f);
}

TEST_F(LayoutTest, WorldCanvasLiesInItsObjectsPlane) {
    SceneObject* holder = world().CreateObject("HealthBar");
    holder->GetTransform().SetPosition({0, 2, 5});
    holder->GetTransform().SetEulerAngles({0, 90, 0});
    holder->AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
    auto* barRect = holder->GetComponent<RectTransform>();
    ASSERT_NE(barRect, nullptr);  // added by the canvas
    // On a world canvas these are world units, not pixels: a bar 2 wide and half a unit high.
    barRect->SetSizeDelta({2, 0.5f});
    RectTransform* fill = Element("Fill", holder, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0});

    engine.StepFrames(1);
    EXPECT_EQ(holder->GetTransform().Position(), Vec3(0, 2, 5));  // the canvas does not move it
    // Local x runs along world -z after a quarter turn about y.
    const auto corners = fill->WorldCorners();
    // The fill is the bar's left half, local x from -1 to 0 and y from -0.25 to 0.25. With x along
    // -z, x = -1 lands at z = 5 + 1 = 6 and x = 0 at z = 5, while y is 2 minus or plus 0.25. The
    // order is lower left, upper left, upper right, lower right.
    const Vec3 expected[4] = {{0, 1.75f, 6}, {0, 2.25f, 6}, {0, 2.25f, 5}, {0, 1.75f, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(corners[i].z, expected[i].z, 1e-4f) << i;
    }
}

TEST_F(LayoutTest, ScreenAndCanvasPointsConvertBothWays) {
    engine.Device().SetScreenSize(540, 960);
    // Canvas points count from the centre of the canvas in interface units, so the middle of the
    // screen is (0, 0).
    EXPECT_EQ(ui().ScreenToCanvas(*canvas, {270, 480}), Vec2(0, 0));
    // The scale is 0.5 at this size, so 270 pixels left of the centre are 540 units.
    EXPECT_EQ(ui().ScreenToCanvas(*canvas, {0, 0}), Vec2(-540, -960));
    // The reverse way: 540 * 0.5 + 270 = 540 and 960 * 0.5 + 480 = 960, the upper right corner of
    // the screen.
    EXPECT_EQ(ui().CanvasToScreen(*canvas, {540, 960}), Vec2(540, 960));
}

struct FillCase {
    float set;
    float stored;
};

class FillAmount : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillAmount, IsStoredClamped) {
    auto* image = Pinned("Bar", nullptr, 0, 0, 200, 40)->Object().AddComponent<Image>("bar");
    image->SetFillAmount(GetParam().set);
    EXPECT_EQ(image->FillAmount(), GetParam().stored);
}

// NaN compares false with every number, so a clamp built on comparisons alone may let it through.
// The last case requires it to be stored as 0.
INSTANTIATE_TEST_SUITE_P(Ui, FillAmount,
                         ::testing::Values(FillCase{-0.5f, 0}, FillCase{0, 0}, FillCase{0.25f, 0.25f},
                                           FillCase{1, 1}, FillCase{1.5f, 1},
                                           FillCase{std::numeric_limits<float>::quiet_NaN(), 0}));

TEST_F(LayoutTest, AFilledImageShowsThePartFromItsOrigin) {
    auto* image = Pinned("Bar", nullptr, 0, 0, 200, 40)->Object().AddComponent<Image>("bar");
    image->SetFillAmount(0.25f);
    EXPECT_EQ(image->VisibleRect(), (UiRect{0, 0, 200, 40}));  // a simple picture shows whole
    image->SetType(ImageType::Filled);
    // A quarter of the width, 200 * 0.25 = 50, counted from the left by default.
    EXPECT_EQ(image->VisibleRect(), (UiRect{0, 0, 50, 40}));
    image->SetFillOrigin(ImageFillOrigin::End);
    // The same 50 units at the far end: they start at 200 - 50 = 150.
    EXPECT_EQ(image->VisibleRect(), (UiRect{150, 0, 50, 40}));
    image->SetFillMethod(ImageFillMethod::Vertical);
    // The origin stays at End when the method changes, so a quarter of the height, 10, is shown at
    // the top, from 40 - 10 = 30.
    EXPECT_EQ(image->VisibleRect(), (UiRect{0, 30, 200, 10}));
}

// The nearest canvas is found through the same kept searches: each change to the chain above
// shows in the next query.
TEST_F(LayoutTest, TheNearestCanvasFollowsTheChainAbove) {
    RectTransform* middle = Element("Middle", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    RectTransform* leaf = Element("Leaf", &middle->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    EXPECT_EQ(leaf->GetCanvas(), canvas);
    // The repeated query can be answered from the kept search, which the steps below then have to
    // make invalid.
    EXPECT_EQ(leaf->GetCanvas(), canvas);
    // A canvas of its own on the middle element (a nested canvas, as world canvases are).
    Canvas* nested = middle->Object().AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
    EXPECT_EQ(leaf->GetCanvas(), nested);
    // Removing the nested canvas must uncover the outer one at once, though no object has moved
    // and no frame has run.
    world().Destroy(nested);
    EXPECT_EQ(leaf->GetCanvas(), canvas);
    // Under a plain object (no rectangle) of another canvas: found past the plain level.
    SceneObject* other = world().CreateObject("Other Canvas");
    Canvas* otherCanvas = other->AddComponent<Canvas>();
    SceneObject* plain = world().CreateObject("Plain", other);
    // Re-parents through the scene object, not the rectangle, so the kept search has to notice
    // changes that do not pass through RectTransform.
    leaf->Object().SetParent(plain, true);
    EXPECT_EQ(leaf->GetCanvas(), otherCanvas);
    leaf->Object().SetParent(nullptr, true);
    // A root object has no canvas above it, and the result is null rather than the last canvas
    // found.
    EXPECT_EQ(leaf->GetCanvas(), nullptr);
}

// A rectangle keeps what it found of its parent's rectangle and of its own canvas while
// neither can have changed. Each way they can change must show in the very next query, with
// no frame in between: the element is 40 units smaller than its parent rectangle each way.
struct ChainCase {
    // Names the case in the test's name and in the printed parameter.
    const char* name;
    // Arranges the scene and returns the element whose size is asked.
    std::function<RectTransform*(UiTest&)> arrange;
    // The size expected before the change. It is asked for twice, so that a kept answer exists
    // when the change comes.
    Vec2 before;
    // Changes what the element's rectangle depends on; returns the rectangle to ask then.
    std::function<RectTransform*(UiTest&, RectTransform&)> change;
    Vec2 after;
};

// GoogleTest finds this overload through the parameter's namespace and prints the name instead of
// the raw bytes of the struct, which holds std::function members.
void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.name;
}

// The helpers are public because the lambdas in the table call them from outside the class. Those
// lambdas get a UiTest&, since ChainCase is declared before this class, and cast it back; the cast
// holds because the test body passes itself.
class KeptChain : public UiTest, public ::testing::WithParamInterface<ChainCase> {
public:
    // A stretched element 40 units inside its parent.
    RectTransform* Inner(SceneObject* parent) {
        // With anchors stretched over the parent, a size delta of -40 gives the parent's size less
        // 40, so a 400 by 400 parent gives 360 by 360.
        return Element("Inner", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40});
    }
    RectTransform* Box(const char* name, Vec2 size) {
        return Element(name, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    }
};

TEST_P(KeptChain, TheNextQuerySeesTheChange) {
    const ChainCase& c = GetParam();
    RectTransform* element = c.arrange(*this);
    EXPECT_EQ(element->Size(), c.before);
    EXPECT_EQ(element->Size(), c.before);  // asked twice: now answered from what was kept
    // The change may hand back another rectangle than the one arranged: the copy case asks the new
    // object, not its source.
    RectTransform* asked = c.change(*this, *element);
    EXPECT_EQ(asked->Size(), c.after);
}

// A parent without a rectangle counts as having no size, which leaves the bare delta of -40 by
// -40. An object that carries a canvas of its own takes the whole screen, 1080 by 1920, whatever
// its parent and delta say, and returns to 360 by 360 once that canvas is destroyed.
INSTANTIATE_TEST_SUITE_P(
    Ui, KeptChain,
    ::testing::Values(ChainCase{
                          "ParentGainsARectangle",
                          [](UiTest& test) {
                              return static_cast<KeptChain&>(test).Inner(
                                  test.world().CreateObject("Plain", test.canvasObject));
                          },
                          {-40, -40},
                          [](UiTest&, RectTransform& e) {
                              // Only the parent changes here; the element itself is not touched.
                              // Its next size must be 300 - 40 by 200 - 40.
                              e.Object().Parent()->AddComponent<RectTransform>()->SetSizeDelta({300, 200});
                              return &e;
                          },
                          {260, 160}},
                      ChainCase{"ParentsRectangleDestroyed",
                                [](UiTest& test) {
                                    auto& s = static_cast<KeptChain&>(test);
                                    return s.Inner(&s.Box("Parent", {400, 400})->Object());
                                },
                                {360, 360},
                                [](UiTest& test, RectTransform& e) {
                                    // Destroys just the rectangle component. The parent object
                                    // stays in the chain, so the change cannot be noticed by
                                    // comparing parents.
                                    test.world().Destroy(e.Object().Parent()->GetComponent<RectTransform>());
                                    return &e;
                                },
                                {-40, -40}},
                      ChainCase{"MovedUnderAnotherParent",
                                [](UiTest& test) {
                                    auto& s = static_cast<KeptChain&>(test);
                                    // Not kept in a variable, because the change step looks it up
                                    // again by this name.
                                    s.Box("Other", {200, 300});
                                    return s.Inner(&s.Box("Parent", {400, 400})->Object());
                                },
                                {360, 360},
                                [](UiTest& test, RectTransform& e) {
                                    // Keeping the place does not keep the size: the delta of -40
                                    // now applies to the 200 by 300 box and gives 160 by 260.
                                    e.Object().SetParent(test.world().FindByName("Other"), true);
                                    return &e;
                                },
                                {160, 260}},
                      ChainCase{"ACanvasJoinsTheObject",
                                [](UiTest& test) {
                                    auto& s = static_cast<KeptChain&>(test);
                                    return s.Inner(&s.Box("Parent", {400, 400})->Object());
                                },
                                {360, 360},
                                [](UiTest&, RectTransform& e) {
                                    e.Object().AddComponent<Canvas>();
                                    return &e;
                                },
                                {1080, 1920}},
                      ChainCase{"ItsCanvasDestroyed",
                                [](UiTest& test) {
                                    auto& s = static_cast<KeptChain&>(test);
                                    RectTransform* inner = s.Inner(&s.Box("Parent", {400, 400})->Object());
                                    inner->Object().AddComponent<Canvas>();
                                    return inner;
                                },
                                {1080, 1920},
                                [](UiTest& test, RectTransform& e) {
                                    test.world().Destroy(e.Object().GetComponent<Canvas>());
                                    return &e;
                                },
                                {360, 360}},
                      ChainCase{"ACopyUnderAnotherParent",
                                [](UiTest& test) {
                                    auto& s = static_cast<KeptChain&>(test);
                                    s.Box("Other", {200, 300});
                                    return s.Inner(&s.Box("Parent", {400, 400})->Object());
                                },
                                {360, 360},
                                [](UiTest& test, RectTransform& e) {
                                    // The source has already been queried twice, so whatever it
                                    // kept about its old parent must not serve the copy, which
                                    // sits under the 200 by 300 box.
                                    SceneObject* copy = test.world().Instantiate(
                                        e.Object(), test.world().FindByName("Other"));
                                    return copy->GetComponent<RectTransform>();
                                },
                                {160, 260}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace epoch
