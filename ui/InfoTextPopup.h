#pragma once

#include <algorithm>

#include <string>

#include "platform/math/Vec2.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"
#include "ui/Panel.h"

namespace epoch {

class Text;

// A short message in a box for a few seconds. The box is the label's parent object
// and is sized to the text; the hide counts real time, so it also happens while the
// game is paused.
class InfoTextPopup : public Panel {
public:
    EPOCH_COMPONENT(InfoTextPopup)

    static constexpr float kMinimumWidth = 400;

    // The box for a text of this preferred size: half as wide again (at least
    // kMinimumWidth) and twice as tall.
    static Vec2 BoxSizeFor(float textWidth, float textHeight) {
        return {std::max(textWidth * 1.5f, kMinimumWidth), 2 * textHeight};
    }

    // Authored.
    ComponentHandle<Text> infoText;
    // The pending hide.
    DelayedCallHandle infoTextTween;

    void Initialize() override {}

    void ShowInfoText(std::string text, float duration);

    template <class V>
    void VisitFields(V& v) {
        v.Field("infoText", infoText);
    }

protected:
    void OnDisable() override;

private:
    void CancelPendingHide();
};

}  // namespace epoch
