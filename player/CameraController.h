#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class TeleportGateController;
class VirtualCamera;

// Switches the view at the run's phase changes by moving three virtual cameras'
// priorities: the start camera gives way at game start (all three drop to 9, so the
// gameplay camera, authored between 9 and 11, is live), the filling camera rises to
// 11 while a portal fills, and the level-end camera rises to 11 for the level-end run.
//
// The cameras are its children, found once by name when the fields are empty ("Start
// Camera", "Gameplay Camera", "Fill Area Camera", "End Game Camera"); every one without a
// target follows and looks at "Player Parent", the rig that rides the path, so the view
// keeps to the track and not to the player's sideways offset.
class CameraController : public Component {
public:
    EPOCH_COMPONENT(CameraController)

    ComponentHandle<VirtualCamera> EndGameCamera;
    ComponentHandle<VirtualCamera> StartCamera;
    ComponentHandle<VirtualCamera> FillAreaCamera;

    template <class V>
    void VisitFields(V&) {}

    void MainCam();
    void FillCamera(TeleportGateController* teleportGateController);
    void LevelEndCameraActive();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace epoch
