#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/frontend/PictureStyle.h"
#include "app/frontend/QuadBatch.h"
#include "app/frontend/TextMesher.h"
#include "app/frontend/TextureLookup.h"
#include "platform/math/Mat4.h"
#include "platform/render/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace epoch {

class Canvas;
class SceneObject;
class UiSystem;

// Gathers the interface into quads: every enabled canvas's pictures, camera
// pictures and labels, in drawing order. Canvases draw by ascending sort order
// (ties: the one enabled first below); within a canvas a parent draws before its
// children and earlier siblings before later ones, as the interface routes its
// pointer. Objects that are not active, and disabled elements, are skipped; a
// canvas nested in another draws as a canvas of its own.
//
// Screen canvases come out in pixels (origin bottom left), world canvases in
// world units. Pictures are drawn as the flat shapes PictureStyle picks from their
// names. A picture on a button object is tinted by the button's state
// (highlighted, pressed, disabled), so a press shows.
class InterfacePainter {
public:
    // A rounded picture's corner radius: a fraction of its shorter side, at most
    // kMaxCornerRadius interface units (large dialogs keep small corners).
    static constexpr float kCornerFraction = 0.22f;
    static constexpr float kMaxCornerRadius = 48.0f;

    // Multiplied into the picture of a button in each state.
    static Color Tint(ButtonState state);

    explicit InterfacePainter(const TextMesher& textMesher) : text(textMesher) {}

    // Screen-space canvases. Lays the interface out first, so what is drawn is current.
    void PaintScreen(UiSystem& ui, QuadBatch& batch, TextureLookup* textures);
    // World-space canvases whose objects are on a layer in the mask.
    void PaintWorld(UiSystem& ui, QuadBatch& batch, std::uint32_t cullingMask, TextureLookup* textures);

private:
    void PaintShape(QuadBatch& batch, const Mat4& toWorld, const UiRect& rect, PictureStyle::Shape shape,
                    const Color& color) const;
    // The picture's icon drawn over its shape, in the rect's square middle.
    void PaintIcon(QuadBatch& batch, const Mat4& toWorld, const UiRect& rect, const PictureStyle& style,
                   const Color& color, const void* owner);
    void Paint(UiSystem& ui, QuadBatch& batch, bool screen, std::uint32_t cullingMask,
               TextureLookup* textures);
    void PaintObject(SceneObject& object, bool root, QuadBatch& batch, bool screen, std::uint32_t cullingMask,
                     TextureLookup* textures);

    const TextMesher& text;
    std::vector<Canvas*> ordered;
    // Where each switch's knob is, 0 (left) to 1 (right): knobs slide towards their
    // side a step per frame instead of jumping. Keyed by the image drawing the switch.
    std::unordered_map<const void*, float> knobs;
};

}  // namespace epoch
