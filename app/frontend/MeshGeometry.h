#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"

namespace epoch {

// Triangle geometry ready for a vertex buffer: positions, normals and texture
// coordinates, one each per vertex, and a triangle list.
//
// The built-in shapes are generated here, each fitting the unit cube centred on
// the origin: the box 1 x 1 x 1, the sphere of diameter 1, the cylinder of
// diameter 1 and height 1 along Y, the capsule of diameter 0.5 and height 1
// along Y, the plane 1 x 1 in XZ facing +Y and the quad 1 x 1 in XY facing -Z
// (towards a camera that looks down +Z). Their triangles wind counter-clockwise
// seen from outside, so back faces can be culled. Data meshes keep their vertex
// order (blend shapes index it) and get smooth normals when they have none and
// texture coordinates projected on their XY plane.
class MeshGeometry {
public:
    // How finely round shapes are cut: Full up close, Coarse for shapes that cover
    // few pixels (the software renderer pays per vertex). Flat shapes ignore it.
    enum class Detail : std::uint8_t { Full, Coarse };
    static constexpr int kDetailCount = 2;

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    // Empty (white) or one per vertex: the colours a model was painted with.
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;

    // The shape of a built-in kind; Custom gives empty geometry.
    static MeshGeometry Primitive(MeshKind kind, Detail detail = Detail::Full);
    // Data meshes of at most this many vertices that close round volumes wound
    // inwards are turned outward by FromMesh. Larger ones (merged scenery) are drawn
    // from both sides anyway, and checking them would stall their first frame.
    static constexpr int kTurnOutwardVertices = 4096;

    // The geometry of any mesh: the generated shape for a built-in kind, the mesh's
    // own data (completed with normals and coordinates, turned outward when it closes
    // round volumes wound inwards, see TurnOutward) for a data mesh.
    static MeshGeometry FromMesh(const Mesh& mesh);
    // Area-weighted vertex normals of a triangle list (a vertex in no triangle gets +Y).
    static void SmoothNormals(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices,
                              std::vector<Vec3>& out);

    // Distance from the origin to the farthest vertex, for culling.
    float BoundingRadius() const;
    // How the triangles close round volumes: every edge (by position) met once in each
    // direction, and each separate part wound so its front faces look out (Outward),
    // every part wound so they look in (Inward), some of each (Mixed), or not closed
    // at all (Open: flat sheets, holes, edges shared by more than two triangles).
    // Touching: closed, but two parts meet face to face (see Closing).
    enum class Closure : std::uint8_t { Open, Outward, Inward, Mixed, Touching };
    Closure Closing() const;
    // True for Closure::Outward: drawn with back faces culled, such a mesh shows the
    // same pixels from outside for half the work.
    bool IsClosedOutward() const { return Closing() == Closure::Outward; }
    // Turns every triangle of a mesh that closes round volumes wound inwards over, so
    // that it faces out and can be culled like the others; true when it did. Vertex
    // order is kept (blend shapes index it).
    bool TurnOutward();
    int VertexCount() const { return static_cast<int>(positions.size()); }
    int IndexCount() const { return static_cast<int>(indices.size()); }

private:
    void AddVertex(const Vec3& position, const Vec3& normal, Vec2 uv);
    // A flat four-cornered face: centre, outward normal, half extents along its right and up.
    void AddFace(const Vec3& center, const Vec3& normal, const Vec3& right, const Vec3& up);
    // A surface of revolution about Y from a profile of (radius, height, normal slope) rings.
    void AddLathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& profileNormals, int segments);
    // Flips any triangle whose winding disagrees with its vertex normals.
    void OrientTriangles();

    static MeshGeometry Box();
    static MeshGeometry Sphere(Detail detail);
    static MeshGeometry Cylinder(Detail detail);
    static MeshGeometry Capsule(Detail detail);
    static MeshGeometry Plane();
    static MeshGeometry Quad();
};

}  // namespace epoch
