#pragma once

#include <cstdint>
#include <vector>

#include "app/frontend/MeshGeometry.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"

namespace epoch {

class MeshRenderer;
class RenderTexture;
class RenderWorld;

// Sorts one camera's mesh renderers into instanced draws: every visible renderer
// becomes one instance (placement, normal matrix, colour, emission), and
// instances that share a mesh and texture are drawn together. Built-in shapes
// share by kind, so every box in the level is one draw (two when some are far
// enough away for the coarse cut of a round shape).
//
// Opaque renderers are grouped by mesh and texture, near to far within a group
// (hidden fragments fail the depth test early). Transparent ones
// are sorted far to near along the camera's view axis, and only neighbours in
// that order share a draw, so blending stays correct. Renderers whose blend
// shapes are weighted draw alone (their vertices are morphed per renderer).
// Renderers on layers outside the camera's mask, with zero scale, or outside the
// view frustum (built-in shapes by their unit size, models by their bounding radius)
// are skipped. Nothing allocates once the lists
// have grown to the scene's size.
class MeshBatcher {
public:
    // What the renderer uploads per instance: four columns of the placement, three
    // columns of the normal matrix, the colour (straight alpha) and the emission.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float emission[3];
    };
    static_assert(sizeof(Instance) == 32 * sizeof(float), "instances are packed floats");

    struct Draw {
        MeshKind kind = MeshKind::Box;
        // Round shapes far away are drawn from their coarse cut.
        MeshGeometry::Detail detail = MeshGeometry::Detail::Full;
        // The renderer's mesh (the same kind for every instance; the same mesh for data meshes).
        const Mesh* mesh = nullptr;
        // The camera picture the material shows, or nullptr.
        const RenderTexture* texture = nullptr;
        // The first renderer of the draw (the only one when it is morphed).
        const MeshRenderer* renderer = nullptr;
        // One renderer with weighted blend shapes, whose vertices are morphed for it.
        bool morphed = false;
        std::uint32_t firstInstance = 0;
        std::uint32_t instanceCount = 0;
    };

    struct View {
        Mat4 viewProjection;
        Vec3 position;
        Vec3 forward{0, 0, 1};
        std::uint32_t cullingMask = 0xFFFFFFFFu;
        // Pixels a unit spans at a distance of one unit (half the target's height
        // times the projection's vertical scale); 0 keeps every shape at full detail.
        float pixelsPerUnit = 0;
    };

    // A round shape whose bounding sphere spans fewer pixels than this (radius) is drawn coarse.
    static constexpr float kCoarseBelowPixels = 24.0f;

    // The radius of a built-in shape's bounding sphere (unit shapes).
    static float PrimitiveRadius(MeshKind kind);

    void Build(const RenderWorld& world, const View& view);

    const std::vector<Instance>& Instances() const { return instances; }
    const std::vector<Draw>& OpaqueDraws() const { return opaque; }
    const std::vector<Draw>& TransparentDraws() const { return transparent; }
    // Renderers that passed the layer and visibility tests.
    std::size_t VisibleCount() const { return items.size(); }

private:
    struct Item {
        const MeshRenderer* renderer;
        const Mesh* mesh;
        const RenderTexture* texture;
        MeshKind kind;
        MeshGeometry::Detail detail;
        bool transparent;
        bool morphed;
        float depth;
        std::uint32_t order;  // place in the render world's list, for a repeatable order
        Mat4 model;
    };

    static bool SameDraw(const Item& a, const Item& b);
    void Emit(const Item& item);
    void Group(std::size_t begin, std::size_t end, std::vector<Draw>& out);

    std::vector<Item> items;
    std::vector<Instance> instances;
    std::vector<Draw> opaque;
    std::vector<Draw> transparent;
};

}  // namespace epoch
