/*
 * Derives the camera's matrices and pixel positions from its object's placement and lens, and
 * lists the camera with the CameraSystem while it is enabled. Pixel size and aspect are read from
 * the current target on each call, so nothing is cached when the target changes. An owned texture
 * is released on replacement or destruction.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/CameraSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture, TextureOwnership ownership) {
    // Passing the current texture again releases nothing and only updates who owns it.
    if (target.owned && target.texture && target.texture != texture) target.texture->Release();
    target.texture = std::move(texture);
    target.owned = target.texture && ownership == TextureOwnership::Camera;
}

int Camera::PixelWidth() const {
    return target.texture ? target.texture->Width() : GetEngine().Device().ScreenWidth();
}

int Camera::PixelHeight() const {
    return target.texture ? target.texture->Height() : GetEngine().Device().ScreenHeight();
}

float Camera::Aspect() const {
    const int height = PixelHeight();
    return height > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(height) : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Unit scale stands in for the object's own, so an object scaled to zero still gives an
    // invertible matrix.
    return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).InverseAffine();
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 view = ViewMatrix().MultiplyPoint(world);
    const Vec3 ndc = ProjectionMatrix(Aspect()).MultiplyPointProjective(view);
    // Maps -1..1 to 0..size: on a target 800 wide, ndc.x of 0.5 gives 600.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(PixelWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(PixelHeight()), view.z};
}

void Camera::OnEnable() {
    CameraSystem::Of(GetEngine()).AddCamera(*this);
}

void Camera::OnDisable() {
    // Not Of(), which would create a system just to leave it.
    if (CameraSystem* system = GetEngine().Services().Get<CameraSystem>()) system->RemoveCamera(*this);
}

void Camera::OnDestroy() {
    // An owned texture dies with its camera; shared ones belong to someone else.
    if (target.owned && target.texture) target.texture->Release();
    // Keeps a later SetTargetTexture from releasing the texture again.
    target.owned = false;
}

}  // namespace epoch
