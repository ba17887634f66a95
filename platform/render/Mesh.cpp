/*
 * Builds immutable meshes and mixes blend shapes into their positions. FromData checks every list
 * against the number of positions before it takes any of them over, and the later per-vertex loop
 * in MorphedPositions relies on those checks instead of testing sizes again. Built-in shapes skip
 * this path, since they hold only a kind and empty lists.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace epoch {

namespace {

// Always returns false, so a caller can record the message and clear its flag in one statement; a
// null problem drops the text.
bool Fail(std::string* problem, std::string what) {
    if (problem) *problem = std::move(what);
    return false;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Primitive(MeshKind kind) {
    auto make = [](MeshKind of) {
        // make_shared cannot reach the private constructor.
        std::shared_ptr<Mesh> mesh(new Mesh());
        mesh->kind = of;
        return std::shared_ptr<const Mesh>(std::move(mesh));
    };
    // A built-in shape carries no data and never changes: every renderer of one
    // kind shares one asset (looks built in code ask for thousands of them).
    static const std::array<std::shared_ptr<const Mesh>, static_cast<std::size_t>(MeshKind::Custom)> shared =
        [&] {
            // Sized by the value of Custom, so a new built-in kind must be declared before Custom
            // to be shared.
            std::array<std::shared_ptr<const Mesh>, static_cast<std::size_t>(MeshKind::Custom)> all;
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = make(static_cast<MeshKind>(i));
            return all;
        }();
    const auto index = static_cast<std::size_t>(kind);
    // Custom lies just past the array, so asking for it yields a new, empty mesh on each call.
    return index < shared.size() ? shared[index] : make(kind);
}

std::shared_ptr<const Mesh> Mesh::FromData(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                           std::vector<std::uint32_t> indices,
                                           std::vector<BlendShape> blendShapes, std::string* problem) {
    // The empty braces stand for the colour list and select the overload that takes one.
    return FromData(std::move(positions), std::move(normals), {}, std::move(indices), std::move(blendShapes),
                    problem);
}

std::shared_ptr<const Mesh> Mesh::FromData(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                           std::vector<Color> colors, std::vector<std::uint32_t> indices,
                                           std::vector<BlendShape> blendShapes, std::string* problem) {
    const std::size_t vertexCount = positions.size();
    bool valid = true;
    if (!normals.empty() && normals.size() != vertexCount)
        valid = Fail(problem, "mesh has " + std::to_string(normals.size()) + " normals for " +
                                  std::to_string(vertexCount) + " positions");
    else if (!colors.empty() && colors.size() != vertexCount)
        valid = Fail(problem, "mesh has " + std::to_string(colors.size()) + " colours for " +
                                  std::to_string(vertexCount) + " positions");
    else if (indices.size() % 3 != 0)
        valid =
            Fail(problem, "mesh index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    // The checks run in stages and stop at the first failure, so problem describes one violation.
    // With no positions, any index at all is out of range, while entirely empty lists pass.
    if (valid)
        for (std::uint32_t index : indices)
            if (index >= vertexCount) {
                valid = Fail(problem, "mesh index " + std::to_string(index) + " is out of range for " +
                                          std::to_string(vertexCount) + " positions");
                break;
            }
    if (valid)
        for (const BlendShape& shape : blendShapes)
            if (shape.deltas.size() != vertexCount) {
                valid = Fail(problem, "blend shape '" + shape.name + "' has " +
                                          std::to_string(shape.deltas.size()) + " deltas for " +
                                          std::to_string(vertexCount) + " positions");
                break;
            }
    if (!valid) return nullptr;

    std::shared_ptr<Mesh> mesh(new Mesh());
    mesh->kind = MeshKind::Custom;
    mesh->positions = std::move(positions);
    mesh->normals = std::move(normals);
    mesh->colors = std::move(colors);
    mesh->indices = std::move(indices);
    mesh->blendShapes = std::move(blendShapes);
    // Every blend shape may be at full weight at once, so their largest offsets add up.
    float radius = 0;
    // The bound adds lengths and ignores directions, so it may be larger than needed but not too
    // small for weights from 0 to 100. A farthest vertex at 2 with shapes reaching 0.5 and 0.25
    // gives 2.75.
    for (const Vec3& p : mesh->positions) radius = std::max(radius, p.Length());
    for (const BlendShape& shape : mesh->blendShapes) {
        float reach = 0;
        for (const Vec3& d : shape.deltas) reach = std::max(reach, d.Length());
        radius += reach;
    }
    mesh->boundingRadius = radius;
    return mesh;
}

int Mesh::BlendShapeIndex(std::string_view shapeName) const {
    // When names repeat, the first match wins.
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void Mesh::MorphedPositions(const float* weights, int weightCount, std::vector<Vec3>& out) const {
    out.assign(positions.begin(), positions.end());
    // Surplus weights are ignored: with three shapes and two weights, the third shape is left out,
    // and with five weights the last two are never read.
    const int shapes = weightCount < BlendShapeCount() ? weightCount : BlendShapeCount();
    for (int s = 0; s < shapes; ++s) {
        // Weights are not clamped: 50 gives a factor of 0.5, 150 overshoots to 1.5 and can carry
        // vertices outside BoundingRadius, and a negative weight pushes the other way.
        const float factor = weights[s] / kMaxBlendWeight;
        if (factor == 0.0f) continue;
        const std::vector<Vec3>& deltas = blendShapes[static_cast<std::size_t>(s)].deltas;
        for (std::size_t v = 0; v < out.size(); ++v) out[v] += deltas[v] * factor;
    }
}

}  // namespace epoch
