#pragma once

#include "platform/math/MathUtil.h"
#include "platform/math/Vec2.h"
#include "platform/render/Color.h"

namespace epoch {

// Darkening towards the screen's edges, as the post-processing pass draws it. The
// fields are plain so that tweens can drive them (the portal pulse writes
// intensity every frame); the reader takes EffectiveIntensity().
struct Vignette {
    bool enabled = true;
    // 0: no darkening, 1: the strongest. Values outside are read as clamped.
    float intensity = 0;
    Color color = Color::Black();
    // Width of the fade from clear to full, 0..1.
    float smoothness = 0.2f;
    // Centre in screen fractions (0.5, 0.5 is the middle).
    Vec2 center{0.5f, 0.5f};

    float EffectiveIntensity() const { return enabled ? math::Clamp01(intensity) : 0.0f; }
};

}  // namespace epoch
