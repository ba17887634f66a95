#pragma once

#include <memory>

#include "core/LevelManager.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Camera;
class RenderTexture;
struct Material;

// The camera that renders the portal view, on the scene object named "RenderCam1":
// each opening gives it a screen-sized texture to draw into, which the portal's
// material shows. It holds one texture at a time: an opening at the same size reuses
// it, another size releases it, and destroying the camera releases it and clears the
// material's reference (a screen-sized texture is tens of megabytes on a phone).
// While it renders it rides the main camera at `followOffset`, where the level's
// offset copy stands in the next age's world, so the ring shows what lies beyond it.
class PortalCamera : public Component {
public:
    EPOCH_COMPONENT(PortalCamera)

    static constexpr const char* ObjectName = "RenderCam1";

    ComponentHandle<Camera> renderCamera;
    // Template whose settings each portal-view texture copies.
    std::shared_ptr<RenderTexture> CurRenderTexture;
    // Shows what the camera renders.
    std::shared_ptr<Material> cameraTargetMaterial;
    // Where the portal camera looks from, relative to the main camera.
    Vec3 followOffset = LevelManager::kOffsetCopyPosition;

    // A texture the size of the screen that the camera renders into from now on.
    std::shared_ptr<RenderTexture> CreateTextureAndAssign();

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void CameraDisble();
};

}  // namespace epoch
