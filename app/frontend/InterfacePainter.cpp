#include "app/frontend/InterfacePainter.h"

#include <algorithm>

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
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// The four corners of a local rectangle through the object's placement.
std::array<Vec3, 4> Corners(const Mat4& toWorld, const UiRect& r) {
    return {toWorld.MultiplyPoint({r.x, r.y, 0}), toWorld.MultiplyPoint({r.x, r.y + r.height, 0}),
            toWorld.MultiplyPoint({r.x + r.width, r.y + r.height, 0}),
            toWorld.MultiplyPoint({r.x + r.width, r.y, 0})};
}

Vec2 AlignmentFractions(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::UpperLeft:
            return {0, 1};
        case TextAlignment::UpperCenter:
            return {0.5f, 1};
        case TextAlignment::UpperRight:
            return {1, 1};
        case TextAlignment::MiddleLeft:
            return {0, 0.5f};
        case TextAlignment::MiddleCenter:
            return {0.5f, 0.5f};
        case TextAlignment::MiddleRight:
            return {1, 0.5f};
        case TextAlignment::LowerLeft:
            return {0, 0};
        case TextAlignment::LowerCenter:
            return {0.5f, 0};
        case TextAlignment::LowerRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

}  // namespace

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

void InterfacePainter::PaintScreen(UiSystem& ui, QuadBatch& batch, TextureLookup* textures) {
    ui.RefreshLayout();
    Paint(ui, batch, true, 0xFFFFFFFFu, textures);
}

void InterfacePainter::PaintWorld(UiSystem& ui, QuadBatch& batch, std::uint32_t cullingMask,
                                  TextureLookup* textures) {
    Paint(ui, batch, false, cullingMask, textures);
}

void InterfacePainter::Paint(UiSystem& ui, QuadBatch& batch, bool screen, std::uint32_t cullingMask,
                             TextureLookup* textures) {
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
            batch.AddRounded(Corners(toWorld, r), half, std::min(half.x, half.y), color);
            return;
        case PictureStyle::Shape::Rounded:
            batch.AddRounded(Corners(toWorld, r), half,
                             std::min(std::min(r.width, r.height) * kCornerFraction, kMaxCornerRadius),
                             color);
            return;
    }
}

void InterfacePainter::PaintObject(SceneObject& object, bool root, QuadBatch& batch, bool screen,
                                   std::uint32_t cullingMask, TextureLookup* textures) {
    if (!object.ActiveInHierarchy()) return;
    if (!root && object.GetComponent<Canvas>()) return;  // painted as a canvas of its own
    if (screen || OnLayer(object, cullingMask)) {
        const Mat4& toWorld = object.GetTransform().LocalToWorld();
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
                    PaintShape(batch, toWorld, visible, style.shape,
                               style.tint * ToColor(image->Color()) * tint);
                }
            } else if (auto* raw = dynamic_cast<const RawImage*>(element)) {
                const UiRect local = rect->LocalRect();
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
                TextMesher::Frame frame{toWorld.Translation(), toWorld.Column(0), toWorld.Column(1)};
                text.Add(batch, label->GetText(), label->FontSize(), rect->LocalRect(),
                         AlignmentFractions(label->Alignment()), ToColor(label->Color()), frame);
            }
        }
    }
    for (int i = 0; i < object.ChildCount(); ++i)
        if (SceneObject* child = object.Child(i))
            PaintObject(*child, false, batch, screen, cullingMask, textures);
}

}  // namespace epoch
