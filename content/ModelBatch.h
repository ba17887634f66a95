#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch {

class Mesh;
class Model;

// Still geometry merged into one mesh: every copy of every model or mesh added is
// baked at its placement, its colours multiplied by its material's, so a whole world
// of props (or a hand with its weapon) draws in one call instead of one per kind of
// mesh. For opaque meshes that never move apart (animations and blend shapes are not kept).
class ModelBatch {
public:
    // Adds the model's meshes with the model placed by `placement`.
    void Add(const Model& model, const Mat4& placement);
    // Adds one mesh (its base shape) with its colours multiplied by `tint`.
    void AddMesh(const Mesh& mesh, const Color& tint, const Mat4& placement);
    bool Empty() const { return positions.empty(); }
    // The merged mesh, or nullptr when nothing was added.
    std::shared_ptr<const Mesh> Build() const;

private:
    void AddNode(const Model& model, int index, const Mat4& parent, int depth);

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
};

}  // namespace epoch
