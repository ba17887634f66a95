/*
 * Runs a second camera that draws into a screen-sized texture shown by a material.
 * CreateTextureAndAssign prepares or reuses that texture and hands it to both camera and material;
 * OnUpdate then keeps the camera at a fixed offset from the main one while it is active. Acquiring
 * a portal switches the camera off, and destruction drops both references to the texture.
 */
#include "progress/PortalCamera.h"

#include "core/InGameEventController.h"
#include "platform/base/DeviceSettings.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/RenderTexture.h"
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void PortalCamera::OnCreate() {
    renderCamera = ComponentHandle<Camera>(Object().GetComponent<Camera>());
    if (!CurRenderTexture) CurRenderTexture = std::make_shared<RenderTexture>();
}

void PortalCamera::OnEnable() {
    InGameEventController::Events(GetEngine()).OnPortalAcquired.Subscribe(this, &PortalCamera::CameraDisble);
}

void PortalCamera::OnDisable() {
    InGameEventController::Events(GetEngine())
        .OnPortalAcquired.Unsubscribe(this, &PortalCamera::CameraDisble);
}

void PortalCamera::OnDestroy() {
    // Dropping the target releases the texture the camera owns.
    if (Camera* camera = renderCamera.Get()) camera->SetTargetTexture(nullptr);
    // The material holds a shared reference of its own, which would keep the texture alive after
    // the camera has let go of it.
    if (cameraTargetMaterial) cameraTargetMaterial->renderTexture.reset();
}

std::shared_ptr<RenderTexture> PortalCamera::CreateTextureAndAssign() {
    Camera* camera = renderCamera.Get();
    const DeviceSettings& device = GetEngine().Device();
    const int width = device.ScreenWidth();
    const int height = device.ScreenHeight();
    // A texture can only come from an existing camera, so the checks below may use `camera` once
    // `texture` is known to be set.
    std::shared_ptr<RenderTexture> texture = camera ? camera->TargetTexture() : nullptr;
    // The texture of the last opening serves again while the screen keeps its size.
    const bool reusable = texture && camera->OwnsTargetTexture() && texture->Width() == width &&
                          texture->Height() == height && texture->IsCreated();
    if (!reusable) {
        texture = CurRenderTexture ? RenderTexture::FromTemplate(*CurRenderTexture)
                                   : std::make_shared<RenderTexture>();
        // Size and depth format override what the template supplied, and both are set before
        // Create.
        texture->SetSize(width, height);
        texture->SetDepthStencil(DepthStencilFormat::Depth16);
        texture->Create();
        // The camera owns it: the texture it replaces is released here.
        if (camera) camera->SetTargetTexture(texture, TextureOwnership::Camera);
    }
    // This runs on reuse too, so a material assigned since the last opening still gets the
    // texture. Without a camera the material receives the new texture directly.
    if (cameraTargetMaterial)
        cameraTargetMaterial->renderTexture = camera ? camera->TargetTexture() : texture;
    return texture;
}

void PortalCamera::OnUpdate() {
    Camera* camera = renderCamera.Get();
    if (!camera || !camera->IsActiveAndEnabled()) return;
    CameraSystem* cameras = GetEngine().Services().Get<CameraSystem>();
    Camera* main = cameras ? cameras->MainCamera() : nullptr;
    // If this camera were itself the main one, it would add followOffset to its own position every
    // frame and drift away.
    if (!main || main == camera) return;
    const Transform& from = main->GetTransform();
    // The offset is added as it is, not turned by the main camera's rotation, so both cameras keep
    // the same separation whichever way they look.
    GetTransform().SetPosition(from.Position() + followOffset);
    GetTransform().SetRotation(from.Rotation());
}

void PortalCamera::CameraDisble() {
    if (Camera* camera = renderCamera.Get()) camera->SetEnabled(false);
}

}  // namespace epoch
