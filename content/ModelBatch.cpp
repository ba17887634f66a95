/*
 * Collects the vertices of many placed meshes into four shared lists and makes one mesh of them.
 * Add walks a model's node tree, multiplying placements on the way down, and passes each mesh it
 * meets to AddMesh, which bakes the placement into positions and normals and the tint into
 * colours. Positions, normals and colours stay equally long, one entry per vertex. Build can be
 * called at any point and leaves the lists as they are.
 */
#include "content/ModelBatch.h"

#include <algorithm>

#include "content/Model.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace epoch {

namespace {
// As deep as Model::Instantiate goes.
constexpr int kMaxDepth = 64;

// Room for `extra` more, grown geometrically, so a batch of many pieces copies its lists
// a few times rather than once per piece.
template <class T>
void MakeRoom(std::vector<T>& list, std::size_t extra) {
    // With 90 entries in room for 100 and 20 more to come, 110 are needed and 200 are reserved.
    // Reserving just the 110 would force another copy at the next piece.
    const std::size_t needed = list.size() + extra;
    if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}
}  // namespace

void ModelBatch::Add(const Model& model, const Mat4& placement) {
    for (int root : model.roots) AddNode(model, root, placement, 0);
}

void ModelBatch::AddNode(const Model& model, int index, const Mat4& parent, int depth) {
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > kMaxDepth) return;
    const Model::Node& node = model.nodes[static_cast<std::size_t>(index)];
    // The parent stands on the left, so a node's own placement applies first and its parents'
    // after it.
    const Mat4 placement = parent * Mat4::TRS(node.position, node.rotation, node.scale);
    if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size())) {
        const Model::Part& part = model.meshes[static_cast<std::size_t>(node.mesh)];
        if (part.mesh) AddMesh(*part.mesh, part.material ? part.material->color : Color::White(), placement);
    }
    for (int child : node.children) AddNode(model, child, placement, depth + 1);
}

void ModelBatch::AddMesh(const Mesh& mesh, const Color& tint, const Mat4& placement) {
    // Must be taken before any vertex is added: it shifts this mesh's indices past the vertices
    // already held. After 100 vertices, index 3 becomes 103.
    const auto first = static_cast<std::uint32_t>(positions.size());
    const std::vector<Vec3>& from = mesh.Positions();
    const std::vector<Vec3>& fromNormals = mesh.Normals();
    const std::vector<Color>& fromColors = mesh.Colors();
    // Normals go through the inverse transpose, so a scaled piece stays lit right.
    const Mat4 inverse = placement.InverseAffine();
    MakeRoom(positions, from.size());
    MakeRoom(normals, from.size());
    MakeRoom(colors, from.size());
    MakeRoom(indices, mesh.Indices().size());
    for (std::size_t v = 0; v < from.size(); ++v) {
        positions.push_back(placement.MultiplyPoint(from[v]));
        // A mesh with too few normals gets upward ones, and missing colours below become white, so
        // the lists stay in step.
        const Vec3 n = v < fromNormals.size() ? fromNormals[v] : Vec3{0, 1, 0};
        // Only the 3x3 part is used, since moving a piece does not turn its normals. Scaling
        // changes their length, hence the normalising.
        normals.push_back(Vec3{inverse.m[0][0] * n.x + inverse.m[0][1] * n.y + inverse.m[0][2] * n.z,
                               inverse.m[1][0] * n.x + inverse.m[1][1] * n.y + inverse.m[1][2] * n.z,
                               inverse.m[2][0] * n.x + inverse.m[2][1] * n.y + inverse.m[2][2] * n.z}
                              .Normalized());
        const Color c = v < fromColors.size() ? fromColors[v] : Color::White();
        colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
    for (std::uint32_t i : mesh.Indices()) indices.push_back(first + i);
}

std::shared_ptr<const Mesh> ModelBatch::Build() const {
    if (positions.empty()) return nullptr;
    return Mesh::FromData(positions, normals, colors, indices, {}, nullptr);
}

}  // namespace epoch
