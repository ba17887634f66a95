#pragma once

#include <cstdint>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBlendTable.h"
#include "platform/camera/CameraPlacement.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/ComponentList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"

namespace epoch {

// The engine's cameras: the list of enabled cameras for the front-end, the main
// camera, and the virtual-camera director that places the main camera.
//
// Late in every frame (after tweens, before the end of the frame) it picks the live
// virtual camera and moves the main camera's object to it. When the live camera
// changes, the main camera blends from where it stands to the new one over the blend
// table's time, eased; the blend aims at the new camera's placement of each frame,
// so a moving target is followed during the blend. A change interrupting a blend
// starts the next one from the mid-blend placement. The first live camera (or one
// after a time without any) is a cut.
//
// Blends run in game time by default, so pausing the game (time scale 0) holds the
// camera where it is; SetBlendInRealTime(true) makes them ignore the time scale.
//
// Components create the system on demand in their enable step; an engine without
// cameras has none.
class CameraSystem final : public FrameSystem {
public:
    explicit CameraSystem(Engine& owningEngine);
    ~CameraSystem() override;
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    // The engine's camera system, created and installed if it has none yet.
    static CameraSystem& Of(Engine& engine);

    // Enabled cameras on active objects, in no particular order (draw in depth order).
    const ComponentList<Camera>& Cameras() const { return cameras; }
    const ComponentList<VirtualCamera>& VirtualCameras() const { return virtualCameras; }

    // The camera set with SetMainCamera while it is enabled and active; otherwise the
    // enabled camera tagged "MainCamera" that was enabled first; nullptr if none.
    Camera* MainCamera() const;
    // nullptr goes back to the tag rule.
    void SetMainCamera(Camera* camera) { explicitMain = camera; }

    // The virtual camera the main camera follows (nullptr before the first frame that saw one).
    VirtualCamera* LiveCamera() const { return live.Get(); }
    bool IsBlending() const { return blending; }
    // Fraction of the blend time gone, 0..1; 1 when no blend is running.
    float BlendProgress() const;
    // The time of the running blend (0 when none).
    float BlendDuration() const { return blending ? blend.seconds : 0.0f; }

    CameraBlendTable& Blends() { return blendTable; }
    const CameraBlendTable& Blends() const { return blendTable; }
    bool BlendInRealTime() const { return realTime; }
    void SetBlendInRealTime(bool value) { realTime = value; }

    void Step(Phase phase) override;

private:
    friend class Camera;
    friend class VirtualCamera;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera) { cameras.Remove(camera); }
    void AddVirtualCamera(VirtualCamera& camera);
    void RemoveVirtualCamera(VirtualCamera& camera) { virtualCameras.Remove(camera); }
    void Restamp(VirtualCamera& camera) { camera.raiseOrder = ++stamp; }

    VirtualCamera* ChooseLive() const;
    void SwitchTo(VirtualCamera* next, Camera* main);

    Engine& engine;
    ComponentList<Camera> cameras{&Camera::listSlot};
    ComponentList<VirtualCamera> virtualCameras{&VirtualCamera::listSlot};
    ComponentHandle<Camera> explicitMain;
    ComponentHandle<VirtualCamera> live;
    bool hadLive = false;
    std::uint64_t stamp = 0;

    CameraBlendTable blendTable;
    bool realTime = false;
    bool blending = false;
    CameraBlendTable::Blend blend;
    CameraPlacement blendFrom;
    // Double, so that frame times summed over a blend meet its end on the frame they should.
    double blendElapsed = 0;
};

}  // namespace epoch
