#pragma once

#include <span>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// Samples the tracks of one clip: the local position, rotation and scale each track gives at a
// normalised time, the rotation turned from the track's Euler angles into a quaternion. The
// values are those of evaluating the curves and calling Quat::Euler, to the bit; only the work
// is saved:
// - a curve that holds one value (Vec3Curve::IsConstant) is sampled once, when the sampler is
//   made, so a held bone costs no turn per frame;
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

private:
    struct Held {
        bool position = false;
        bool rotation = false;
        bool scale = false;
    };

    std::vector<Held> held;
    // Constant parts are filled in once; the others hold the last time's values.
    std::vector<Sample> samples;
    float sampledTime = 0;
    bool sampled = false;
};

}  // namespace epoch
