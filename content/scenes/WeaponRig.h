#pragma once

namespace epoch {

class ContentLibrary;
class Engine;
class SceneObject;

// The number of weapon levels the weapon, bullet and preview models are made for.
inline constexpr int kWeaponLevelCount = 19;

// Makes the weapon's components available to template files ("Animator" reads its
// controller from a file: {"controller": "animations/weapon.json"}). The looks are the
// templates' own: every weapon level's model in "Weapon", its bullet in "Projectile",
// "Rack Slot" and "Bullet Pickup", all from content/models.
void RegisterWeaponTemplates(ContentLibrary& library);

// Places under the player the "Weapon" (GunController, ShotController, the two animated
// rigs with one model per weapon level, the evolve effect), the "Shooter" with its
// projectile pool of "Projectile" copies, and the "Bullet Rack". False when there is no
// weapon (no content loaded, or no "Weapon" template).
bool BuildWeaponRig(Engine& engine, SceneObject& player);

}  // namespace epoch
