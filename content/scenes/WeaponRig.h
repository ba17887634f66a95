#pragma once

namespace epoch {

class ContentLibrary;
class Engine;
class GameController;
class SceneObject;

// The number of weapon levels the weapon, bullet and preview models are made for.
inline constexpr int kWeaponLevelCount = 19;

// The templates of the weapon: "Projectile" (a Throwable with one bullet model per
// weapon level, a trigger volume and trails on the gun bullets) and "Bullet Pickup"
// (a CollectableBullet on a stand with its count label).
void RegisterWeaponTemplates(ContentLibrary& library);

// Fills the player's "Weapon" anchor with the weapon (GunController, ShotController,
// the two animated rigs holding one model per weapon level, the evolve effect), and
// adds under the player the shooter with its projectile pool and the bullet rack.
void BuildWeaponRig(Engine& engine, GameController& game, SceneObject& player);

}  // namespace epoch
