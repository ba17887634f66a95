#include "content/SceneryBatch.h"

#include "content/ModelBatch.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void SceneryBatch::OnEnable() {
    // A run nothing draws (headless) needs no merged geometry: it is most of such a run's memory for models.
    if (!plan || RenderWorld::Of(GetEngine()).Unseen()) return;
    if (!plan->built) {
        ModelBatch batch;
        const Mat4 toCenter = Mat4::TRS(-plan->center, Quat::Identity(), Vec3::One());
        for (const auto& [model, placement] : plan->pieces)
            if (model) batch.Add(*model, toCenter * placement);
        plan->built = batch.Build();
    }
    if (MeshRenderer* renderer = Object().GetComponent<MeshRenderer>())
        if (renderer->GetMesh() != plan->built) renderer->SetMesh(plan->built);
}

}  // namespace epoch
