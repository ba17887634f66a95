/*
 * Links the release point of a shot clip to the shot itself: the animation event calls ShotEnded,
 * which checks the GunController's CanShot and then has the ShotController shoot.
 */
#include "player/GunAnimEvent.h"

#include "platform/anim/AnimationEvents.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/GunController.h"
#include "player/ShotController.h"

namespace epoch {

void GunAnimEvent::RegisterEvents(Engine& engine) {
    AnimationEvents::Of(engine).Register<GunAnimEvent>(kShotEndedEvent, &GunAnimEvent::ShotEnded);
}

void GunAnimEvent::OnCreate() {
    RegisterEvents(GetEngine());
    if (!gunController)
        if (GunController* gun = Object().GetComponentInParent<GunController>())
            gunController = ComponentHandle<GunController>(gun);
    if (!_shotController)
        if (ShotController* shots = Object().GetComponentInParent<ShotController>())
            _shotController = ComponentHandle<ShotController>(shots);
}

void GunAnimEvent::ShotEnded() {
    GunController* gun = gunController.Get();
    // A clip still playing after CanShot went false can reach its release point; that shot is
    // dropped here.
    if (!gun || !gun->CanShot) return;
    if (ShotController* shots = _shotController.Get()) shots->Shot();
}

}  // namespace epoch
