#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
// (hidden fragments fail the depth test early). The backdrop (opaque renderers
// whose bounding sphere's radius is at least kBackdropRadius: the terrain, the far
// ground, the road's long straight pieces) is never merged and draws after every
// other opaque draw, smaller first, so what stands on it lies in the depth buffer
// before it and the road before the terrain under it: their hidden pixels fail the
// depth test instead of being filled and then drawn over (a terrain plane is small
// enough to merge, and merged draws come first). Transparent ones
// are sorted far to near along the camera's view axis, and only neighbours in
// that order share a draw, so blending stays correct. Renderers whose blend
// shapes are weighted draw alone (their vertices are morphed per renderer) unless
// they are merged (below).
// Renderers on layers outside the camera's mask, with zero scale, outside the view
// frustum (built-in shapes by their unit size, models by their bounding radius) or
// wholly in the fog past View::hiddenBeyond are skipped.
//
// Many distinct small meshes (the hands, a weapon, a stickman's body and limbs, a
// gate's frame, a few spheres) would each be a draw of their own, and every draw
// costs the software renderer its set-up. Such renderers are merged instead: their
// vertices, placed in the world and coloured, are written into one list per frame
// (MergedVertices, MergedIndices) and drawn in one call. Opaque groups whose
// instances together have at most kMergeGroupVertices vertices are merged when
// there are two or more of them (single-sided and double-sided meshes apart, as
// they cull differently); a run of neighbouring transparent renderers in the far to
// near order is merged when it would take two or more draws, so blending keeps its
// order. A renderer with weighted blend shapes is a group of its own, its shapes
// mixed in on the processor (as its own draw would do). Meshes showing a camera's
// picture and meshes of more than kMergeMeshVertices vertices are never merged. Nothing allocates once the
// lists have grown to the scene's size (a mesh's geometry is kept from its first
// merge until the mesh is gone, see Sweep).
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

    // A vertex of a merged draw, already in the world: position, normal (not unit
    // length; the shader normalises), texture coordinate, colour (the material's
    // times the mesh's paint, straight alpha) and emission.
    struct MergedVertex {
        float position[3];
        float normal[3];
        float uv[2];
        float color[4];
        float emission[3];
    };
    static_assert(sizeof(MergedVertex) == 15 * sizeof(float), "merged vertices are packed floats");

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
        // Merged renderers: MergedIndices() from firstIndex, indexCount of them (the
        // instance fields then stay 0 and kind, mesh and renderer are the first one's).
        bool merged = false;
        // Drawn from both sides (flat shapes, models that do not close round a volume,
        // renderers placed mirrored); the others are drawn with back faces culled.
        bool doubleSided = false;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    struct View {
        Mat4 viewProjection;
        Vec3 position;
        Vec3 forward{0, 0, 1};
        std::uint32_t cullingMask = 0xFFFFFFFFu;
        // Pixels a unit spans at a distance of one unit (half the target's height
        // times the projection's vertical scale); 0 keeps every shape at full detail.
        float pixelsPerUnit = 0;
        // Renderers wholly farther than this from the camera are skipped (0: none). A
        // camera whose fog ends in its clear colour sets its fog's end: every pixel
        // past it is the clear colour whether the renderer is drawn or not.
        float hiddenBeyond = 0;
    };

    // A round shape whose bounding sphere spans fewer pixels than this (radius) is drawn coarse.
    static constexpr float kCoarseBelowPixels = 24.0f;
    // Meshes of more vertices than this are drawn instanced, never merged.
    static constexpr int kMergeMeshVertices = 1024;
    // An opaque group of renderers of one mesh is merged when its vertices together
    // are at most this many; a larger group is cheaper as one instanced draw than
    // placed vertex by vertex on the processor.
    static constexpr int kMergeGroupVertices = 2048;
    // Opaque renderers whose bounding sphere has at least this radius (world units)
    // are the backdrop, drawn last (see above).
    static constexpr float kBackdropRadius = 50.0f;

    MeshBatcher();

    // The radius of a built-in shape's bounding sphere (unit shapes).
    static float PrimitiveRadius(MeshKind kind);
    // Whether a mesh of this kind is drawn from both sides (flat shapes and data meshes).
    static bool DoubleSided(MeshKind kind);

    void Build(const RenderWorld& world, const View& view);
    // Drops the kept geometry of data meshes that no longer exist.
    void Sweep();

    const std::vector<Instance>& Instances() const { return instances; }
    const std::vector<MergedVertex>& MergedVertices() const { return mergedVertices; }
    const std::vector<std::uint32_t>& MergedIndices() const { return mergedIndices; }
    const std::vector<Draw>& OpaqueDraws() const { return opaque; }
    const std::vector<Draw>& TransparentDraws() const { return transparent; }
    // Renderers that passed the layer and visibility tests.
    std::size_t VisibleCount() const { return items.size(); }
    // Renderers drawn in merged draws.
    std::size_t MergedCount() const { return mergedCount; }
    // Data meshes whose geometry is kept for merging.
    std::size_t KeptGeometryCount() const { return dataGeometry.size(); }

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
        // The bounding sphere's radius in the world.
        float radius;
        // Opaque and at least kBackdropRadius: drawn after the rest, never merged.
        bool backdrop;
        std::uint32_t order;  // place in the render world's list, for a repeatable order
        Mat4 model;
        // The geometry to merge it with, or nullptr when it may not be merged.
        const MeshGeometry* geometry;
        // Drawn in a merged draw this frame.
        bool merged;
        // Drawn from both sides: flat shapes, models that do not close round a volume,
        // and any renderer placed mirrored (its winding turned over).
        bool doubleSided;
    };
    struct KeptGeometry {
        std::weak_ptr<const Mesh> owner;
        MeshGeometry geometry;
        // The mesh closes round volumes facing out (`MeshGeometry::IsClosedOutward`, after
        // `FromMesh` turned one wound inwards over).
        bool closed = false;
    };

    static bool SameDraw(const Item& a, const Item& b);
    // The geometry of a renderer's mesh for merging, kept from its first use; nullptr
    // for a mesh too large to merge.
    const MeshGeometry* MergeGeometry(const MeshRenderer& renderer, MeshGeometry::Detail detail,
                                      bool* closedModel);
    void Emit(const Item& item);
    void EmitMerged(const Item& item);
    // Item i as an instance: of the last draw when it is the same draw as its
    // neighbour before it (not merged), else of a new draw.
    void AddInstanced(std::size_t i, std::vector<Draw>& out);
    // One merged draw of the items in [begin, end): all of them when `all`, else those
    // marked merged whose sidedness is `doubleSided`; marks them merged.
    void Merge(std::size_t begin, std::size_t end, bool doubleSided, bool all, std::vector<Draw>& out);
    void BuildOpaque(std::size_t end);
    void BuildTransparent(std::size_t begin, std::size_t end);

    std::vector<Item> items;
    std::size_t mergedCount = 0;
    std::vector<Instance> instances;
    std::vector<MergedVertex> mergedVertices;
    std::vector<std::uint32_t> mergedIndices;
    std::vector<Draw> opaque;
    std::vector<Draw> transparent;
    // By kind, then detail; data meshes by address.
    std::array<std::array<MeshGeometry, MeshGeometry::kDetailCount>, 6> primitiveGeometry;
    std::unordered_map<const Mesh*, KeptGeometry> dataGeometry;
    std::vector<Vec3> morphScratch;
};

}  // namespace epoch
