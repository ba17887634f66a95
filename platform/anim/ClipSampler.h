#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// Samples the tracks of one clip: the local position, rotation and scale each track gives at a
// normalised time, the rotation turned from the track's Euler angles into a quaternion and
// normalised (the bits Transform::SetLocalRotation keeps, so a pose is written with
// SetLocalUnitRotation and not normalised again per bone). The values are those of evaluating
// the curves and calling Quat::Euler and Quat::Normalized, to the bit; only the work is saved:
// - a curve that holds one value (Vec3Curve::IsConstant) is sampled once, when the sampler is
//   made, so a held bone costs no turn per frame;
// - a curve with the same keys, to the bit, as the same part of an earlier track (a figure's
//   arm swinging alike in every age's model) is evaluated once per time and its sample copied;
// - the last time sampled is kept with its values, so the animators that play a clip in step
//   (a row of coins spinning since the level began) sample it once a frame between them.
// A part a track does not animate (an empty curve) is left at zero, or one for a scale.
//
// The memo makes a sampler (and the controller that holds it) one engine's: animators of one
// engine run on its thread, one after another.
class ClipSampler {
public:
    struct Sample {
        Vec3 position;
        Quat rotation;
        Vec3 scale = Vec3::One();
    };

    explicit ClipSampler(const AnimationClip& clip);

    // One sample per track of the clip, in the clip's order; valid until the next call. The
    // clip must be the one the sampler was made for.
    std::span<const Sample> At(const AnimationClip& clip, float time);

    // How many curves a new time evaluates (the held and the repeated ones are not counted).
    std::size_t EvaluatedCurves() const;

private:
    // How a part of a track is sampled at a new time: not at all (empty or held), evaluated,
    // or copied from the same part of an earlier track with the same keys.
    static constexpr std::int32_t kKeep = -2;
    static constexpr std::int32_t kEvaluate = -1;
    struct Plan {
        std::int32_t position = kKeep;  // else the track to copy from
        std::int32_t rotation = kKeep;
        std::int32_t scale = kKeep;
    };

    std::vector<Plan> plans;
    // Held parts are filled in once; the others hold the last time's values.
    std::vector<Sample> samples;
    float sampledTime = 0;
    bool sampled = false;
};

}  // namespace epoch
