/*
 * Turns run events into camera priority changes. Creation finds the cameras and fills in missing
 * targets; while the component is enabled, the event handlers set priorities to 9 or 11 and skip a
 * camera whose handle is empty. MainCam is the handler that lowers them again.
 */
#include "player/CameraController.h"

#include "core/InGameEventController.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void CameraController::OnCreate() {
    auto find = [this](ComponentHandle<VirtualCamera>& field, const char* name) {
        // A camera that is already set wins over the one found by name.
        if (field.Get()) return;
        if (SceneObject* child = Object().FindChild(name))
            field = ComponentHandle<VirtualCamera>(child->GetComponent<VirtualCamera>());
    };
    find(StartCamera, "Start Camera");
    find(FillAreaCamera, "Fill Area Camera");
    find(EndGameCamera, "End Game Camera");
    SceneObject* rig = GetWorld().FindByName("Player Parent");
    // Without the rig the cameras found above stay usable and keep the targets they have.
    if (!rig) return;
    // Walks all direct children and not just the three fields, so the gameplay camera gets its
    // targets too.
    for (int i = 0; i < Object().ChildCount(); ++i)
        if (auto* camera = Object().Child(i)->GetComponent<VirtualCamera>()) {
            if (!camera->follow.Get()) camera->follow = rig->Handle();
            if (!camera->lookAt.Get()) camera->lookAt = rig->Handle();
            // The side target is the player inside the rig, while follow and lookAt use the rig
            // itself.
            if (!camera->sideTarget.Get())
                if (SceneObject* player = rig->FindChild("Player")) camera->sideTarget = player->Handle();
        }
}

void CameraController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnLevelEndStart.Subscribe(this, &CameraController::LevelEndCameraActive);
    events.OnGameStart.Subscribe(this, &CameraController::MainCam);
    events.OnTeleportAreaFiller.Subscribe(this, &CameraController::FillCamera);
}

void CameraController::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    // Mirrors OnEnable pair by pair, so a disabled controller no longer moves priorities.
    events.OnLevelEndStart.Unsubscribe(this, &CameraController::LevelEndCameraActive);
    events.OnGameStart.Unsubscribe(this, &CameraController::MainCam);
    events.OnTeleportAreaFiller.Unsubscribe(this, &CameraController::FillCamera);
}

void CameraController::MainCam() {
    if (VirtualCamera* camera = FillAreaCamera.Get()) camera->SetPriority(9);
    if (VirtualCamera* camera = EndGameCamera.Get()) camera->SetPriority(9);
    if (VirtualCamera* camera = StartCamera.Get()) camera->SetPriority(9);
}

// The gate argument is there to fit the event's signature and is not used.
void CameraController::FillCamera(TeleportGateController*) {
    if (VirtualCamera* camera = FillAreaCamera.Get()) camera->SetPriority(11);
}

void CameraController::LevelEndCameraActive() {
    if (VirtualCamera* camera = EndGameCamera.Get()) camera->SetPriority(11);
}

}  // namespace epoch
