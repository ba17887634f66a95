#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace epoch {

class Mesh;
class Model;

// Static scenery drawn as one merged mesh (ModelBatch), built the first time its
// object is shown: the world of an age the player never reaches costs no geometry.
// Copies share one plan and the mesh made from it (an age's track world and its
// portal-view world stand the same props in their own space). Needs a MeshRenderer
// on the same object, whose mesh it sets.
class SceneryBatch : public Component {
public:
    EPOCH_COMPONENT(SceneryBatch)

    // The props: each model at its placement in the world's space, and the middle of
    // them, where the object stands: the mesh is made about it, so the renderer's cut
    // by its bounding sphere drops a world that is out of view.
    struct Plan {
        std::vector<std::pair<std::shared_ptr<const Model>, Mat4>> pieces;
        Vec3 center;
        std::shared_ptr<const Mesh> built;
    };

    SceneryBatch() = default;
    explicit SceneryBatch(std::shared_ptr<Plan> sharedPlan) : plan(std::move(sharedPlan)) {}
    SceneryBatch(const SceneryBatch&) = default;

    std::shared_ptr<Plan> plan;

protected:
    void OnEnable() override;
};

}  // namespace epoch
