#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/frontend/MeshGeometry.h"
#include "platform/render/Mesh.h"

namespace epoch {

class MeshRenderer;

// The graphics buffers of every mesh drawn so far: one vertex array per built-in
// shape (made up front) and one per data mesh (made the first time it is drawn,
// freed once the mesh is gone). Vertices are interleaved position, normal and
// texture coordinate; attributes 0..2. The instance attributes are left to the
// renderer, which points them into its instance buffer per draw.
//
// Renderers with weighted blend shapes get their morphed vertices uploaded into
// one of a pool of streaming buffers each frame (the mesh's indices are shared).
class GpuMeshCache {
public:
    struct GpuMesh {
        GLuint vertexArray = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
    };

    GpuMeshCache();
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The buffers of the renderer's mesh, made on first use; nullptr for an empty
    // mesh. Built-in round shapes come in the cut asked for.
    const GpuMesh* Get(const MeshRenderer& renderer,
                       MeshGeometry::Detail detail = MeshGeometry::Detail::Full);
    // The renderer's morphed vertices uploaded into pool slot `slot` (one slot per
    // morphed draw in a frame), sharing the mesh's indices.
    const GpuMesh* Morphed(const MeshRenderer& renderer, std::size_t slot);
    // Frees the buffers of data meshes that no longer exist.
    void Sweep();

    std::size_t DataMeshCount() const { return dataMeshes.size(); }

private:
    struct DataEntry {
        std::weak_ptr<const Mesh> owner;
        GpuMesh gpu;
        // Kept for meshes with blend shapes: the morph pass rebuilds vertices from it.
        MeshGeometry geometry;
    };

    static GpuMesh Upload(const MeshGeometry& geometry);
    static void Free(GpuMesh& mesh);
    static void Interleave(const std::vector<Vec3>& positions, const MeshGeometry& geometry,
                           std::vector<float>& out);
    static void PointVertexAttributes();

    // By kind, then detail.
    std::array<std::array<GpuMesh, MeshGeometry::kDetailCount>, 6> primitives{};
    std::unordered_map<const Mesh*, DataEntry> dataMeshes;
    std::vector<GpuMesh> morphPool;
    std::vector<Vec3> morphScratch;
    std::vector<float> vertexScratch;
};

}  // namespace epoch
