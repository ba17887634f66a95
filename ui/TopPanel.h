#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"
#include "ui/AdditionalPanel.h"

namespace epoch {

class Button;
class Text;

// The top bar: the money counter (banked plus level money), the level number and
// the settings button; collected money flies to it before it is credited.
// Its panelObjects are authored so that entry 0 is the counter and entry 1 the
// level indicator.
class TopPanel : public AdditionalPanel {
public:
    EPOCH_COMPONENT(TopPanel)

    // Credits an amount (the game controller's SetCollectable).
    using SaveAction = std::function<void(float amount, bool saveCollectable)>;

    static TopPanelChannels& Events(Engine& engine) { return ChannelsOf<TopPanelChannels>(engine); }

    // Authored.
    ComponentHandle<Button> settingsButton;
    ComponentHandle<Text> collectableCounterText;
    ComponentHandle<Text> levelIndicatorText;
    ObjectHandle collectableTarget;

    void Initialize() override;
    void ObjectActivated(SceneObject* activatedObject) override;

    // The counter shows the sum in the counter format.
    void SetCollectableText(float totalCollectable, float sessionCollectable);

    // Flies a copy of the money image from a world point to the collectable target
    // over `time` seconds, then credits `amount` through saveAction and hides the
    // image, which the next pickup flies again (a pickup in play copies nothing once
    // as many images have flown as fly at once). Images still in flight when the
    // scene goes credit nothing. Without an image template or a target the amount is
    // credited at once. An action small enough for std::function's own room (a
    // pointer) costs no allocation either.
    void SlideCollectableImageOnScreen(const Vec3& position, const SceneObject* collectableImagePrefab,
                                       float time, bool saveCollectable, float amount, SaveAction saveAction);
    // Images on their way to the counter.
    std::size_t FlightsInProgress() const { return flights.size(); }

    template <class V>
    void VisitFields(V& v) {
        AdditionalPanel::VisitFields(v);
        v.Field("settingsButton", settingsButton);
        v.Field("collectableCounterText", collectableCounterText);
        v.Field("levelIndicatorText", levelIndicatorText);
        v.Field("collectableTarget", collectableTarget);
    }

protected:
    void OnDestroy() override;

private:
    struct Flight {
        std::uint32_t id = 0;
        ObjectHandle image;
        const SceneObject* source = nullptr;  // the image's template
        float amount = 0;
        bool saveCollectable = false;
        SaveAction saveAction;
    };

    // The settings button: the current panel is pushed and closed.
    void OpenSettings();
    void Arrive(std::uint32_t flightId);
    void RefreshCounterFromRecord();
    void RefreshLevelFromRecord();
    Vec3 ScreenPointOf(const Vec3& worldPosition);

    // An image that has arrived, hidden under the panel until a pickup of the same
    // template flies it again.
    struct IdleImage {
        const SceneObject* source = nullptr;
        ObjectHandle image;
    };

    // Images copied at the level's load: as many as a row of pickups has in flight.
    static constexpr int kPreparedImages = 4;

    SceneObject* TakeImage(const SceneObject& source, const Vec3& screenPoint);
    SceneObject* MakeImage(const SceneObject& source, const Vec3& screenPoint);

    std::vector<Flight> flights;
    std::vector<IdleImage> idleImages;
    std::uint32_t nextFlightId = 1;
    bool reportedNoCamera = false;
};

}  // namespace epoch
