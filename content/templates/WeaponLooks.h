#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/render/Mesh.h"

namespace epoch {

class SceneObject;
struct Material;

// The primitive looks of the weapon: each weapon level's model in a hand, its
// bullet, the evolve and muzzle bursts. The kind of weapon follows the level:
// slings with a stone first, then bows with an arrow, then guns that grow.
struct WeaponLooks {
    enum class Kind { Sling, Bow, Gun };

    static Kind KindOf(std::int32_t weaponLevel);
    // Steps of the same kind before this level: 0 for the first sling, bow and gun.
    static int TierOf(std::int32_t weaponLevel);
    // The trigger of the shot animation of a kind: "Sling", "Bow" or "Gun".
    static const char* AnimationKey(Kind kind);

    // Adds the model of a weapon level under parent, named "Level N", without its
    // GunHolder: a hand gripping the weapon, and for slings and bows the readied
    // bullet as "Bullet Preview"; guns get a muzzle burst at the barrel's end.
    static SceneObject* AddWeaponModel(SceneObject& parent, std::int32_t weaponLevel, bool withHand);
    // The same look built on an existing object (a template's root).
    static void FillWeaponModel(SceneObject& model, std::int32_t weaponLevel, bool withHand);
    // Adds the bullet of a weapon level under parent, named "Bullet N", pointing along +z;
    // flying gun bullets draw a trail.
    static SceneObject* AddBulletModel(SceneObject& parent, std::int32_t weaponLevel, bool flying = false);
    static void FillBulletModel(SceneObject& bullet, std::int32_t weaponLevel, bool flying);

    // A box, cylinder or sphere piece with a flat colour.
    static SceneObject* AddPiece(SceneObject& parent, const char* name, MeshKind kind, Color color,
                                 Vec3 position, Vec3 scale, Vec3 euler = {});
    static std::shared_ptr<const Material> Flat(Color color);
};

}  // namespace epoch
