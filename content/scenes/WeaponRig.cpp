/*
 * Builds the player's weapon out of content templates. One function tells the content library
 * which weapon components template files may name; the other copies the weapon, shooter and bullet
 * rack templates into the world under the player and hands the shooter's pool its projectile. A
 * template that cannot be found is logged by name, and the remaining pieces are still placed.
 */
#include "content/scenes/WeaponRig.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/ContentLibrary.h"
#include "core/GameController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "player/BulletSwitch.h"
#include "player/CameraController.h"
#include "player/CollectableBullet.h"
#include "player/CollisionController.h"
#include "player/GunAnimEvent.h"
#include "player/GunController.h"
#include "player/GunHolder.h"
#include "player/NodeMovement.h"
#include "player/Shooter.h"
#include "player/ShotController.h"
#include "player/SwitchBulletController.h"
#include "player/Throwable.h"
#include "player/ThrowablePoolManager.h"

namespace epoch {

namespace {

// Returns null after logging when the template is missing, so callers test the result before using
// it. The copy takes the template's own name, whatever name instantiating gave it.
SceneObject* Place(Engine& engine, const char* templateName, SceneObject& parent) {
    SceneObject* source = ContentLibrary::Of(engine).Template(templateName);
    if (!source) {
        engine.GetLog().Error(std::string("Weapon: no \"") + templateName + "\" template");
        return nullptr;
    }
    SceneObject* copy = engine.GetWorld().Instantiate(*source, &parent);
    copy->SetName(templateName);
    return copy;
}

}  // namespace

void RegisterWeaponTemplates(ContentLibrary& library) {
    library.RegisterComponent<GunController>();
    library.RegisterComponent<GunHolder>();
    library.RegisterComponent<GunAnimEvent>();
    library.RegisterComponent<ShotController>();
    library.RegisterComponent<Shooter>();
    library.RegisterComponent<ThrowablePoolManager>();
    library.RegisterComponent<Throwable>();
    library.RegisterComponent<CameraController>();
    library.RegisterComponent<CollisionController>();
    library.RegisterComponent<CollectableBullet>();
    library.RegisterComponent<NodeMovement>();
    library.RegisterComponent<BulletSwitch>();
    library.RegisterComponent<SwitchBulletController>();
}

// The result speaks for the weapon alone: a missing shooter or rack is logged and still gives
// true. On false the player rig creates an empty "Weapon" anchor instead, while a shooter and rack
// may already have been placed.
bool BuildWeaponRig(Engine& engine, SceneObject& player) {
    // A scene built without loaded content (a test of the rig alone) carries no weapon.
    if (ContentLibrary::Of(engine).Root().empty()) return false;
    SceneObject* weapon = Place(engine, "Weapon", player);
    SceneObject* shooter = Place(engine, "Shooter", player);
    Place(engine, "Bullet Rack", player);
    if (shooter)
        if (auto* pool = shooter->GetComponent<ThrowablePoolManager>()) {
            // The pool gets a handle to the template itself, not to a copy placed in the world.
            if (SceneObject* projectile = ContentLibrary::Of(engine).Template("Projectile"))
                pool->ThrowablePrefab = ObjectHandle(projectile);
            else
                engine.GetLog().Error("Weapon: no \"Projectile\" template; the weapon fires nothing");
        }
    return weapon != nullptr;
}

}  // namespace epoch
