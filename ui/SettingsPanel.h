#pragma once

#include <string>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;

// The settings screen: sound and vibration toggles kept in the player record.
// While it is enabled game time stands still.
class SettingsPanel : public Panel {
public:
    EPOCH_COMPONENT(SettingsPanel)

    static SettingsPanelChannels& Events(Engine& engine) { return ChannelsOf<SettingsPanelChannels>(engine); }

    // Authored. The toggle buttons' own images show the enabled or disabled picture.
    ComponentHandle<Button> soundButton;
    ComponentHandle<Button> vibrationButton;
    ComponentHandle<Button> closeButton;
    ObjectHandle soundOnImage;
    ObjectHandle soundOffImage;
    std::string enabledButtonImage;
    std::string disabledButtonImage;

    void Initialize() override;

    // Flips sound: the toggle's looks, the master volume and the record (saved).
    void SoundToggle();
    // Flips vibration: the toggle's looks and the record (saved).
    void VibrationToggle();

    template <class V>
    void VisitFields(V& v) {
        v.Field("soundButton", soundButton);
        v.Field("vibrationButton", vibrationButton);
        v.Field("closeButton", closeButton);
        v.Field("soundOnImage", soundOnImage);
        v.Field("soundOffImage", soundOffImage);
        v.Field("enabledButtonImage", enabledButtonImage);
        v.Field("disabledButtonImage", disabledButtonImage);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SoundPressed();
    void VibrationPressed();
    void ClosePressed();
    void ShowSound(bool on);
    void ShowVibration(bool on);
};

}  // namespace epoch
