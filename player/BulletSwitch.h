#pragma once

#include <string>

#include "platform/scene/Handle.h"
#include "player/BulletHolder.h"

namespace epoch {

class AgeController;
class ParticleEffect;
class SwitchBulletController;
class TextLabel3D;

// One slot of the bullet rack: the child of a ring node, it shows its damage value
// on a label and the bullet model of the current weapon, and moves one node on
// after every shot. Child 2 is its evolve effect.
class BulletSwitch : public BulletHolder {
public:
    EPOCH_COMPONENT(BulletSwitch)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    static constexpr float kTurnSeconds = 0.1f;

    ComponentHandle<SwitchBulletController> switchController;
    ComponentHandle<TextLabel3D> levelText;
    float firstScale = 1;
    ComponentHandle<ParticleEffect> evolvePortal;
    // The floating label that rises and shrinks when the bullet model changes in play.
    ObjectHandle damageText;

    void SetFirstValue(float newDamage);
    void LevelUpThis();
    void GetNewParent();
    void BulletOfCurrentAge();
    void EvolveEffect();
    void ScaleUp();
    bool IsRuntimeReady() const { return IsRuntime; }

    // The slot's value as the label shows it: the general number format, 1.5 as
    // "1.5" and 2 as "2".
    static std::string ValueText(float value);

protected:
    // References left empty are taken from the children named "Value" (the label) and
    // "Damage Text" (the floating label).
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ComponentHandle<AgeController> _ageController;
    bool IsRuntime = false;
};

}  // namespace epoch
