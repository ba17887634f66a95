#include "progress/AgeSky.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/scene/Engine.h"

namespace epoch {

void AgeSky::OnUpdate() {
    if (Camera* camera = CameraSystem::Of(GetEngine()).MainCamera()) camera->clearColor = sky;
}

}  // namespace epoch
