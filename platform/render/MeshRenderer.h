#pragma once

#include <memory>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/ListSlot.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace epoch {

// Draws a mesh with a material at its object's placement. Enabled renderers on
// active objects are listed by the RenderWorld for the front-end.
//
// Materials: SetMaterial() gives the renderer a shared asset. The first call to
// MaterialInstance() (or SetColor) gives this renderer a copy of its own, so that
// changing one gate's colour never changes another gate drawn with the same asset;
// the asset itself stays as authored. DrawnMaterial() is what the front-end uses.
//
// Blend-shape weights (percent, 0..100) belong to the renderer, one per blend
// shape of its mesh.
class MeshRenderer : public Component {
public:
    EPOCH_COMPONENT(MeshRenderer)

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material);
    // A copy gets its own copy of the material instance, when there is one.
    MeshRenderer(const MeshRenderer& other);

    const std::shared_ptr<const Mesh>& GetMesh() const { return mesh; }
    // Resets the blend-shape weights to 0, one per blend shape of the new mesh.
    void SetMesh(std::shared_ptr<const Mesh> newMesh);

    // The asset given with SetMaterial (not this renderer's copy).
    const std::shared_ptr<const Material>& SharedMaterial() const { return sharedMaterial; }
    // Replaces the material with a shared asset and drops this renderer's own copy.
    void SetMaterial(std::shared_ptr<const Material> material);
    // This renderer's own material, copied from the shared one at the first call (a
    // default material when there is none). Later SetMaterial calls drop it.
    Material& MaterialInstance();
    bool HasMaterialInstance() const { return instance != nullptr; }
    // The material to draw with: the renderer's own copy if it has one, else the
    // shared asset; nullptr when it has neither.
    const Material* DrawnMaterial() const;
    // Shorthand for MaterialInstance().color = color.
    void SetColor(const Color& color) { MaterialInstance().color = color; }

    int BlendShapeCount() const { return static_cast<int>(blendWeights.size()); }
    // 0 for an index outside the mesh's blend shapes (logged).
    float BlendShapeWeight(int index) const;
    // Clamped to 0..100; an index outside the mesh's blend shapes is logged and ignored.
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& BlendShapeWeights() const { return blendWeights; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    bool CheckBlendShapeIndex(int index, const char* operation) const;

    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> sharedMaterial;
    // Held apart: few renderers ever make one, and the thousands of copies in
    // templates and level layouts would otherwise each carry a material's room.
    std::unique_ptr<Material> instance;
    std::vector<float> blendWeights;
    ListSlot listSlot;
};

}  // namespace epoch
