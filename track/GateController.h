#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "track/GateBuffType.h"

namespace epoch {

class DoubleGateManager;
class MeshRenderer;
class TextLabel3D;
struct GateEvents;
struct Material;

// Base of every gate across the track: a signed amount of one weapon statistic that
// shots raise and the player takes by running through. It shows the amount and the
// statistic on its label, a positive or a negative model and a gradient panel, may
// grow with the level number, and flattens away when taken, taking its group along.
//
// References left unset are found at creation by the gate's conventions: children
// "Label" (the label), "Positive Model", "Negative Model", "Gradient" (the panel),
// "Gate Particle" (an inactive effect copied when the gate is taken) and, in an
// inactive child "Materials", children "Positive", "Negative", "Positive Gradient"
// and "Negative Gradient" whose renderers carry the four materials. A model's own
// material stands in for a missing one.
class GateController : public Component {
public:
    // Authored, in declared order.
    bool editOnEditor = false;
    GateBuffType currentGateBuffType = GateBuffType::Power;
    float BuffAmount = 0;
    bool shouldIncreaseAmountPerLevel = false;
    std::int32_t numOfIncreasePerLevel = 4;
    float increasePerLevelMultiplier = 1;
    ComponentHandle<TextLabel3D> GateText;
    float gateAmountTimer = 0;
    std::shared_ptr<const Material> GatePositiveMaterial;
    std::shared_ptr<const Material> GateNegativeMaterial;
    std::shared_ptr<const Material> GatePositiveGradientMaterial;
    std::shared_ptr<const Material> GateNegativeGradientMaterial;
    ObjectHandle PositiveModel;
    ObjectHandle NegativeModel;
    ComponentHandle<MeshRenderer> GradientMeshRenderer;
    // An inactive object (a template or a hidden child) copied when the gate is taken.
    ObjectHandle GateParticle;
    bool isLayerGate = false;
    bool isDeactivated = false;
    // The hidden burst was turned on and off at the start, so it is played by hand.
    bool warmedParticle = false;
    bool isGateUnlocked = true;
    Vec3 startScale;
    float maxValue = 100;
    bool isDoubleGate = false;
    ComponentHandle<DoubleGateManager> doubleGateManager;

    bool IsDeactivated() const { return isDeactivated; }
    bool IsUnlocked() const { return isGateUnlocked; }
    float GetBuffAmount() const { return BuffAmount; }
    GateBuffType GetGateBuffType() const { return currentGateBuffType; }
    // The colour of the gate's sign now: its positive or negative material's, or green or
    // red when the material is missing or colourless; for the feedback of hits and of the taking.
    Color SignColor() const;

    // A hit: bounce, the amount raised by `amount` up to maxValue, the label.
    virtual void BuffGateAmount(float amount);
    // The timed increase, meant for once a frame: adds `amount` each time the
    // cooldown has run out on gateAmountTimer.
    void BuffGateAmount(float cooldown, float amount);
    // A hit by a projectile (given or absent) or by a pushing stickman.
    virtual void TakeDamage(float damage, SceneObject* currentBullet) = 0;
    virtual void AssignGateModel();
    virtual void AssignGateText();
    // Removes the gate once: off goes its trigger, it flattens over 0.4 s and is
    // destroyed; with effects, the particle and a medium pulse; then its group.
    virtual void DeactivateGate(bool shouldShowEffects);

    // "FireRate" -> "Fire Rate": a space before every capital, leading ones dropped.
    static std::string ParseGateBuffName(GateBuffType type);
    // The per-level growth: whole steps of the amount every N levels.
    void IncreaseGateAmountPerLevel(std::int32_t numOfIncrease, float multiplier);

    static GateEvents& Events(Engine& engine);

    template <class V>
    void VisitFields(V& v) {
        v.Field("currentGateBuffType", currentGateBuffType);
        v.Field("BuffAmount", BuffAmount);
        v.Field("shouldIncreaseAmountPerLevel", shouldIncreaseAmountPerLevel);
        v.Field("numOfIncreasePerLevel", numOfIncreasePerLevel);
        v.Field("increasePerLevelMultiplier", increasePerLevelMultiplier);
        v.Field("maxValue", maxValue);
    }

protected:
    // The creation step: group, rest scale, label, growth.
    void OnCreate() override;
    // Before the first frame: the hidden burst's particles are made (see DeactivateGate).
    void OnStart() override;
    // References found by the conventions above, when not set.
    void ResolveReferences();
    // The level number of the live record, 1 when there is no game controller.
    std::int32_t LevelNumber() const;
    void SetTriggerEnabled(bool enabled);
};

}  // namespace epoch
