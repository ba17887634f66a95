#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "track/GateController.h"

namespace epoch {

class Image;

// A buff gate locked behind a breakable layer: wood planks, a drum of bullet slots,
// a rubber band, a glass pane or a brick wall. While the layer stands the gate gives
// nothing and every hit breaks one step of it; a slider fills as it breaks. Once the
// last step is down the layer goes and the gate is a plain buff gate.
//
// Beyond the buff gate's conventions, unset references are found at creation from
// children "Layer Model", "Layers" (one child per kind, named as the kind:
// "woodLayer", "bulletLayer", ...), "Slider" (its descendant "Fill" is the bar), the
// glass layer's "Pane", the rubber layer's "Rubber Gradient", and the materials
// "Layer" and "Cracks" (whose children are the crack stages in order) under
// "Materials".
class LayerGateController : public GateController {
public:
    EPOCH_COMPONENT(LayerGateController)

    enum class LayerType {
        woodLayer = 0,
        bulletLayer = 1,
        multipleBulletLayer = 2,
        rubberLayer = 3,
        glassLayer = 4,
        brickLayer = 5,
    };
    static constexpr int kLayerTypeCount = 6;
    static const char* LayerTypeName(LayerType type);

    LayerGateController() { isLayerGate = true; }

    // Authored, in declared order.
    std::shared_ptr<const Material> layerMaterial;
    ObjectHandle layerModel;
    ObjectHandle currentLayerGate;
    std::vector<ObjectHandle> layerGates;
    std::vector<std::shared_ptr<const Material>> glassGateCrackMaterials;
    ObjectHandle glassGateObject;
    ComponentHandle<MeshRenderer> rubberGateGradientObject;
    float layerStepCount = 0;
    float currentStepCount = 0;
    bool isSliderActive = false;
    ObjectHandle sliderParent;
    ComponentHandle<Image> slider;
    LayerType layerType = LayerType::woodLayer;
    float hitValue = 0;
    float hitAmount = 0;
    float gateDoorScaleValue = 0;
    float gateDoorScale = 1;
    std::int32_t glassMaterialIndex = 0;
    float gateTextScale = 0.35f;

    // While the layer stands: one step of it breaks, whatever the damage. Then the
    // hits raise the amount like a plain gate's.
    void TakeDamage(float damage, SceneObject* currentBullet) override;
    // Refused (and logged) while the layer stands.
    void DeactivateGate(bool shouldShowEffects) override;
    void AssignGateModel() override;
    void AssignGateText() override;
    // Tweens the bar to fillAmount; hides the slider once full when asked.
    void SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull);

    template <class V>
    void VisitFields(V& v) {
        GateController::VisitFields(v);
        v.Field("layerType", layerType);
        v.Field("layerStepCount", layerStepCount);
        v.Field("isSliderActive", isSliderActive);
        v.Field("gateTextScale", gateTextScale);
    }

protected:
    void OnCreate() override;

private:
    void ResolveLayerReferences();
    SceneObject* LayerObject() const;
    void BreakOneStep(SceneObject* currentBullet);
    void BreakWood(int pieces);
    void FillBulletSlots(int pieces, SceneObject* currentBullet);
    void StretchRubber();
    void CrackGlass();
    void BreakBricks(int pieces);
    // Lets a piece go: its volume on, its body free, under the gate, pushed by the
    // impulse; after vanishDelay it shrinks to vanishScale in 0.1 s.
    void ReleasePiece(SceneObject& piece, const Vec3& impulse, float vanishDelay, float vanishScale);
    void StepCounted();
    static void EndProjectile(SceneObject* currentBullet);
};

}  // namespace epoch
