/*
 * Chooses which environments and gun preview are visible as the player gains ages and passes
 * portals. An age change refreshes the preview and counts the gain; passing a portal rebuilds the
 * whole selection and sets that count back to zero. Environments follow the age, while previews
 * follow the weapon level. The preview holder starts behind the first gate and is moved in z when
 * a second gate exists.
 */
#include "progress/EnvManager.h"

#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/AgeController.h"

namespace epoch {

namespace {

ComponentHandle<AgeController> AgeControllerOf(Engine& engine) {
    GameController* game = GameController::Instance(engine);
    return game ? game->AgeController : ComponentHandle<AgeController>();
}

}  // namespace

// Two handlers share the portal event. CreateCurrentEnv does not read UpgradeCount, so their order
// does not matter to the result.
void EnvManager::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Subscribe(this, &EnvManager::CreateCurrentEnv);
    events.OnPortalAcquired.Subscribe(this, &EnvManager::UpgradeCountRefresh);
    ChannelsOf<TeleportGateControllerChannels>(GetEngine())
        .OnAgeChanged.Subscribe(this, &EnvManager::CheckDoubleUpgrade);
}

void EnvManager::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnPortalAcquired.Unsubscribe(this, &EnvManager::CreateCurrentEnv);
    events.OnPortalAcquired.Unsubscribe(this, &EnvManager::UpgradeCountRefresh);
    ChannelsOf<TeleportGateControllerChannels>(GetEngine())
        .OnAgeChanged.Unsubscribe(this, &EnvManager::CheckDoubleUpgrade);
}

void EnvManager::OnStart() {
    _ageController = AgeControllerOf(GetEngine());
    MovePreviewsBehindGate(0, 3);
    const LevelManager* levels = levelManager.Get();
    const LevelHolder* layout = levels ? levels->CurrentLevel() : nullptr;
    // Set after the first placement, so the previews wait behind gate 0 until a portal is passed.
    if (layout && layout->PortalGates.size() >= 2) secondDoorActive = true;
}

std::int32_t EnvManager::Age() const {
    const AgeController* ages = _ageController.Get();
    return ages ? ages->CurrentAge : 0;
}

std::int32_t EnvManager::WeaponLevel() const {
    const GameController* game = GameController::Instance(GetEngine());
    return game ? game->GunLevel : 0;
}

void EnvManager::HideAll(const std::vector<ObjectHandle>& list) {
    for (const ObjectHandle& entry : list)
        if (SceneObject* object = entry.Get()) object->SetActive(false);
}

// Switches an entry on without hiding the others, so callers clear the list first. A bad index is
// logged and an empty entry is skipped.
void EnvManager::Show(const std::vector<ObjectHandle>& list, std::int32_t index, const char* what) {
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) {
        GetEngine().GetLog().Error(std::string("EnvManager: no ") + what + " " + std::to_string(index));
        return;
    }
    if (SceneObject* object = list[static_cast<std::size_t>(index)].Get()) object->SetActive(true);
}

void EnvManager::ShowCurrentPreview() {
    Show(TempGunPreview, WeaponLevel(), "gun preview");
}

void EnvManager::CreateCurrentEnv() {
    HideAll(TempGunPreview);
    // Runs at each portal, but repeating it is harmless: the z is computed from the gate alone and
    // does not add up.
    if (secondDoorActive) ToSecondDoor();
    _ageController = AgeControllerOf(GetEngine());
    HideAll(allEnvironmentsForMainCam);
    HideAll(allEnvironmentsForRenderer);
    HideAll(TempGunPreview);
    const std::int32_t age = Age();
    // Emptied first, so an age outside the list leaves no environment from the previous age to be
    // switched on below.
    currentEnv = {};
    if (age >= 0 && age < static_cast<std::int32_t>(allEnvironmentsForRenderer.size()))
        currentEnv = allEnvironmentsForRenderer[static_cast<std::size_t>(age)];
    else
        GetEngine().GetLog().Error("EnvManager: no renderer environment " + std::to_string(age));
    ShowCurrentPreview();
    if (SceneObject* env = currentEnv.Get()) env->SetActive(true);
    // The two lists are offset by one: age 2 shows renderer entry 2 but main-camera entry 1. At
    // age 0 the main-camera list simply stays hidden.
    if (age > 0) Show(allEnvironmentsForMainCam, age - 1, "main-camera environment");
}

// The age passed by the event is ignored and read from the controller instead. A first gain
// refreshes just the gun preview and leaves the renderer environment alone.
void EnvManager::CheckDoubleUpgrade(std::int32_t) {
    UpgradeCount += 1;
    if (UpgradeCount > 1) {
        // A second age gained before the portal was passed: the portal view shows
        // the world of the age just left behind the gate.
        HideAll(allEnvironmentsForRenderer);
        HideAll(TempGunPreview);
        ShowCurrentPreview();
        // If the second gain brings the age to 3, entry 2 is shown. currentEnv is not changed
        // here; the next portal sets it.
        Show(allEnvironmentsForRenderer, Age() - 1, "renderer environment");
    }
    CreateGunPreview();
}

void EnvManager::CreateGunPreview() {
    HideAll(TempGunPreview);
    ShowCurrentPreview();
}

void EnvManager::ToSecondDoor() {
    if (secondDoorActive) MovePreviewsBehindGate(1, 2);
}

void EnvManager::UpgradeCountRefresh() {
    UpgradeCount = 0;
}

// Moves the common parent of the previews, found through the first entry, so one write shifts them
// all. That first entry therefore has to be filled.
void EnvManager::MovePreviewsBehindGate(std::size_t gate, float offset) {
    const LevelManager* levels = levelManager.Get();
    const LevelHolder* layout = levels ? levels->CurrentLevel() : nullptr;
    // A layout without portal gates has nothing to place the previews behind.
    if (!layout || layout->PortalGates.empty()) return;
    SceneObject* first = TempGunPreview.empty() ? nullptr : TempGunPreview.front().Get();
    SceneObject* holder = first ? first->Parent() : nullptr;
    SceneObject* gateObject = gate < layout->PortalGates.size() ? layout->PortalGates[gate].Get() : nullptr;
    if (!holder || !gateObject) {
        GetEngine().GetLog().Error("EnvManager: no gun previews or no portal gate " + std::to_string(gate) +
                                   " to place them behind");
        return;
    }
    Transform& t = holder->GetTransform();
    const Vec3 at = t.Position();
    // Just z changes: a gate at z 40 with offset 3 puts the holder at 43, with its x and y kept.
    t.SetPosition({at.x, at.y, gateObject->GetTransform().Position().z + offset});
}

}  // namespace epoch
