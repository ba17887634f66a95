#include "content/scenes/WeaponRig.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/ContentLibrary.h"
#include "content/templates/WeaponLooks.h"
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
#include "player/CollectableBullet.h"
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

// The animation controllers of "Animator" components, by file, read once per library.
struct AnimatorControllers {
    std::map<std::string, std::shared_ptr<const AnimatorController>> byFile;
};

std::shared_ptr<const AnimatorController> ControllerFile(Engine& engine, const std::string& file,
                                                         ContentReport& report, const std::string& where,
                                                         const std::string& path) {
    auto* cache = engine.Services().Get<AnimatorControllers>();
    if (!cache) cache = &engine.Services().Add(std::make_unique<AnimatorControllers>());
    if (auto found = cache->byFile.find(file); found != cache->byFile.end()) return found->second;
    nlohmann::json json;
    std::shared_ptr<const AnimatorController> controller;
    if (ContentReader::ReadFile(ContentLibrary::Of(engine).Root() / file, file, json, report)) {
        std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJson(json, engine.GetLog());
        if (desc)
            controller = std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
        else
            report.Add(where, path, "\"" + file + "\" is not an animation controller");
    }
    cache->byFile[file] = controller;
    return controller;
}

// "Animator": {"controller": "animations/x.json"}.
struct AnimatorDesc {
    std::string controller;
    template <class V>
    void VisitFields(V& v) {
        v.Field("controller", controller);
    }
};

void RegisterModelTemplates(ContentLibrary& library) {
    for (int level = 0; level < kWeaponLevelCount; ++level) {
        const std::string n = std::to_string(level);
        library.RegisterTemplate("Weapon Model " + n, [level, n](World& world) {
            SceneObject* model = world.CreateTemplate("Weapon Model " + n);
            WeaponLooks::FillWeaponModel(*model, level, true);
            model->AddComponent<GunHolder>();
            return model;
        });
        library.RegisterTemplate("Bullet Model " + n, [level, n](World& world) {
            SceneObject* bullet = world.CreateTemplate("Bullet Model " + n);
            WeaponLooks::FillBulletModel(*bullet, level, false);
            return bullet;
        });
        library.RegisterTemplate("Flying Bullet Model " + n, [level, n](World& world) {
            SceneObject* bullet = world.CreateTemplate("Flying Bullet Model " + n);
            WeaponLooks::FillBulletModel(*bullet, level, true);
            return bullet;
        });
    }
}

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
    RegisterModelTemplates(library);
    library.RegisterComponent<GunController>();
    library.RegisterComponent<GunHolder>();
    library.RegisterComponent<GunAnimEvent>();
    library.RegisterComponent<ShotController>();
    library.RegisterComponent<Shooter>();
    library.RegisterComponent<ThrowablePoolManager>();
    library.RegisterComponent<Throwable>();
    library.RegisterComponent<CollectableBullet>();
    library.RegisterComponent<NodeMovement>();
    library.RegisterComponent<BulletSwitch>();
    library.RegisterComponent<SwitchBulletController>();
    library.RegisterComponent<Animator>([](Component& component, const nlohmann::json& source,
                                           ContentReport& report, const std::string& file,
                                           const std::string& path) {
        AnimatorDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        if (desc.controller.empty()) return;
        auto& animator = static_cast<Animator&>(component);
        animator.SetController(ControllerFile(animator.GetEngine(), desc.controller, report, file, path));
    });
}

bool BuildWeaponRig(Engine& engine, SceneObject& player) {
    // A scene built without loaded content (a test of the rig alone) carries no weapon.
    if (ContentLibrary::Of(engine).Root().empty()) return false;
    SceneObject* weapon = Place(engine, "Weapon", player);
    SceneObject* shooter = Place(engine, "Shooter", player);
    Place(engine, "Bullet Rack", player);
    if (shooter)
        if (auto* pool = shooter->GetComponent<ThrowablePoolManager>()) {
            if (SceneObject* projectile = ContentLibrary::Of(engine).Template("Projectile"))
                pool->ThrowablePrefab = ObjectHandle(projectile);
            else
                engine.GetLog().Error("Weapon: no \"Projectile\" template; the weapon fires nothing");
        }
    return weapon != nullptr;
}

}  // namespace epoch
