#pragma once

#include <cstdint>

#include "core/ChannelHub.h"
#include "platform/signal/Signal.h"

namespace epoch {

class AdditionalPanel;
class AgeController;
class CalendarManager;
class GameController;
class GameOverPanel;
class GamePlayPanel;
class LevelCompletedPanel;
class Panel;
class PausePanel;
class SceneObject;
class SettingsPanel;
class StartPanel;
class Throwable;
class ThrowablePoolManager;
class TopPanel;

// The channels that carry the name of a class other than InGameEventController.
// Each group is one per engine (see ChannelsOf); owned channels are raised only by
// the class that owns them, public ones by anyone.

// Public: the shop's purchase path and tests raise it as well as the age controller.
struct AgeControllerChannels {
    Signal<std::int32_t> OnAgeUpgraded;
};
struct TeleportGateControllerChannels {
    Signal<std::int32_t> OnAgeChanged;
};
struct CollisionControllerChannels {
    Signal<> OnFireRateGatePassed;
};
struct UpgradeButtonControllerChannels {
    Signal<> OnFireRateUpgraded;
    Signal<std::int32_t> OnBulletPowerUpgraded;
    Signal<float> OnSliderFillInitialYearUpgrade;
};
struct GameControllerChannels {
    OwnedSignal<GameController, float, float> OnCollectableChanged;
};
struct ThrowableChannels {
    OwnedSignal<Throwable, Throwable*, ThrowablePoolManager*> OnMovementCompleted;
};
struct PanelChannels {
    OwnedSignal<Panel, Panel*> OnPanelShown;
    OwnedSignal<Panel, Panel*> OnPanelHiden;
};
struct AdditionalPanelChannels {
    OwnedSignal<AdditionalPanel, SceneObject*> OnObjectActivated;
};
struct LevelCompletedPanelChannels {
    OwnedSignal<LevelCompletedPanel> OnNextLevelButtonPressed;
};
struct GameOverPanelChannels {
    OwnedSignal<GameOverPanel> OnRestartButtonPressed;
};
struct StartPanelChannels {
    OwnedSignal<StartPanel> OnLevelStarted;
};
struct GamePlayPanelChannels {
    OwnedSignal<GamePlayPanel> OnPauseButtonPressed;
};
struct PausePanelChannels {
    OwnedSignal<PausePanel> OnPausePanelShown;
    OwnedSignal<PausePanel> OnPausePanelHide;
};
struct SettingsPanelChannels {
    OwnedSignal<SettingsPanel> OnSoundButtonPressed;
    OwnedSignal<SettingsPanel> OnVibrationButtonPressed;
    OwnedSignal<SettingsPanel> OnCloseButtonPressed;
};
struct TopPanelChannels {
    OwnedSignal<TopPanel> OnSettingsButtonPressed;
};
// Declared for completeness; nothing raises or hears it.
struct CalendarManagerChannels {
    OwnedSignal<CalendarManager> OnResettingSliderComplete;
};

}  // namespace epoch
