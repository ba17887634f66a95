#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class GunController;
class ShotController;

// Sits on an object that plays the shot animations and hears their release point
// ("ShotEnded"): a shot leaves only while the gun allows shooting. References left
// empty are taken at creation from the parent objects.
class GunAnimEvent : public Component {
public:
    EPOCH_COMPONENT(GunAnimEvent)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    static constexpr const char* kShotEndedEvent = "ShotEnded";

    ComponentHandle<ShotController> _shotController;
    ComponentHandle<GunController> gunController;

    void ShotEnded();

    // Makes "ShotEnded" in clips call ShotEnded on this component.
    static void RegisterEvents(Engine& engine);

protected:
    void OnCreate() override;
};

}  // namespace epoch
