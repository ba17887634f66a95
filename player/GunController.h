#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class Animator;
class GunHolder;
class ParticleEffect;

// The weapon in the hand: shows the model of the current weapon level, plays its
// shot animation on the age's animator with the fire rate as playback speed, shows
// the readied bullet before each shot, and hides it and recoils (guns only) when
// the shot leaves. Children by index: 0 the animator from age 1 on, 1 the evolve
// effect, 2 the animator of age 0.
class GunController : public Component {
public:
    EPOCH_COMPONENT(GunController)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    static constexpr const char* kFireRateParameter = "firerate";
    // The recoil: tilt and pull-back of the weapon object, each way over kRecoilSeconds.
    static constexpr float kRecoilTilt = -25;
    static constexpr float kRecoilPull = -0.3f;
    static constexpr float kRecoilSeconds = 0.1f;

    ObjectHandle rightHand;
    ComponentHandle<Animator> _GunAnimator;
    std::int32_t AgeLevel = 0;
    // One weapon model per weapon level, each with a GunHolder. Left empty, it is
    // filled at creation from the descendants named "Level 0", "Level 1", ... in order.
    std::vector<ObjectHandle> gunMeshes;
    std::string currentAnimationKey;
    bool CanShot = false;
    ComponentHandle<GunHolder> currentGunHolder;
    ComponentHandle<ParticleEffect> evolveEffect;

    void GetCurrentGunValues();
    void GetFireRate(float _firerate);
    void ShotOrder();
    void PreviewClose();
    void CanShotStart() { CanShot = true; }
    void CanShotStop() { CanShot = false; }
    void DisableAllMeshes();

    // The name weapon model number `level` carries when the list is found by name.
    static std::string LevelName(int level) { return "Level " + std::to_string(level); }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float GameFireRate() const;
    std::int32_t CurrentAge() const;
    Animator* AnimatorOfChild(int index) const;

    ComponentHandle<AgeController> _ageController;
};

}  // namespace epoch
