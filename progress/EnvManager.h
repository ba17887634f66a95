#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class LevelManager;

// Switches the worlds to the current age: the main-camera environment around the
// track, the renderer environment the portal camera sees, and the gun preview of
// the current weapon level behind the portal gate (moved to the second gate once
// the first portal is passed on a two-gate layout). Lives on "EnvironmentsManager".
class EnvManager : public Component {
public:
    EPOCH_COMPONENT(EnvManager)

    ComponentHandle<LevelManager> levelManager;
    // Indexed by age.
    std::vector<ObjectHandle> allEnvironmentsForRenderer;
    // Indexed by age - 1: age 0 dresses the track with the level itself.
    std::vector<ObjectHandle> allEnvironmentsForMainCam;
    // Indexed by weapon level; all children of one holder object.
    std::vector<ObjectHandle> TempGunPreview;
    // Ages gained through portals since the last portal was passed.
    std::int32_t UpgradeCount = 0;
    ObjectHandle currentEnv;

    void CreateCurrentEnv();
    void CreateGunPreview();
    void ToSecondDoor();
    bool SecondDoorActive() const { return secondDoorActive; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void UpgradeCountRefresh();
    void CheckDoubleUpgrade(std::int32_t currentAge);
    void HideAll(const std::vector<ObjectHandle>& list);
    void Show(const std::vector<ObjectHandle>& list, std::int32_t index, const char* what);
    void ShowCurrentPreview();
    // Places the preview holder at the z of a portal gate of the current layout plus an offset.
    void MovePreviewsBehindGate(std::size_t gate, float offset);
    std::int32_t Age() const;
    std::int32_t WeaponLevel() const;

    ComponentHandle<AgeController> _ageController;
    bool secondDoorActive = false;
};

}  // namespace epoch
