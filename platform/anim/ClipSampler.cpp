/*
 * Evaluates a clip's curves: those holding one value once, in the constructor, the others in At
 * when the time changes. Slot t of held and of samples belongs to track t. At overwrites only the
 * moving parts of samples and returns a view of it.
 */
#include "platform/anim/ClipSampler.h"

#include <cstring>

namespace epoch {

ClipSampler::ClipSampler(const AnimationClip& clip) {
    const std::span<const TransformTrack> tracks = clip.Tracks();
    held.resize(tracks.size());
    samples.resize(tracks.size());
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const TransformTrack& track = tracks[t];
        Held& h = held[t];
        Sample& sample = samples[t];
        h.position = track.position.IsConstant();
        h.rotation = track.rotation.IsConstant();
        h.scale = track.scale.IsConstant();
        if (h.position) sample.position = track.position.Evaluate(0.0f);
        if (h.rotation) sample.rotation = Quat::Euler(track.rotation.Evaluate(0.0f));
        if (h.scale) sample.scale = track.scale.Evaluate(0.0f);
    }
}

std::span<const ClipSampler::Sample> ClipSampler::At(const AnimationClip& clip, float time) {
    // Compared bit for bit: the same bits sample the same values.
    if (sampled && std::memcmp(&time, &sampledTime, sizeof time) == 0) return samples;
    // sampledTime starts at 0, so without this flag a first call at time 0 would return
    // unevaluated parts.
    sampled = true;
    sampledTime = time;
    const std::span<const TransformTrack> tracks = clip.Tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const TransformTrack& track = tracks[t];
        const Held& h = held[t];
        Sample& sample = samples[t];
        if (!h.position && !track.position.IsEmpty()) sample.position = track.position.Evaluate(time);
        if (!h.rotation && !track.rotation.IsEmpty())
            sample.rotation = Quat::Euler(track.rotation.Evaluate(time));
        // An empty curve does not count as constant, and evaluating it would replace the default
        // scale of one with zero.
        if (!h.scale && !track.scale.IsEmpty()) sample.scale = track.scale.Evaluate(time);
    }
    return samples;
}

}  // namespace epoch
