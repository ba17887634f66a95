/*
 * Setters mark the cached size stale only when a value really differs, and the next size query
 * measures again. Width and height share that one result, so asking for both costs a single
 * measurement. Alignment never touches the cache.
 */
#include "platform/ui/Text.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/FontMetrics.h"

namespace epoch {

Vec2 AlignmentFractions(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::UpperLeft:
            return {0, 1};
        case TextAlignment::UpperCenter:
            return {0.5f, 1};
        case TextAlignment::UpperRight:
            return {1, 1};
        case TextAlignment::MiddleLeft:
            return {0, 0.5f};
        case TextAlignment::MiddleCenter:
            return {0.5f, 0.5f};
        case TextAlignment::MiddleRight:
            return {1, 0.5f};
        case TextAlignment::LowerLeft:
            return {0, 0};
        case TextAlignment::LowerCenter:
            return {0.5f, 0};
        case TextAlignment::LowerRight:
            return {1, 0};
    }
    // Reached only by a value that is no enumerator, such as a cast integer; it counts as centred.
    return {0.5f, 0.5f};
}

void Text::SetFontSize(float size) {
    // Negated so that NaN, which fails every comparison, is rejected too; the old size and its
    // measurement stay.
    if (!(size > 0)) {
        GetEngine().GetLog().Error("Text '" + Object().Name() + "': the font size must be positive (got " +
                                   std::to_string(size) + ")");
        return;
    }
    if (size != fontSize) measuredCurrent = false;
    fontSize = size;
}

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    measuredCurrent = false;
}

void Text::SetWeight(FontWeight value) {
    if (value != weight) measuredCurrent = false;
    weight = value;
}

Vec2 Text::Measured() const {
    if (!measuredCurrent) {
        // Runs in a const method, hence the mutable cache; several setter calls in a row cost one
        // measurement here.
        measured = FontMetrics::Of(GetEngine(), weight).Measure(text, fontSize);
        measuredCurrent = true;
    }
    return measured;
}

float Text::PreferredWidth() const {
    return Measured().x;
}

float Text::PreferredHeight() const {
    return Measured().y;
}

}  // namespace epoch
