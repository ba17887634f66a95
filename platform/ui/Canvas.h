#pragma once

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"

namespace epoch {

// Where a canvas lives: over the screen, or in the plane of a scene object.
enum class CanvasRenderMode { ScreenSpace, WorldSpace };
// How a screen-space canvas turns interface units into pixels.
enum class CanvasScaleMode { ScaleWithScreen, ConstantPixelSize };
// Which screen side a scaling canvas keeps at its reference size.
enum class CanvasScaleMatch { Width, Height };

// The root of a tree of interface elements.
//
// Screen space: the canvas object is placed over the screen so that world
// positions below it are screen pixels (origin bottom left): its position is the
// screen centre, its scale the scale factor. An element's Transform position is
// therefore its place on screen, and an ordinary position tween moves an element
// across the screen (the money image flying to the counter). Local positions and
// rectangle sizes below the canvas are interface units. By default the canvas
// scales with the screen from a portrait reference of 1080 × 1920, matching the
// width: on a wider or taller phone the width stays 1080 units and the height
// grows or shrinks, so a layout anchored to the edges keeps its margins. A screen
// canvas should be a root object; its placement is overwritten.
//
// World space: the canvas object is placed like any scene object; its rectangle
// (the size delta of its RectTransform, centred on its pivot) and every rectangle
// below it lie in the object's local x-y plane, in local units (gate sliders,
// health bars). World canvases do not take pointer events.
//
// The sort order puts canvases over one another: higher draws on top and gets
// pointer events first. A RectTransform is added to the canvas object when missing.
class Canvas : public Component {
public:
    EPOCH_COMPONENT(Canvas)

    static constexpr Vec2 DefaultReferenceResolution{1080, 1920};

    // The mode is a constructor argument too, so that a world canvas added to a
    // live object never takes over the object's placement, not even for a moment.
    explicit Canvas(CanvasRenderMode mode = CanvasRenderMode::ScreenSpace) : renderMode(mode) {}

    CanvasRenderMode RenderMode() const { return renderMode; }
    void SetRenderMode(CanvasRenderMode mode);
    bool IsScreenSpace() const { return renderMode == CanvasRenderMode::ScreenSpace; }

    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int order) { sortOrder = order; }

    CanvasScaleMode ScaleMode() const { return scaleMode; }
    void SetScaleMode(CanvasScaleMode mode);
    Vec2 ReferenceResolution() const { return referenceResolution; }
    // Both sides must be positive; anything else is logged and ignored.
    void SetReferenceResolution(Vec2 resolution);
    CanvasScaleMatch Match() const { return match; }
    void SetMatch(CanvasScaleMatch side);
    // The scale of the constant-pixel-size mode; must be positive.
    float ConstantScaleFactor() const { return constantScaleFactor; }
    void SetConstantScaleFactor(float factor);

    // Pixels per interface unit (1 for world-space canvases).
    float ScaleFactor() const;
    // The canvas rectangle in interface units: the screen divided by the scale
    // factor, or the size delta of a world canvas's RectTransform.
    Vec2 Size() const;

    // Puts a screen canvas over the screen as it is now (size and scale); nothing
    // for world canvases. The interface system does it when the screen, the safe
    // area, the enabled canvases or any object's parent changed; a changed canvas
    // size marks every rectangle below the canvas for the next layout pass.
    void ApplyPlacement();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void LayoutChanged();

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreen;
    CanvasScaleMatch match = CanvasScaleMatch::Width;
    Vec2 referenceResolution = DefaultReferenceResolution;
    float constantScaleFactor = 1;
    int sortOrder = 0;
    Vec2 placedSize{-1, -1};
    bool reportedNotRoot = false;
};

}  // namespace epoch
