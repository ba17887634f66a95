#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Collider;
class ParticleEffect;
class TextLabel3D;

// A block with a health number. Projectiles and the player's contact take health
// away; at 0 the obstacle breaks: every volume that lets it be hit switches off and
// the kind of obstacle decides what else happens (it shrinks away on the track, it
// tips over and pays at the level end). A broken obstacle stays broken: later losses
// change nothing, so it breaks and pays once even when two hits arrive together.
//
// References that content does not set are found once at creation: the volumes are
// every collider on the obstacle's object and below it, the label the first 3D text
// label below it; before the first frame, the effect. For the look, a hit that leaves health shakes the first
// child (the block), and the break plays the effect of a child named "Crumble Effect" when there is one.
class ObstacleController : public Component {
public:
    // Authored.
    bool showHealthText = true;
    bool isObstacleImmune = false;
    std::vector<ComponentHandle<Collider>> colliders;
    float maxHealth = 1;
    float currentHealth = 1;
    ComponentHandle<TextLabel3D> healthText;

    // Sets full and current health and, when the label follows the health, the label.
    virtual void ChangeHealth(float newHealth);
    // A loss of health: a projectile's damage, or 1 from the player's contact.
    virtual void DecreaseHealth(float amount);
    // Switches every volume of the obstacle off.
    virtual void DisableColliders();
    virtual void UpdateHealthText();

    bool IsBroken() const { return broken; }

    template <class V>
    void VisitFields(V& v) {
        v.Field("showHealthText", showHealthText);
        v.Field("isObstacleImmune", isObstacleImmune);
        v.Field("maxHealth", maxHealth);
        v.Field("currentHealth", currentHealth);
    }

protected:
    void OnCreate() override;
    // The before-first-frame step: full health.
    void OnStart() override;

    // Takes `amount` off the health, never below 0, with the trace line. Returns true
    // when this loss broke the obstacle (the colliders are then already off).
    bool LoseHealth(float amount);

    // The block's shake at a hit that leaves it standing.
    void Shake();

private:
    void FindColliders(SceneObject& object);

    bool broken = false;
    ComponentHandle<ParticleEffect> crumbleEffect;
    Vec3 lookRestScale = Vec3::One();
};

}  // namespace epoch
