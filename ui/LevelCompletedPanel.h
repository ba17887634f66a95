#pragma once

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Handle.h"
#include "ui/Panel.h"

namespace epoch {

class Button;

// The screen after a completed level: the level's money bursts into the counter,
// the backdrop fades in, and the next-level button asks the game controller to
// bank the money and go on.
class LevelCompletedPanel : public Panel {
public:
    EPOCH_COMPONENT(LevelCompletedPanel)

    enum class LevelCompleteExplosion { Money = 0, Coin = 1 };

    static constexpr float kBackdropOpacity = 0.9f;
    static constexpr float kBackdropFadeSeconds = 1.0f;

    static LevelCompletedPanelChannels& Events(Engine& engine) {
        return ChannelsOf<LevelCompletedPanelChannels>(engine);
    }

    // Authored. The bursts are objects carrying a ScreenBurstEmitter; the panel's own
    // object carries the backdrop image.
    ComponentHandle<Button> nextLevelButton;
    ObjectHandle moneyExplosion;
    ObjectHandle coinExplosion;
    LevelCompleteExplosion levelCompleteExplosion = LevelCompleteExplosion::Money;

    void Initialize() override;
    void Show() override;

    template <class V>
    void VisitFields(V& v) {
        v.Field("nextLevelButton", nextLevelButton);
        v.Field("moneyExplosion", moneyExplosion);
        v.Field("coinExplosion", coinExplosion);
        v.Field("levelCompleteExplosion", levelCompleteExplosion);
    }

private:
    void FadeInBackdrop();
};

}  // namespace epoch
