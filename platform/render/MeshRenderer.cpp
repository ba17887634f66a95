/*
 * Ties a renderer's blend weights to its mesh, gives it a private material on first demand, and
 * puts it in or takes it out of the render world's list as it is enabled or disabled. The weight
 * vector's length serves as the blend-shape count, so SetMesh resizes it and the indexed accessors
 * check against it. Drawing prefers the private material, which SetMaterial discards.
 */
#include "platform/render/MeshRenderer.h"

#include <string>

#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> newMesh, std::shared_ptr<const Material> material)
    : sharedMaterial(std::move(material)) {
    SetMesh(std::move(newMesh));
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> newMesh) {
    mesh = std::move(newMesh);
    // Without a mesh there are no weights, so any index is refused; a mesh with 3 blend shapes
    // accepts 0 to 2.
    blendWeights.assign(mesh ? static_cast<std::size_t>(mesh->BlendShapeCount()) : 0u, 0.0f);
}

void MeshRenderer::SetMaterial(std::shared_ptr<const Material> material) {
    sharedMaterial = std::move(material);
    instance.reset();
}

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      sharedMaterial(other.sharedMaterial),
      instance(other.instance ? std::make_unique<Material>(*other.instance) : nullptr),
      blendWeights(other.blendWeights),
      listSlot(other.listSlot) {}

Material& MeshRenderer::MaterialInstance() {
    // The returned reference ends with the next SetMaterial, which destroys the copy.
    if (!instance) instance = std::make_unique<Material>(sharedMaterial ? *sharedMaterial : Material{});
    return *instance;
}

const Material* MeshRenderer::DrawnMaterial() const {
    if (instance) return instance.get();
    return sharedMaterial.get();
}

bool MeshRenderer::CheckBlendShapeIndex(int index, const char* operation) const {
    if (index >= 0 && index < BlendShapeCount()) return true;
    // A component not yet added to an object has no engine (and no handle space) to log to.
    if (GetHandleSpace())
        GetEngine().GetLog().Error("MeshRenderer on '" + Object().Name() + "': " + operation +
                                   " of blend shape " + std::to_string(index) + ", but the mesh has " +
                                   std::to_string(BlendShapeCount()) + "; ignored");
    return false;
}

float MeshRenderer::BlendShapeWeight(int index) const {
    if (!CheckBlendShapeIndex(index, "weight read")) return 0.0f;
    return blendWeights[static_cast<std::size_t>(index)];
}

// NaN and negatives both fail the test weight >= 0, so Clamp has just the upper bound left to
// apply.
void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!CheckBlendShapeIndex(index, "weight set")) return;
    // NaN (a tween divided by zero) reads as 0 rather than poisoning the morph.
    blendWeights[static_cast<std::size_t>(index)] =
        weight >= 0.0f ? math::Clamp(weight, 0.0f, Mesh::kMaxBlendWeight) : 0.0f;
}

void MeshRenderer::OnEnable() {
    RenderWorld::Of(GetEngine()).meshRenderers.Add(*this);
}

void MeshRenderer::OnDisable() {
    // Get, unlike Of, creates nothing, so disabling cannot install a render world merely to leave
    // it.
    if (RenderWorld* world = GetEngine().Services().Get<RenderWorld>()) world->meshRenderers.Remove(*this);
}

}  // namespace epoch
