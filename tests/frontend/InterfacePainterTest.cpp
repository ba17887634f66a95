/*
 * Checks the quads that the interface painter produces, without drawing them on a screen. A test
 * builds a small tree of canvases and elements, paints it into a QuadBatch and reads back
 * positions, colours, texture coordinates and texture runs. Quads lie in the batch in drawing
 * order, four vertices each, so a test finds an element's parts by counting the quads painted
 * before it. One painter serves all the paints of a test, which lets a later paint continue a
 * movement begun in an earlier one. Two further tests look up picture names directly, with no
 * scene.
 */
#include "app/frontend/InterfacePainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/frontend/GlyphAtlas.h"
#include "app/frontend/PictureStyle.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

// Resolves one named texture, as the renderer would a camera's picture.
class OneTexture final : public TextureLookup {
public:
    std::uint32_t TextureOf(const RenderTexture&) override { return 0; }
    // Only "portal" resolves. Zero means no such texture, which leaves the painter to fall back to
    // a flat quad.
    std::uint32_t TextureNamed(std::string_view name) override { return name == "portal" ? 42u : 0u; }
};

// A screen the size of the reference resolution, so interface units are pixels.
class InterfacePainterTest : public ::testing::Test {
protected:
    InterfacePainterTest()
        : scene(1080, 1920),
          atlas(scene.engine.GetLog(), FontFamily::Of(scene.engine).Regular().FontData(),
                FontFamily::Of(scene.engine).Bold().FontData()),
          mesher(FontFamily::Of(scene.engine), atlas),
          painter(mesher) {}

    SceneObject* AddCanvas(int sortOrder = 0, CanvasRenderMode mode = CanvasRenderMode::ScreenSpace) {
        SceneObject* object = scene.engine.GetWorld().CreateObject("Canvas");
        // Canvases with equal sort orders are told apart by when they were enabled, so the order
        // of calls to this helper can decide what lies on top.
        object->AddComponent<Canvas>(mode)->SetSortOrder(sortOrder);
        return object;
    }
    // A rectangle centred on the parent's centre, moved by `offset`.
    SceneObject* AddRect(SceneObject* parent, Vec2 size, Vec2 offset = {}) {
        SceneObject* object = scene.engine.GetWorld().CreateObject("Element", parent);
        auto* rect = object->AddComponent<RectTransform>();
        // The anchors keep their defaults, which meet in the parent's centre, so the size delta is
        // the element's whole size and the anchored position its distance from that centre.
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(offset);
        return object;
    }
    Image* AddImage(SceneObject* parent, Vec2 size, UiColor color, Vec2 offset = {}) {
        Image* image = AddRect(parent, size, offset)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Each call starts a fresh batch, so two results can be compared, but the painter is shared
    // and keeps what it remembers between paints. Without a lookup, no camera picture can be
    // resolved.
    QuadBatch PaintScreen(TextureLookup* textures = nullptr) {
        QuadBatch batch;
        painter.PaintScreen(UiSystem::Of(scene.engine), batch, textures);
        return batch;
    }
    static Color ColorOf(const QuadBatch& batch, std::size_t quad) {
        // Reads only the quad's first vertex, so it speaks for the whole quad only where all four
        // share a colour. Channels are bytes, so a result is exact to 1/255 at best.
        const QuadBatch::Vertex& v = batch.Vertices()[quad * 4];
        return {v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f};
    }
    static float QuadWidth(const QuadBatch& batch, std::size_t quad) {
        const auto& v = batch.Vertices();
        // Vertex 0 is the bottom left and vertex 2 the top right, so this is a width only for a
        // quad that has not been turned.
        return v[quad * 4 + 2].x - v[quad * 4].x;
    }
    static float QuadHeight(const QuadBatch& batch, std::size_t quad) {
        const auto& v = batch.Vertices();
        return v[quad * 4 + 2].y - v[quad * 4].y;
    }
    static Vec2 UvOf(const QuadBatch::Vertex& v) { return {v.u, v.v}; }
    // Checks that quads first..first+count-1 are the parts of a rounded rectangle
    // from (left, bottom) to (right, top) with corners of `radius`: axis-aligned
    // parts that tile it exactly (the straight cuts at one radius from each side),
    // corners sampling the atlas's disc from its square's corner to its middle, the
    // edges its rim straight across and the middle its solid centre.
    static void ExpectRoundedParts(const QuadBatch& batch, std::size_t first, std::size_t count, float left,
                                   float bottom, float right, float top, float radius) {
        const Vec2 rim = GlyphAtlas::kDiscUvTopLeft;
        const Vec2 centre = GlyphAtlas::kDiscUvCenter;
        // The four cuts on each axis bound a grid of three by three parts. A 200x100 button
        // centred at 540, 960 with radius 22 is cut at x = 440, 462, 618, 640. When the radius is
        // half the side the two inner cuts fall together, which leaves only the four corners.
        const float xs[4] = {left, left + radius, right - radius, right};
        const float ys[4] = {bottom, bottom + radius, top - radius, top};
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        // Where a cut lies on the disc: the outline on its rim, the inner cuts on its middle.
        auto onDisc = [&](float at, const float cuts[4], float rimUv, float centreUv) {
            // Applied to each axis on its own, this covers every kind of part: a corner runs from
            // rim to middle on both axes, an edge on one axis only, and the middle part stays at
            // the disc's centre throughout.
            return near(at, cuts[0]) || near(at, cuts[3]) ? rimUv : centreUv;
        };
        // Corners lying on the cuts do not prove that every part is there, so the areas are summed
        // as well: a part left out or painted twice changes the total, which is 20000 for a
        // 200x100 button.
        float area = 0;
        for (std::size_t q = first; q < first + count; ++q) {
            const QuadBatch::Vertex* v = &batch.Vertices()[q * 4];
            // Axis-aligned: bottom left, top left, top right, bottom right.
            EXPECT_FLOAT_EQ(v[0].x, v[1].x);
            EXPECT_FLOAT_EQ(v[2].x, v[3].x);
            EXPECT_FLOAT_EQ(v[0].y, v[3].y);
            EXPECT_FLOAT_EQ(v[1].y, v[2].y);
            for (int i = 0; i < 4; ++i) {
                const bool onCutX =
                    std::any_of(std::begin(xs), std::end(xs), [&](float x) { return near(v[i].x, x); });
                const bool onCutY =
                    std::any_of(std::begin(ys), std::end(ys), [&](float y) { return near(v[i].y, y); });
                EXPECT_TRUE(onCutX && onCutY)
                    << "quad " << q << " corner " << i << " at " << v[i].x << ", " << v[i].y;
                EXPECT_NEAR(v[i].u, onDisc(v[i].x, xs, rim.x, centre.x), 1e-6f)
                    << "quad " << q << " corner " << i;
                EXPECT_NEAR(v[i].v, onDisc(v[i].y, ys, rim.y, centre.y), 1e-6f)
                    << "quad " << q << " corner " << i;
            }
            area += QuadWidth(batch, q) * QuadHeight(batch, q);
        }
        EXPECT_NEAR(area, (right - left) * (top - bottom), 0.01f) << "the parts tile the rectangle";
    }

    // The order of these members matters: the atlas takes font data from the scene's engine, the
    // mesher uses the atlas and the painter uses the mesher, so each must be constructed after the
    // one it depends on and destroyed before it.
    test::SceneFixture scene;
    GlyphAtlas atlas;
    TextMesher mesher;
    InterfacePainter painter;
};

TEST_F(InterfacePainterTest, ImageCoversItsRectangleInScreenPixels) {
    SceneObject* canvas = AddCanvas();
    // Interface y grows upwards, so -400 puts the image below the centre: it spans 740 to 940
    // across and 510 to 610 up.
    AddImage(canvas, {200, 100}, {1, 0, 0, 1}, {300, -400});
    const QuadBatch batch = PaintScreen();
    ASSERT_EQ(batch.QuadCount(), 1u);
    const auto& v = batch.Vertices();
    // Bottom left, then clockwise; the canvas centre is the screen centre (540, 960).
    EXPECT_FLOAT_EQ(v[0].x, 540 + 300 - 100);
    EXPECT_FLOAT_EQ(v[0].y, 960 - 400 - 50);
    EXPECT_FLOAT_EQ(v[2].x, 540 + 300 + 100);
    EXPECT_FLOAT_EQ(v[2].y, 960 - 400 + 50);
    EXPECT_EQ(v[0].r, 255);
    EXPECT_EQ(v[0].g, 0);
}

TEST_F(InterfacePainterTest, FilledImageShowsOnlyItsFilledPart) {
    SceneObject* canvas = AddCanvas();
    Image* bar = AddImage(canvas, {400, 40}, {1, 1, 1, 1});
    bar->SetType(ImageType::Filled);
    // Filling from the end keeps the right edge in place and moves the left one: a quarter of 400
    // is 100, so the quad spans 640 to 740.
    bar->SetFillOrigin(ImageFillOrigin::End);
    bar->SetFillAmount(0.25f);
    const QuadBatch batch = PaintScreen();
    ASSERT_EQ(batch.QuadCount(), 1u);
    EXPECT_FLOAT_EQ(QuadWidth(batch, 0), 100);
    EXPECT_FLOAT_EQ(batch.Vertices()[2].x, 540 + 200) << "filled from the right";
    // An empty bar must give no quad at all, not one of zero width.
    bar->SetFillAmount(0);
    EXPECT_TRUE(PaintScreen().Empty());
}

TEST_F(InterfacePainterTest, CanvasesDrawBySortOrderAndChildrenOverTheirParents) {
    // The canvases are created out of drawing order, so sorting is needed to get the expected
    // result: -1 comes first, then the two canvases of order 5.
    SceneObject* top = AddCanvas(5);
    SceneObject* bottom = AddCanvas(-1);
    SceneObject* tie = AddCanvas(5);  // same order as `top`, enabled later: above it
    AddImage(top, {10, 10}, {0, 1, 0, 1});
    SceneObject* parent = AddRect(bottom, {50, 50});
    parent->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    AddImage(parent, {10, 10}, {0, 0, 1, 1});
    AddImage(tie, {10, 10}, {1, 1, 0, 1});
    const QuadBatch batch = PaintScreen();
    ASSERT_EQ(batch.QuadCount(), 4u);
    EXPECT_EQ(ColorOf(batch, 0), Color(1, 0, 0, 1));  // the low canvas's parent
    EXPECT_EQ(ColorOf(batch, 1), Color(0, 0, 1, 1));  // ...then its child
    EXPECT_EQ(ColorOf(batch, 2), Color(0, 1, 0, 1));
    EXPECT_EQ(ColorOf(batch, 3), Color(1, 1, 0, 1));
}

TEST_F(InterfacePainterTest, HiddenObjectsAndDisabledElementsAreNotDrawn) {
    SceneObject* canvas = AddCanvas();
    SceneObject* hidden = AddRect(canvas, {100, 100});
    hidden->AddComponent<Image>();
    AddImage(hidden, {20, 20}, {1, 1, 1, 1});  // under an inactive parent
    // Switching off the parent must hide its child as well, although the child itself was never
    // switched off.
    hidden->SetActive(false);
    AddImage(canvas, {20, 20}, {1, 1, 1, 1})->SetEnabled(false);
    // This canvas has an enabled image, so only the disabled Canvas component can keep it from
    // being drawn.
    SceneObject* offCanvas = AddCanvas();
    AddImage(offCanvas, {20, 20}, {1, 1, 1, 1});
    offCanvas->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(PaintScreen().Empty());
}

TEST_F(InterfacePainterTest, PressedButtonIsTintedUntilReleased) {
    SceneObject* canvas = AddCanvas();
    SceneObject* object = AddRect(canvas, {300, 120});
    Image* image = object->AddComponent<Image>("ui/button");
    image->SetColor({1, 1, 1, 1});
    object->AddComponent<Button>();
    // The unpressed colour is measured, not assumed, because the picture's own tint is already in
    // it.
    const Color normal = ColorOf(PaintScreen(), 0);

    Input& input = Input::Of(scene.engine);
    // The button is centred on the screen, so this point hits it. The press reaches the button
    // only with the tick that follows.
    input.PushEvent(PointerEvent::Press({540, 960}));
    scene.engine.Tick(1.0f / 60);
    const Color pressed = ColorOf(PaintScreen(), 0);
    // Both colours were rounded to bytes, so the product may be off by one step of 1/255.
    EXPECT_NEAR(pressed.r, normal.r * InterfacePainter::Tint(ButtonState::Pressed).r, 1.0f / 255);
    EXPECT_LT(pressed.r, normal.r);

    input.PushEvent(PointerEvent::Release({540, 960}));
    scene.engine.Tick(1.0f / 60);
    // The check comes after a second tick, so the tint need not lift in the very frame of the
    // release. It also asks only for a brighter colour than the pressed one, not for a full return
    // to normal.
    scene.engine.Tick(1.0f / 60);
    EXPECT_GT(ColorOf(PaintScreen(), 0).r, pressed.r);

    object->GetComponent<Button>()->SetInteractable(false);
    EXPECT_LT(ColorOf(PaintScreen(), 0).a, 1.0f) << "a disabled button fades";
}

TEST_F(InterfacePainterTest, PicturesTakeTheShapeTheirNameAsksFor) {
    SceneObject* canvas = AddCanvas();
    // The three pictures overlap, but their quads stay apart in the batch in the order of adding:
    // quad 0, quads 1 to 4 and quads 5 to 13.
    AddRect(canvas, {200, 100})->AddComponent<Image>("ui/backdrop");
    AddRect(canvas, {100, 100})->AddComponent<Image>("ui/button_round");
    AddRect(canvas, {200, 100})->AddComponent<Image>("ui/button_yellow");
    const QuadBatch batch = PaintScreen();
    // The backdrop is one flat quad; the disc is its four corners; the button is a
    // nine-part rectangle.
    ASSERT_EQ(batch.QuadCount(), 1u + 4u + 9u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(UvOf(batch.Vertices()[i]), QuadBatch::kSolidUv) << "a backdrop stays square and flat";
    // The round button: corners of half its side, meeting in its middle.
    ExpectRoundedParts(batch, 1, 4, 490, 910, 590, 1010, 50);
    // The button's corner radius is a fraction of its height: 22 units of a 100-unit side.
    ExpectRoundedParts(batch, 5, 9, 440, 910, 640, 1010, 100 * InterfacePainter::kCornerFraction);
    // The image's own colour was never set, so the tint from the picture's name must come through
    // unchanged in all nine parts.
    for (std::size_t q = 5; q < 14; ++q)
        EXPECT_EQ(ColorOf(batch, q), PictureStyle::For("ui/button_yellow").tint) << "quad " << q;
}

TEST_F(InterfacePainterTest, LargePanelsKeepSmallCorners) {
    SceneObject* canvas = AddCanvas();
    // At the button's fraction of 0.22, even the 1000-unit side would give a radius of 220, so the
    // upper limit on the radius applies instead. The card spans 540 - 500 = 40 to 1040 across and
    // 960 - 700 = 260 to 1660 up.
    AddRect(canvas, {1000, 1400})->AddComponent<Image>("ui/panel_light");
    const QuadBatch batch = PaintScreen();
    // The card's shadow, then the card, nine parts each.
    ASSERT_EQ(batch.QuadCount(), 18u);
    // The card's parts start at quad 9 because its shadow has to be painted first to lie beneath
    // it.
    ExpectRoundedParts(batch, 9, 9, 40, 260, 1040, 1660, InterfacePainter::kMaxCornerRadius);
    // The shadow is black and less than half opaque.
    EXPECT_EQ(ColorOf(batch, 0).r, 0.0f);
    EXPECT_LT(ColorOf(batch, 0).a, 0.5f);
    EXPECT_LT(batch.Vertices()[0].y, batch.Vertices()[9 * 4].y) << "the shadow falls below the card";
}

TEST_F(InterfacePainterTest, TurnedIconBarsKeepTheirPartsOnTheTurnedRectangle) {
    // The close icon's two bars lie at 45 degrees: their parts turn with them and
    // still tile each bar, so the cross shows no seam and no gap.
    SceneObject* canvas = AddCanvas();
    AddRect(canvas, {100, 100})->AddComponent<Image>("ui/button_close");
    const QuadBatch batch = PaintScreen();
    ASSERT_GT(batch.QuadCount(), 9u);
    // The last bar: the last quads after the close button's own shape.
    const std::size_t parts = 9;
    const std::size_t first = batch.QuadCount() - parts;
    // The helper for rounded parts expects upright quads, so this test sums the turned parts
    // itself. The bar should measure 0.2 * 50 = 10 by 1.05 * 50 = 52.5, which makes 525.
    float area = 0;
    for (std::size_t q = first; q < first + parts; ++q) {
        const QuadBatch::Vertex* v = &batch.Vertices()[q * 4];
        // Two edges of the part from its first corner: a runs to the last vertex and b to the
        // second.
        const Vec2 a{v[3].x - v[0].x, v[3].y - v[0].y};
        const Vec2 b{v[1].x - v[0].x, v[1].y - v[0].y};
        // An edge at 45 degrees goes as far across as it goes up or down, whichever way the bar
        // leans.
        EXPECT_NEAR(std::fabs(a.x), std::fabs(a.y), 1e-3f) << "turned by 45 degrees, quad " << q;
        // The cross product of two adjacent edges gives the part's area at any angle, where width
        // times height from opposite corners would not.
        area += std::fabs(a.x * b.y - a.y * b.x);
    }
    // 0.2 x 1.05 of the icon's half side (50 units).
    EXPECT_NEAR(area, 0.2f * 50 * 1.05f * 50, 0.5f);
    // Each part's corners are its neighbours' corners: the middle part shares all four.
    const QuadBatch::Vertex* middle = &batch.Vertices()[(first + 4) * 4];
    for (int corner = 0; corner < 4; ++corner) {
        // In a grid of three by three, the fifth part is the middle one, and each of its corners
        // is also a corner of two edge parts and one corner part, hence three.
        int shared = 0;
        for (std::size_t q = first; q < first + parts; ++q) {
            if (q == first + 4) continue;
            for (int i = 0; i < 4; ++i) {
                const QuadBatch::Vertex& w = batch.Vertices()[q * 4 + static_cast<std::size_t>(i)];
                // Compared exactly, with no tolerance: neighbours whose shared corner differs even
                // by rounding could show a hairline gap between them.
                if (w.x == middle[corner].x && w.y == middle[corner].y) ++shared;
            }
        }
        EXPECT_EQ(shared, 3) << "the middle's corner " << corner << " is exactly three neighbours' corner";
    }
}

TEST_F(InterfacePainterTest, IconsAreDrawnInsideTheirPictureAndNamedIconsDiffer) {
    const char* icons[] = {"ui/icon_settings",  "ui/icon_pause",   "ui/icon_sound_on", "ui/icon_sound_off",
                           "ui/icon_vibration", "ui/button_close", "ui/money_icon",    "ui/hand",
                           "ui/icon_fire_rate", "ui/icon_range",   "ui/icon_power",    "ui/icon_age",
                           "ui/icon_income",    "ui/icon_restart", "ui/icon_home",     "ui/icon_play",
                           "ui/icon_weapon"};
    // A set keeps equal outlines once, so if two icons had the same drawing its size would fall
    // below the number of names.
    std::set<std::vector<float>> shapes;
    for (const char* icon : icons) {
        // Each icon gets a canvas of its own, which is switched off at the end of the round.
        // Otherwise the next paint would contain the earlier icons too.
        SceneObject* canvas = AddCanvas();
        SceneObject* object = AddRect(canvas, {100, 100});
        object->AddComponent<Image>(icon);
        const QuadBatch batch = PaintScreen();
        EXPECT_GE(batch.QuadCount(), 1u) << icon;
        std::vector<float> outline;
        for (const QuadBatch::Vertex& v : batch.Vertices()) {
            // Centred at (540, 960): every corner within the 100-unit picture, bars' round ends allowed.
            EXPECT_LE(std::fabs(v.x - 540), 52.0f) << icon;
            EXPECT_LE(std::fabs(v.y - 960), 52.0f) << icon;
            // Whole pixels help keep float noise from passing for a different drawing. Only
            // positions are recorded, so icons that differ just in colour or texture coordinates
            // would count as the same.
            outline.push_back(std::round(v.x));
            outline.push_back(std::round(v.y));
        }
        shapes.insert(outline);
        canvas->SetActive(false);
    }
    EXPECT_EQ(shapes.size(), std::size(icons)) << "every icon has its own drawing";
}

TEST_F(InterfacePainterTest, ASwitchKnobSlidesToItsSide) {
    SceneObject* canvas = AddCanvas();
    Image* image = AddRect(canvas, {220, 120})->AddComponent<Image>("ui/toggle_on");
    // Each call paints once, and painting is what moves the knob here, since no engine tick runs
    // between the calls. The number of calls is therefore part of the test.
    auto knobX = [&] {
        const QuadBatch batch = PaintScreen();
        // Track (a pill: two rounded ends and a middle, six parts), knob shadow,
        // knob (discs, four parts each): the knob's centre, where its parts meet.
        EXPECT_EQ(batch.QuadCount(), 6u + 4u + 4u);
        // Quad 10 is the first of the knob's four, after six for the track and four for the
        // shadow, and its vertex 2, the top right, is the point where the four meet.
        return batch.Vertices()[10 * 4 + 2].x;
    };
    // The very first paint must show the knob at rest on its side, with no slide, because the
    // final position is compared with this one.
    const float on = knobX();
    EXPECT_GT(on, 540) << "on: the knob is on the right";
    // The picture is changed on the same Image, so the painter can go on from where the knob was
    // last drawn.
    image->SetPicture("ui/toggle_off");
    // After one paint with the new picture the knob has left its place but not yet passed the
    // middle.
    const float step = knobX();
    EXPECT_LT(step, on);
    EXPECT_GT(step, 540) << "it slides, it does not jump";
    // Ten more paints must be enough to finish the slide. The end position then mirrors the first
    // one about the centre at 540.
    for (int i = 0; i < 10; ++i) knobX();
    const float off = knobX();
    EXPECT_NEAR(off - 540, 540 - on, 0.01f) << "and ends on the left";
}

TEST(PictureStyle, SpecificWordsWinOverGeneralOnes) {
    // The name also contains "button", which alone gives a rounded shape, as the third check
    // shows, so the more specific word has to win.
    EXPECT_EQ(PictureStyle::For("ui/button_round").shape, PictureStyle::Shape::Disc);
    EXPECT_EQ(PictureStyle::For("ui/button_green").tint, Color::FromHex(0x4CC46AFF));
    EXPECT_EQ(PictureStyle::For("ui/button").shape, PictureStyle::Shape::Rounded);
    EXPECT_EQ(PictureStyle::For("ui/slider_fill").tint, Color::FromHex(0xFFC83DFF));
    // A name with no known word still gets a usable style: a plain rectangle in white, a tint that
    // changes nothing when multiplied with a colour.
    const PictureStyle unknown = PictureStyle::For("art/mystery");
    EXPECT_EQ(unknown.shape, PictureStyle::Shape::Rectangle);
    EXPECT_EQ(unknown.tint, Color::White());
}

// Every icon the shipped content names gets a drawing of its own, never the plain
// ink disc that stands in for an unknown icon.
TEST(PictureStyle, EveryIconTheContentNamesIsDrawn) {
    std::vector<std::string> names;
    std::function<void(const nlohmann::json&, const std::string&)> collect = [&](const nlohmann::json& j,
                                                                                 const std::string& key) {
        // The key travels down with the recursion, and arrays pass on their own, so each string in
        // a list under "gunSprites" is taken as if it stood directly under that key. Strings under
        // other keys are skipped.
        if (j.is_string() && (key == "picture" || key == "upgradeImage" || key == "gunSprites"))
            names.push_back(j.get<std::string>());
        else if (j.is_object())
            for (const auto& [k, v] : j.items()) collect(v, k);
        else if (j.is_array())
            for (const auto& v : j) collect(v, key);
    };
    for (const char* file : {"ui/layout.json", "config/upgrades.json", "config/ages.json"}) {
        std::ifstream in(std::string(EPOCH_SHIPPED_CONTENT_DIR) + "/" + file);
        // A file that cannot be opened stops the test here, before the parser is given an
        // unreadable stream.
        ASSERT_TRUE(in) << file;
        collect(nlohmann::json::parse(in), "");
    }
    int icons = 0;
    for (const std::string& name : names) {
        // Only names containing "icon" are checked, since backgrounds and plain buttons rightly
        // have no icon.
        if (name.find("icon") == std::string::npos) continue;
        ++icons;
        EXPECT_NE(PictureStyle::For(name).icon, PictureStyle::Icon::None) << name << " draws as a blank disc";
    }
    // Guards against passing with nothing checked, for instance if the keys in the content were
    // renamed. A name used twice counts twice.
    EXPECT_GT(icons, 20);
}

TEST_F(InterfacePainterTest, TextIsLaidOutInItsRectangle) {
    SceneObject* canvas = AddCanvas();
    SceneObject* object = AddRect(canvas, {600, 200}, {0, 500});
    Text* text = object->AddComponent<Text>("LEVEL 7");
    text->SetFontSize(80);
    text->SetAlignment(TextAlignment::UpperLeft);
    const QuadBatch batch = PaintScreen();
    // Seven characters but six quads, because the space draws nothing.
    ASSERT_EQ(batch.QuadCount(), 6u);
    // Starting from opposite extremes makes the first vertex replace both values.
    float left = 1e9f, top = -1e9f;
    for (const QuadBatch::Vertex& v : batch.Vertices()) {
        left = std::min(left, v.x);
        top = std::max(top, v.y);
    }
    // The rectangle spans 240 to 840 across and 1360 to 1560 up. The first letter may start up to
    // 80 * 0.15 = 12 pixels from the left edge, to allow for the space a font leaves beside a
    // glyph, and the top must lie within one font size of the upper edge.
    EXPECT_NEAR(left, 540 - 300, 80 * 0.15f);
    EXPECT_LE(top, 960 + 500 + 100);
    EXPECT_GT(top, 960 + 500 + 100 - 80);
    EXPECT_EQ(ColorOf(batch, 0), Color(0, 0, 0, 1)) << "labels are black unless coloured";
}

TEST_F(InterfacePainterTest, CameraPictureUsesItsTextureAndUvRectangle) {
    SceneObject* canvas = AddCanvas();
    RawImage* raw = AddRect(canvas, {100, 100})->AddComponent<RawImage>("portal");
    // The rectangle is given as x, y, width and height, so the right edge samples at 0.25 + 0.5 =
    // 0.75.
    raw->SetUvRect({0.25f, 0, 0.5f, 1});
    AddRect(canvas, {100, 100})->AddComponent<RawImage>("nowhere");
    OneTexture textures;
    const QuadBatch batch = PaintScreen(&textures);
    // The two pictures use different textures, so they cannot share a run.
    ASSERT_EQ(batch.Runs().size(), 2u);
    EXPECT_EQ(batch.Runs()[0].texture, 42u);
    EXPECT_EQ(batch.Runs()[1].texture, QuadBatch::kAtlas) << "an unknown picture draws flat";
    const auto& v = batch.Vertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);  // bottom left
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);  // top right
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
}

TEST_F(InterfacePainterTest, WorldCanvasesDrawInTheWorldForCamerasThatSeeTheirLayer) {
    SceneObject* canvas = AddCanvas(0, CanvasRenderMode::WorldSpace);
    // A canvas in the world is measured in world units, so this one is 2 wide and 0.5 high.
    // Centred at 0, 3, 10, its bottom left corner is at -1, 2.75, 10.
    canvas->GetComponent<RectTransform>()->SetSizeDelta({2, 0.5f});
    canvas->GetTransform().SetPosition({0, 3, 10});
    AddImage(canvas, {2, 0.5f}, {0, 1, 0, 1});
    // Set after the image was added, so that the child gets the layer along with the canvas.
    canvas->SetLayerRecursively(4);
    EXPECT_TRUE(PaintScreen().Empty());

    QuadBatch world;
    // The mask has one bit for each layer, so 1 << 4 is a camera that sees layer 4 alone.
    painter.PaintWorld(UiSystem::Of(scene.engine), world, 1u << 4, nullptr);
    ASSERT_EQ(world.QuadCount(), 1u);
    EXPECT_FLOAT_EQ(world.Vertices()[0].x, -1);
    EXPECT_FLOAT_EQ(world.Vertices()[0].y, 2.75f);
    EXPECT_FLOAT_EQ(world.Vertices()[0].z, 10);
    // Without clearing, the quad from the first paint would still be there and the check for an
    // empty batch would fail.
    world.Clear();
    // The inverted mask sees every layer but 4, so only the layer can be the reason that nothing
    // is painted.
    painter.PaintWorld(UiSystem::Of(scene.engine), world, ~(1u << 4), nullptr);
    EXPECT_TRUE(world.Empty());
}

}  // namespace
}  // namespace epoch
