/*
 * Writes the colour again on each update, so a changed sky shows without a notification, and
 * caches the camera between updates.
 */
#include "progress/AgeSky.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/scene/Engine.h"

namespace epoch {

void AgeSky::OnUpdate() {
    Camera* main = camera.Get();
    if (!main) {
        main = CameraSystem::Of(GetEngine()).MainCamera();
        if (!main) return;
        camera = ComponentHandle<Camera>(main);
    }
    main->clearColor = sky;
}

}  // namespace epoch
