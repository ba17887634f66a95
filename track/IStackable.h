#pragma once

namespace epoch {

// A target that counts the projectiles it receives (the projectile calls Stack with 1).
class IStackable {
public:
    virtual ~IStackable() = default;
    virtual void Stack(float damageAmount) = 0;
    virtual void SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull) = 0;
    virtual void SetText(float amount) = 0;
    virtual void Bounce() = 0;
};

}  // namespace epoch
