#pragma once

#include <cstdint>
#include <vector>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class EnvManager;
class MeshRenderer;
class ParticleEffect;
class PortalCamera;
class SliderController;
class Text;

// A portal gate on the track. Calendar pages delivered in front of it fill its
// gate slider; a checkpoint of that slider shows the next weapon inside the gate,
// and a full slider opens the portal: the age goes up by one for the rest of the
// level and the gate shows a live view of the next age's world, rendered by the
// portal camera into a texture. Passing an open portal applies the new age
// everywhere (the player's trigger routing raises OnPortalAcquired).
//
// Expected structure: child 1 is the closed-portal picture; a child trigger named
// "TeleportArea" is the filling area in front of the gate. The portal view
// ("PortalView"), the swirl ("PortalEffect"), the mould ("Mold"), the weapon
// highlight ("GunEffect"), the open burst ("OpenEffect"), the landing point
// ("FillPoint") and the weapon models (children of "Guns", by weapon level) are
// found by name when the template does not set them.
class TeleportGateController : public Component {
public:
    EPOCH_COMPONENT(TeleportGateController)

    static TeleportGateControllerChannels& Events(Engine& engine) {
        return ChannelsOf<TeleportGateControllerChannels>(engine);
    }

    // Local height the portal view slides to once open, and its timing.
    static constexpr float kPortalViewHeight = -6.5f;
    static constexpr float kPortalViewSlideSeconds = 1.0f;
    static constexpr float kPortalViewSlideDelay = 0.4f;

    ObjectHandle closedGradient;
    ObjectHandle RendererTextureObject;
    ComponentHandle<ParticleEffect> openEffect;
    ComponentHandle<PortalCamera> _portalCamera;
    ComponentHandle<SliderController> _slider;
    ComponentHandle<SliderController> _nextGateSlider;
    std::vector<ObjectHandle> guns;
    ComponentHandle<AgeController> _ageController;
    ComponentHandle<EnvManager> envManager;
    ComponentHandle<Text> currentAgeText;
    ComponentHandle<Text> nextAgeText;
    ObjectHandle portalEffect;
    ComponentHandle<MeshRenderer> GateMold;
    ObjectHandle GunEfect;
    ObjectHandle fillPoint;
    bool IsActive = false;
    bool CanFill = false;
    std::int32_t GateIndex = 0;
    bool CheckPointReached = false;

    // Opens the portal and raises the age. True when it did; false (nothing done)
    // before the game has started or at the last age, so the slider keeps its latch.
    bool AgeUpOnRuntime();
    void CheckPointReach();
    // One delivered page: one unit into the gate slider over 0.1 s.
    void GetCalendarValue();
    void SliderTrue();
    void MoldActive();
    void SetSliderValueToNextGate();
    void PortalEffectClose(float duration);
    SceneObject* CurrentTexture() const { return RendererTextureObject.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v.Field("GateIndex", GateIndex);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void CanFillTrue();
    void SetSliderValue(float sliderFilllValue);
    void SetGunsActive(bool active);
};

}  // namespace epoch
