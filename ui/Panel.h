#pragma once

#include <cstdint>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Component.h"

namespace epoch {

// Base of every screen. The panel manager shows one main panel at a time; showing
// and hiding switch the panel's scene object and announce it, so that side panels
// can switch their own objects by activation mask.
class Panel : public Component {
public:
    // The main panels an activation mask can select, as flags.
    enum class SidePanels : std::uint32_t {
        Null = 0,
        StartPanel = 1,
        GamePlayPanel = 2,
        LevelCompletedPanel = 4,
        GameOverPanel = 8,
        PausePanel = 16,
    };

    static PanelChannels& Events(Engine& engine) { return ChannelsOf<PanelChannels>(engine); }

    // Wires the panel's buttons; called once by the panel manager on its first frame.
    virtual void Initialize() = 0;
    // Deactivates the panel's object, then announces the hide.
    virtual void Hide();
    // Activates the panel's object, then announces the show.
    virtual void Show();

    // Authored fields that interface content may set (none on the base).
    template <class V>
    void VisitFields(V&) {}
};

constexpr Panel::SidePanels operator|(Panel::SidePanels a, Panel::SidePanels b) {
    return static_cast<Panel::SidePanels>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(Panel::SidePanels mask, Panel::SidePanels flag) {
    return flag != Panel::SidePanels::Null &&
           (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(flag)) != 0;
}

}  // namespace epoch
