#pragma once

#include <cstdint>
#include <memory>

#include "platform/camera/RenderTexture.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"

namespace epoch {

// What a camera clears its target to before drawing.
enum class CameraClear : std::uint8_t { SolidColor, DepthOnly, Nothing };

// Who answers for a camera's target texture.
enum class TextureOwnership : std::uint8_t {
    // Someone else keeps and releases it.
    Shared,
    // The camera releases it when another texture replaces it or the camera is destroyed.
    Camera,
};

// A perspective view of the scene from its object's placement, as state for the
// front-end: lens, clear, draw order, layers and where it draws (the screen or a
// render texture). Looking down its object's +Z with +Y up; the object's scale
// does not distort the view.
//
// Enabled cameras are listed by the CameraSystem (created on demand), which also
// names the main camera and moves it to the live virtual camera.
class Camera : public Component {
public:
    EPOCH_COMPONENT(Camera)

    // The tag that makes a camera the main one (see CameraSystem::MainCamera).
    static constexpr const char* MainCameraTag = "MainCamera";

    Camera() = default;
    Camera(const Camera&) = default;

    // Vertical field of view, degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    CameraClear clear = CameraClear::SolidColor;
    Color clearColor = Color::Black();
    // Cameras draw in ascending depth; a later one draws over an earlier one.
    float depth = 0;
    // Bit n set: objects on layer n are drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    // The texture the camera draws into; nullptr draws to the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target.texture; }
    // Replaces the target. The texture it replaces is released when the camera owned
    // it and it is not the same texture (a portal view replaced by the next one).
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture,
                          TextureOwnership ownership = TextureOwnership::Shared);
    bool OwnsTargetTexture() const { return target.owned; }

    // Size in pixels of what the camera draws into: its texture, else the screen.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World to view space: the camera at the origin looking down +Z.
    Mat4 ViewMatrix() const;
    // View to clip space for a target of this aspect (width / height); depth -1..1.
    Mat4 ProjectionMatrix(float aspect) const;
    // Pixels of the target, origin at the bottom left; z is the distance in front of
    // the camera along its view axis (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class CameraSystem;

    // The target and whether this camera owns it. A copy of the camera (a template's
    // instance) shows the same texture but does not own it: only one camera may release it.
    struct Target {
        std::shared_ptr<RenderTexture> texture;
        bool owned = false;
        Target() = default;
        Target(const Target& other) : texture(other.texture) {}
        Target& operator=(const Target&) = delete;
    };

    Target target;
    ListSlot listSlot;
    std::uint64_t enableOrder = 0;  // stamped by the system: earlier enable, lower value
};

}  // namespace epoch
