/*
 * Limits the fill amount and cuts an element's rectangle down to its filled part.
 */
#include "platform/ui/Image.h"

#include "platform/math/MathUtil.h"
#include "platform/ui/RectTransform.h"

namespace epoch {

void Image::SetFillAmount(float amount) {
    // Not-a-number fails the comparison and so becomes 0 without reaching the clamp.
    fillAmount = amount >= 0 ? math::Clamp01(amount) : 0.0f;
}

UiRect Image::VisibleRect() const {
    const RectTransform* rect = Rect();
    if (!rect) return {};
    UiRect visible = rect->LocalRect();
    if (type != ImageType::Filled) return visible;
    if (fillMethod == ImageFillMethod::Horizontal) {
        const float shown = visible.width * fillAmount;
        // Filled to 0.25 from the End, a 200 wide rectangle moves right by 150 and keeps 50.
        if (fillOrigin == ImageFillOrigin::End) visible.x += visible.width - shown;
        visible.width = shown;
    } else {
        const float shown = visible.height * fillAmount;
        if (fillOrigin == ImageFillOrigin::End) visible.y += visible.height - shown;
        visible.height = shown;
    }
    return visible;
}

}  // namespace epoch
