/*
 * Turns the interface's canvases into quads in a QuadBatch, relying on later quads covering
 * earlier ones. Paint gathers the active canvases of one sort, orders them and walks each object
 * tree with PaintObject, parents before children. An image becomes an optional shadow, a shape and
 * an icon; a raw image becomes one quad; a label goes through the text mesher. The screen and
 * world passes share this path and differ in the layout refresh and the layer test. The sliding
 * switch knobs are the state that carries over from one frame to the next.
 */
#include "app/frontend/InterfacePainter.h"

#include <algorithm>
#include <cmath>

#include "app/frontend/PictureStyle.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

namespace {

Color ToColor(const UiColor& c) {
    return {c.r, c.g, c.b, c.a};
}

bool OnLayer(const SceneObject& object, std::uint32_t mask) {
    // A layer outside 0 to 31 has no bit in the mask, and shifting by it would be undefined, so it
    // counts as not drawn. Layer 5 needs bit 0x20.
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// The four corners of a local rectangle through the object's placement.
std::array<Vec3, 4> Corners(const Mat4& toWorld, const UiRect& r) {
    // Bottom left, top left, top right, bottom right with y up, the same order that IconPen passes
    // for its bars.
    return {toWorld.MultiplyPoint({r.x, r.y, 0}), toWorld.MultiplyPoint({r.x, r.y + r.height, 0}),
            toWorld.MultiplyPoint({r.x + r.width, r.y + r.height, 0}),
            toWorld.MultiplyPoint({r.x + r.width, r.y, 0})};
}

// Draws shapes in an icon's own square: coordinates from -1 to 1 across the shorter
// side of the picture, y up, angles in degrees counter-clockwise.
class IconPen {
public:
    // The unit is half the shorter side, so icons keep their proportions in a wide picture: in 100
    // x 60 it is 30, and the point (1, 0) lies 30 right of the centre. The pen keeps references to
    // the batch and the placement, which must outlive it.
    IconPen(QuadBatch& quads, const Mat4& placement, const UiRect& r)
        : batch(quads),
          toWorld(placement),
          center{r.x + r.width * 0.5f, r.y + r.height * 0.5f},
          unit(std::min(r.width, r.height) * 0.5f) {}

    // A bar of full size w x h, rounded by `round` (0 square, 1 fully round ends).
    void Bar(float x, float y, float w, float h, float degrees, const Color& color,
             float round = 0.3f) const {
        const float radians = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float hw = w * 0.5f;
        const float hh = h * 0.5f;
        // Turns the offset about the bar's own centre first and moves it to (x, y) afterwards, so
        // a bar spins in place.
        auto corner = [&](float dx, float dy) { return Point(x + dx * c - dy * s, y + dx * s + dy * c); };
        const std::array<Vec3, 4> corners{corner(-hw, -hh), corner(-hw, hh), corner(hw, hh), corner(hw, -hh)};
        batch.AddRounded(corners, {hw * unit, hh * unit}, std::min(hw, hh) * round * unit, color);
    }
    // A square bar with fully round corners has a corner radius equal to its half side, which
    // makes it a circle.
    void Disc(float x, float y, float radius, const Color& color) const {
        Bar(x, y, radius * 2, radius * 2, 0, color, 1.0f);
    }
    // Any four corners, bottom left first and clockwise (a triangle repeats one).
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Color& color) const {
        batch.Add({Point(a.x, a.y), Point(b.x, b.y), Point(c.x, c.y), Point(d.x, d.y)}, QuadBatch::kSolidUv,
                  QuadBatch::kSolidUv, color);
    }
    // An arc of short bars about (x, y).
    void Arc(float x, float y, float radius, float from, float to, int pieces, float width,
             const Color& color) const {
        for (int i = 0; i < pieces; ++i) {
            // The half step puts each bar in the middle of its slice: three pieces from -45 to 45
            // sit at -30, 0 and 30 degrees.
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(pieces);
            const float a = (from + (to - from) * t) * 3.14159265f / 180.0f;
            // The chord of one slice plus the bar's width, so that neighbours overlap and leave no
            // gaps. Radius 0.38 with 30 degree slices gives 2 * 0.38 * sin(15) = 0.197, and with
            // width 0.13 a length of 0.327.
            const float length =
                2 * radius * std::sin(std::fabs(to - from) * 3.14159265f / 360.0f / pieces) + width;
            // Turning the bar by its own position angle points its width along the radius and its
            // length along the arc. Bar takes degrees, so the angle is worked out again without
            // the radian factor.
            Bar(x + radius * std::cos(a), y + radius * std::sin(a), width, length, (from + (to - from) * t),
                color, 0.5f);
        }
    }

private:
    Vec3 Point(float x, float y) const {
        return toWorld.MultiplyPoint({center.x + x * unit, center.y + y * unit, 0});
    }

    QuadBatch& batch;
    const Mat4& toWorld;
    Vec2 center;
    float unit;
};

constexpr Color kIconWhite{1, 1, 1, 1};
constexpr Color kGoldLight = Color::FromHex(0xFFE08AFF);
constexpr Color kGold = Color::FromHex(0xFFC83DFF);
constexpr Color kGoldDark = Color::FromHex(0xE09A1FFF);
constexpr Color kSwitchOn = Color::FromHex(0x4CC46AFF);
constexpr Color kSwitchOff = Color::FromHex(0xB4B9C0FF);
// How far a knob slides each frame, of the whole way.
constexpr float kKnobStep = 0.2f;

}  // namespace

// The result is multiplied into the picture's colour, so white changes nothing and the Disabled
// alpha of 0.5 also fades the shadow and the icon.
Color InterfacePainter::Tint(ButtonState state) {
    switch (state) {
        case ButtonState::Normal:
            return Color::White();
        case ButtonState::Highlighted:
            return {0.96f, 0.96f, 0.96f, 1};
        case ButtonState::Pressed:
            return {0.78f, 0.78f, 0.78f, 1};
        case ButtonState::Disabled:
            return {0.78f, 0.78f, 0.78f, 0.5f};
    }
    return Color::White();
}

// The layout is refreshed first because painting reads the rectangles it produces. The full mask
// is a placeholder: the screen pass skips the layer test.
void InterfacePainter::PaintScreen(UiSystem& ui, QuadBatch& batch, TextureLookup* textures) {
    ui.RefreshLayout();
    Paint(ui, batch, true, 0xFFFFFFFFu, textures);
}

// Does not refresh the layout itself, so a caller that needs current rectangles must have had it
// refreshed earlier in the frame.
void InterfacePainter::PaintWorld(UiSystem& ui, QuadBatch& batch, std::uint32_t cullingMask,
                                  TextureLookup* textures) {
    Paint(ui, batch, false, cullingMask, textures);
}

void InterfacePainter::Paint(UiSystem& ui, QuadBatch& batch, bool screen, std::uint32_t cullingMask,
                             TextureLookup* textures) {
    // A member reused between calls to save allocations. Its raw pointers are meant for this one
    // pass, and the next call clears them before use.
    ordered.clear();
    for (const ComponentHandle<Canvas>& handle : ui.Canvases()) {
        Canvas* canvas = handle.Get();
        if (canvas && canvas->IsActiveAndEnabled() && canvas->IsScreenSpace() == screen)
            ordered.push_back(canvas);
    }
    // Insertion sort: stable (enable order breaks ties) and allocation-free for the few canvases there are.
    for (std::size_t i = 1; i < ordered.size(); ++i)
        for (std::size_t j = i; j > 0 && ordered[j - 1]->SortOrder() > ordered[j]->SortOrder(); --j)
            std::swap(ordered[j - 1], ordered[j]);
    for (Canvas* canvas : ordered) PaintObject(canvas->Object(), true, batch, screen, cullingMask, textures);
}

void InterfacePainter::PaintShape(QuadBatch& batch, const Mat4& toWorld, const UiRect& r,
                                  PictureStyle::Shape shape, const Color& color) const {
    const Vec2 half{r.width * 0.5f, r.height * 0.5f};
    switch (shape) {
        case PictureStyle::Shape::Rectangle:
            batch.Add(Corners(toWorld, r), QuadBatch::kSolidUv, QuadBatch::kSolidUv, color);
            return;
        case PictureStyle::Shape::Disc:
            // The radius is half the shorter side, so a picture that is not square comes out as a
            // pill.
            batch.AddRounded(Corners(toWorld, r), half, std::min(half.x, half.y), color);
            return;
        case PictureStyle::Shape::Rounded:
            // The radius grows with the shorter side up to a fixed cap, so large cards do not get
            // ever larger corners.
            batch.AddRounded(Corners(toWorld, r), half,
                             std::min(std::min(r.width, r.height) * kCornerFraction, kMaxCornerRadius),
                             color);
            return;
        case PictureStyle::Shape::None:
            return;
    }
}

void InterfacePainter::PaintIcon(QuadBatch& batch, const Mat4& toWorld, const UiRect& r,
                                 const PictureStyle& style, const Color& color, const void* owner) {
    using Icon = PictureStyle::Icon;
    const IconPen pen(batch, toWorld, r);
    // The hole colour of icons that sit on the white round buttons.
    const Color paper = Color::White().WithAlpha(color.a);
    const float a = color.a;
    switch (style.icon) {
        case Icon::None:
            return;
        case Icon::ToggleOn:
        case Icon::ToggleOff: {
            // The switch fills the picture: a pill track and a knob that slides to its side.
            const bool on = style.icon == Icon::ToggleOn;
            // The owner's address serves only as a key. A switch seen for the first time starts at
            // its final place, so it does not slide when a screen opens.
            auto [slot, fresh] = knobs.try_emplace(owner, on ? 1.0f : 0.0f);
            float& knob = slot->second;
            const float target = on ? 1.0f : 0.0f;
            // Moves at most 0.2 per paint, so a full slide from 0 takes five: 0.2, 0.4, 0.6, 0.8,
            // 1. The clamp lets the last step land on the target without overshooting.
            if (!fresh) knob += std::clamp(target - knob, -kKnobStep, kKnobStep);
            const Vec2 half{r.width * 0.5f, r.height * 0.5f};
            const std::array<Vec3, 4> corners = Corners(toWorld, r);
            const Color track = Color::Lerp(kSwitchOff, kSwitchOn, knob) * color;
            batch.AddRounded(corners, half, std::min(half.x, half.y), track);
            const float radius = std::min(half.x, half.y) * 0.82f;
            const float inset = std::min(half.x, half.y) - radius;
            // In a 100 x 50 picture the radius is 20.5 and the inset 4.5, so the knob's centre
            // runs from 25 to 75 and keeps the same margin at both ends.
            const float x = r.x + inset + radius + (r.width - 2 * (inset + radius)) * knob;
            const UiRect knobRect{x - radius, r.y + half.y - radius, radius * 2, radius * 2};
            // A soft shadow under the knob, then the knob.
            UiRect shadow = knobRect;
            shadow.y -= radius * 0.12f;
            batch.AddRounded(Corners(toWorld, shadow), {radius, radius}, radius, Color{0, 0, 0, 0.18f * a});
            batch.AddRounded(Corners(toWorld, knobRect), {radius, radius}, radius, kIconWhite.WithAlpha(a));
            return;
        }
        case Icon::Gear:
            // Eight teeth centred 0.7 from the middle, each turned to face outwards. They reach
            // from 0.53 to 0.87, so the disc of 0.66 drawn next hides their inner ends, and the
            // paper disc stands in for the hole.
            for (int i = 0; i < 8; ++i) {
                const float angle = 45.0f * static_cast<float>(i);
                const float rad = angle * 3.14159265f / 180.0f;
                pen.Bar(0.7f * std::cos(rad), 0.7f * std::sin(rad), 0.34f, 0.34f, angle, color, 0.25f);
            }
            pen.Disc(0, 0, 0.66f, color);
            pen.Disc(0, 0, 0.27f, paper);
            return;
        case Icon::Pause:
            pen.Bar(-0.3f, 0, 0.3f, 1.15f, 0, color);
            pen.Bar(0.3f, 0, 0.3f, 1.15f, 0, color);
            return;
        case Icon::SoundOn:
        case Icon::SoundOff:
            pen.Bar(-0.62f, 0, 0.3f, 0.52f, 0, color, 0.2f);
            // The cone starts at -0.5, just inside the box that ends at -0.47, so no seam shows
            // between them.
            pen.Quad({-0.5f, -0.26f}, {-0.5f, 0.26f}, {-0.05f, 0.66f}, {-0.05f, -0.66f}, color);
            if (style.icon == Icon::SoundOn) {
                pen.Arc(-0.05f, 0, 0.38f, -45, 45, 3, 0.13f, color);
                pen.Arc(-0.05f, 0, 0.7f, -50, 50, 4, 0.13f, color);
            } else {
                pen.Bar(0.45f, 0, 0.14f, 0.72f, 45, color, 0.5f);
                pen.Bar(0.45f, 0, 0.14f, 0.72f, -45, color, 0.5f);
            }
            return;
        case Icon::Vibration:
            pen.Bar(0, 0, 0.62f, 1.1f, 0, color, 0.3f);
            pen.Bar(0, 0.02f, 0.42f, 0.76f, 0, paper, 0.15f);
            for (float side : {-1.0f, 1.0f}) {
                pen.Bar(side * 0.5f, 0, 0.1f, 0.46f, 0, color, 0.5f);
                pen.Bar(side * 0.7f, 0, 0.1f, 0.3f, 0, color, 0.5f);
            }
            return;
        case Icon::Close:
            pen.Bar(0, 0, 0.2f, 1.05f, 45, kIconWhite.WithAlpha(a), 0.5f);
            pen.Bar(0, 0, 0.2f, 1.05f, -45, kIconWhite.WithAlpha(a), 0.5f);
            return;
        case Icon::Coin:
            // Painted from back to front. The dark disc reaches down to -1.0 and the gold one only
            // to -0.92, which leaves a dark edge along the bottom; the 0.66 and 0.62 discs leave a
            // thin ring in the same way.
            pen.Disc(0, -0.04f, 0.96f, kGoldDark * color);
            pen.Disc(0, 0.02f, 0.94f, kGold * color);
            pen.Disc(0, 0.02f, 0.66f, kGoldDark * color);
            pen.Disc(0, 0.04f, 0.62f, kGold * color);
            pen.Bar(0, 0.04f, 0.2f, 0.74f, 0, kGoldLight * color, 0.5f);
            return;
        case Icon::Hand:
            pen.Bar(0.05f, -0.35f, 0.78f, 0.78f, 0, color, 0.45f);
            pen.Bar(-0.12f, 0.3f, 0.26f, 0.95f, 0, color, 1.0f);
            pen.Bar(-0.46f, -0.2f, 0.24f, 0.55f, 35, color, 1.0f);
            pen.Bar(0.18f, 0.0f, 0.24f, 0.5f, 0, color, 1.0f);
            pen.Bar(0.38f, -0.05f, 0.22f, 0.42f, 0, color, 1.0f);
            return;
        case Icon::FireRate:
            // The second quad is the first one turned half way round the centre, with every
            // coordinate negated, so a change to one needs the same change in the other.
            pen.Quad({-0.45f, -0.05f}, {0.2f, 1.0f}, {0.12f, 0.15f}, {-0.1f, 0.12f}, color);
            pen.Quad({-0.12f, -0.15f}, {0.1f, -0.12f}, {0.45f, 0.05f}, {-0.2f, -1.0f}, color);
            return;
        case Icon::Range:
            // Each smaller disc covers the middle of the one before, which leaves rings from 0.7
            // to 0.95 and from 0.2 to 0.45. The order must stay largest first.
            pen.Disc(0, 0, 0.95f, color);
            pen.Disc(0, 0, 0.7f, paper);
            pen.Disc(0, 0, 0.45f, color);
            pen.Disc(0, 0, 0.2f, paper);
            return;
        case Icon::Power:
            pen.Bar(0, -0.3f, 0.5f, 0.9f, 0, color, 0.1f);
            // The repeated top point makes a triangle, and its base lies at 0.15, where the bar
            // below ends.
            pen.Quad({-0.25f, 0.15f}, {0, 0.95f}, {0, 0.95f}, {0.25f, 0.15f}, color);
            pen.Bar(0, -0.82f, 0.62f, 0.16f, 0, color, 0.3f);
            return;
        case Icon::Age:
            pen.Bar(0, 0.85f, 0.9f, 0.16f, 0, color, 0.4f);
            pen.Bar(0, -0.85f, 0.9f, 0.16f, 0, color, 0.4f);
            pen.Quad({-0.36f, 0.75f}, {0.36f, 0.75f}, {0.05f, 0}, {-0.05f, 0}, color);
            pen.Quad({-0.36f, -0.75f}, {-0.05f, 0}, {0.05f, 0}, {0.36f, -0.75f}, color);
            return;
        case Icon::Income:
            for (int i = 0; i < 3; ++i) {
                const float y = -0.6f + 0.42f * static_cast<float>(i);
                // The dark bar shows 0.07 below the gold one as the coin's edge, so it has to be
                // painted first.
                pen.Bar(0, y - 0.05f, 1.3f, 0.36f, 0, kGoldDark * color, 1.0f);
                pen.Bar(0, y, 1.3f, 0.32f, 0, kGold * color, 1.0f);
            }
            return;
        case Icon::Play:
            pen.Quad({-0.4f, -0.7f}, {-0.4f, 0.7f}, {0.7f, 0}, {0.7f, 0}, color);
            return;
        case Icon::Restart:
            // Covers 270 degrees in nine slices of 30, leaving a gap on the right from 330 round
            // to 60. The triangle below sits over the end at 60 degrees as the arrowhead.
            pen.Arc(0, 0, 0.62f, 60, 330, 9, 0.22f, color);
            pen.Quad({0.12f, 0.32f}, {0.2f, 0.98f}, {0.2f, 0.98f}, {0.72f, 0.56f}, color);
            return;
        case Icon::LevelUp:
            // The two bars lean towards each other and meet at the top as an upward chevron. They
            // are white whatever the tint, and only the alpha follows the picture.
            pen.Bar(-0.22f, 0.02f, 0.24f, 0.72f, -45, kIconWhite.WithAlpha(a), 0.5f);
            pen.Bar(0.22f, 0.02f, 0.24f, 0.72f, 45, kIconWhite.WithAlpha(a), 0.5f);
            return;
        case Icon::Home:
            pen.Quad({-0.95f, 0.05f}, {0, 0.9f}, {0, 0.9f}, {0.95f, 0.05f}, color);
            pen.Bar(0, -0.4f, 1.2f, 0.95f, 0, color, 0.1f);
            pen.Bar(0, -0.55f, 0.32f, 0.62f, 0, paper, 0.2f);
            return;
    }
}

void InterfacePainter::PaintObject(SceneObject& object, bool root, QuadBatch& batch, bool screen,
                                   std::uint32_t cullingMask, TextureLookup* textures) {
    // Leaves out the whole subtree, not just this object.
    if (!object.ActiveInHierarchy()) return;
    if (!root && object.GetComponent<Canvas>()) return;  // painted as a canvas of its own
    // A layer outside the mask skips this object's own elements only; its children are still
    // visited and tested by their own layers.
    if (screen || OnLayer(object, cullingMask)) {
        const Mat4& toWorld = object.GetTransform().LocalToWorld();
        // The button is looked for in a pass of its own because the tint must be known before the
        // first picture is painted, wherever the button stands among the components. It applies to
        // this object's pictures, not to its children; with several active buttons the last one
        // counts.
        const Button* button = nullptr;
        for (const auto& component : object.Components()) {
            auto* element = dynamic_cast<const UiElement*>(component.get());
            if (!element || !element->IsActiveAndEnabled()) continue;
            if (auto* b = dynamic_cast<const Button*>(element)) button = b;
        }
        const Color tint = button ? Tint(button->State()) : Color::White();
        for (const auto& component : object.Components()) {
            auto* element = dynamic_cast<const UiElement*>(component.get());
            if (!element || !element->IsActiveAndEnabled()) continue;
            const RectTransform* rect = element->Rect();
            if (!rect) continue;
            if (auto* image = dynamic_cast<const Image*>(element)) {
                const UiRect visible = image->VisibleRect();
                if (visible.width > 0 && visible.height > 0) {
                    const PictureStyle style = PictureStyle::For(image->Picture());
                    const Color color = style.tint * ToColor(image->Color()) * tint;
                    if (style.shadow) {
                        // Down a little and softly wider, under the card.
                        UiRect shadow = visible;
                        // For a 200 x 100 card the spread is 2, so the shadow is 2 wider on either
                        // side and 6 lower. It goes into the batch before the card, which then
                        // covers all but its rim.
                        const float spread = std::min(visible.width, visible.height) * 0.02f;
                        shadow.x -= spread;
                        shadow.width += spread * 2;
                        shadow.y -= spread * 3;
                        PaintShape(batch, toWorld, shadow, style.shape, Color{0, 0, 0, 0.22f * color.a});
                    }
                    PaintShape(batch, toWorld, visible, style.shape, color);
                    PaintIcon(batch, toWorld, visible, style, color, image);
                }
            } else if (auto* raw = dynamic_cast<const RawImage*>(element)) {
                const UiRect local = rect->LocalRect();
                // Texture 0 stands for no picture, either because there is no lookup or because
                // the lookup gave none; the rectangle is then filled with the plain colour.
                const std::uint32_t texture = textures ? textures->TextureNamed(raw->Texture()) : 0;
                const Color color = ToColor(raw->Color()) * tint;
                if (texture == 0) {
                    batch.Add(Corners(toWorld, local), QuadBatch::kSolidUv, QuadBatch::kSolidUv, color);
                } else {
                    // Camera pictures have their origin at the bottom left, like the uv rectangle.
                    const UiRect& uv = raw->UvRect();
                    batch.Add(Corners(toWorld, local), {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y},
                              color, texture);
                }
            } else if (auto* label = dynamic_cast<const Text*>(element)) {
                // The object's origin and its x and y axes, so text follows the placement, turn
                // and scale of its object. Unlike pictures, a label keeps its own colour and takes
                // no button tint.
                TextMesher::Frame frame{toWorld.Translation(), toWorld.Column(0), toWorld.Column(1)};
                text.Add(batch, label->GetText(), label->FontSize(), rect->LocalRect(),
                         AlignmentFractions(label->Alignment()), ToColor(label->Color()), frame,
                         label->Weight());
            }
        }
    }
    // Children come after the object's own elements and therefore lie on top, later siblings over
    // earlier ones.
    for (int i = 0; i < object.ChildCount(); ++i)
        if (SceneObject* child = object.Child(i))
            PaintObject(*child, false, batch, screen, cullingMask, textures);
}

}  // namespace epoch
