#include "platform/ui/Text.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/FontMetrics.h"

namespace epoch {

void Text::SetFontSize(float size) {
    if (!(size > 0)) {
        GetEngine().GetLog().Error("Text '" + Object().Name() + "': the font size must be positive (got " +
                                   std::to_string(size) + ")");
        return;
    }
    fontSize = size;
}

float Text::PreferredWidth() const {
    return FontMetrics::Of(GetEngine(), weight).Measure(text, fontSize).x;
}

float Text::PreferredHeight() const {
    return FontMetrics::Of(GetEngine(), weight).Measure(text, fontSize).y;
}

}  // namespace epoch
