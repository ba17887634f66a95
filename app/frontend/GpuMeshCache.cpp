/*
 * Keeps meshes in graphics memory and hands out the vertex array and index count to draw them
 * with. Built-in shapes are uploaded in the constructor; Get uploads a data mesh on first request
 * and finds it again by address, with a weak owner to tell a live mesh from a dead one. Morphed
 * calls Get, then writes blended vertices into a pooled buffer that borrows the base mesh's
 * indices. Interleave writes the layout that PointVertexAttributes describes, so the two must
 * change together. A graphics context has to be current throughout, destructor included.
 */
#include "app/frontend/GpuMeshCache.h"

#include "platform/render/MeshRenderer.h"

namespace epoch {

namespace {

// Position, normal, texture coordinate and colour.
constexpr GLsizei kVertexStride = 12 * sizeof(float);

}  // namespace

// Get indexes this table by the numeric value of the kind, so built-in kinds must lie between 0
// and 5, the table's six rows.
GpuMeshCache::GpuMeshCache() {
    for (std::size_t kind = 0; kind < primitives.size(); ++kind) {
        const auto meshKind = static_cast<MeshKind>(kind);
        for (std::size_t detail = 0; detail < primitives[kind].size(); ++detail)
            primitives[kind][detail] =
                Upload(MeshGeometry::Primitive(meshKind, static_cast<MeshGeometry::Detail>(detail)));
    }
}

GpuMeshCache::~GpuMeshCache() {
    for (auto& cuts : primitives)
        for (GpuMesh& mesh : cuts) Free(mesh);
    for (auto& [mesh, entry] : dataMeshes) Free(entry.gpu);
    for (GpuMesh& mesh : morphPool) {
        // The index buffers belong to the data meshes.
        mesh.indexBuffer = 0;
        Free(mesh);
    }
}

const GpuMeshCache::GpuMesh* GpuMeshCache::Get(const MeshRenderer& renderer, MeshGeometry::Detail detail) {
    const std::shared_ptr<const Mesh>& mesh = renderer.GetMesh();
    if (!mesh) return nullptr;
    if (mesh->Kind() != MeshKind::Custom) {
        const GpuMesh& gpu =
            primitives[static_cast<std::size_t>(mesh->Kind())][static_cast<std::size_t>(detail)];
        return gpu.indexCount > 0 ? &gpu : nullptr;
    }
    auto found = dataMeshes.find(mesh.get());
    // An expired owner means the mesh died and another one now lives at its address.
    if (found != dataMeshes.end() && found->second.owner.expired()) {
        Free(found->second.gpu);
        dataMeshes.erase(found);
        found = dataMeshes.end();
    }
    if (found == dataMeshes.end()) {
        // The weak owner does not keep the mesh alive. An empty mesh gets an entry too, with an
        // index count of 0, so it is not converted again at the next draw.
        DataEntry entry;
        entry.owner = mesh;
        MeshGeometry geometry = MeshGeometry::FromMesh(*mesh);
        entry.gpu = Upload(geometry);
        // Moved away only after the upload has read it.
        if (mesh->BlendShapeCount() > 0) entry.geometry = std::move(geometry);
        found = dataMeshes.emplace(mesh.get(), std::move(entry)).first;
    }
    return found->second.gpu.indexCount > 0 ? &found->second.gpu : nullptr;
}

// Meant for data meshes with blend shapes: at() throws for a built-in shape, and without blend
// shapes the entry holds no geometry to take normals from. The result points into morphPool, so a
// later call with a higher slot may move it.
const GpuMeshCache::GpuMesh* GpuMeshCache::Morphed(const MeshRenderer& renderer, std::size_t slot) {
    const GpuMesh* base = Get(renderer);
    if (!base) return nullptr;
    const Mesh& mesh = *renderer.GetMesh();
    const DataEntry& entry = dataMeshes.at(&mesh);
    while (morphPool.size() <= slot) {
        GpuMesh pooled;
        glGenVertexArrays(1, &pooled.vertexArray);
        glGenBuffers(1, &pooled.vertexBuffer);
        glBindVertexArray(pooled.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, pooled.vertexBuffer);
        PointVertexAttributes();
        glBindVertexArray(0);
        morphPool.push_back(pooled);
    }
    GpuMesh& pooled = morphPool[slot];
    const std::vector<float>& weights = renderer.BlendShapeWeights();
    mesh.MorphedPositions(weights.data(), static_cast<int>(weights.size()), morphScratch);
    // Only positions are blended; normals, texture coordinates and colours come from the base
    // mesh.
    Interleave(morphScratch, entry.geometry, vertexScratch);
    glBindVertexArray(pooled.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, pooled.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(float)),
                 vertexScratch.data(), GL_STREAM_DRAW);
    // The index binding is stored in the bound vertex array, so this attaches the base mesh's
    // indices to the slot. It is repeated per call because a slot may serve another mesh next
    // time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, base->indexBuffer);
    glBindVertexArray(0);
    pooled.indexBuffer = base->indexBuffer;
    pooled.indexCount = base->indexCount;
    return &pooled;
}

// Pointers that Get returned for a mesh freed here are no longer valid afterwards.
void GpuMeshCache::Sweep() {
    for (auto it = dataMeshes.begin(); it != dataMeshes.end();) {
        if (it->second.owner.expired()) {
            Free(it->second.gpu);
            it = dataMeshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuMeshCache::Interleave(const std::vector<Vec3>& positions, const MeshGeometry& geometry,
                              std::vector<float>& out) {
    out.clear();
    out.reserve(positions.size() * 12);
    // Colours count only when there is one per vertex; otherwise the mesh is white. Normals and
    // texture coordinates have no such fallback and must cover every position.
    const bool painted = geometry.colors.size() == positions.size();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vec3& p = positions[i];
        const Vec3& n = geometry.normals[i];
        const Vec2& uv = geometry.uvs[i];
        const Color c = painted ? geometry.colors[i] : Color::White();
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
}

// Each pointer call records the array buffer bound at that moment, so the vertex array and its
// buffer must be bound first. The offsets are 0, 12, 24 and 32 bytes into a 48-byte vertex.
void GpuMeshCache::PointVertexAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(8 * sizeof(float)));
}

GpuMeshCache::GpuMesh GpuMeshCache::Upload(const MeshGeometry& geometry) {
    GpuMesh mesh;
    if (geometry.indices.empty()) return mesh;
    std::vector<float> vertices;
    Interleave(geometry.positions, geometry, vertices);
    glGenVertexArrays(1, &mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    PointVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint32_t)),
                 geometry.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(geometry.indices.size());
    return mesh;
}

// Resetting the struct turns a second Free into a no-op.
void GpuMeshCache::Free(GpuMesh& mesh) {
    if (mesh.vertexArray) glDeleteVertexArrays(1, &mesh.vertexArray);
    if (mesh.vertexBuffer) glDeleteBuffers(1, &mesh.vertexBuffer);
    if (mesh.indexBuffer) glDeleteBuffers(1, &mesh.indexBuffer);
    mesh = GpuMesh{};
}

}  // namespace epoch
