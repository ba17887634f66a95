#include "platform/anim/ClipSampler.h"

#include <cstring>

namespace epoch {

namespace {

// Whether two curves have the same keys to the bit, and so evaluate to the same bits at every
// time.
bool SameKeys(const Vec3Curve& a, const Vec3Curve& b) {
    const std::span<const Vec3Key> keysA = a.Keys();
    const std::span<const Vec3Key> keysB = b.Keys();
    if (keysA.size() != keysB.size()) return false;
    for (std::size_t i = 0; i < keysA.size(); ++i) {
        if (std::memcmp(&keysA[i].time, &keysB[i].time, sizeof(float)) != 0 ||
            std::memcmp(&keysA[i].value, &keysB[i].value, sizeof(Vec3)) != 0)
            return false;
    }
    return true;
}

// The plan of one part: kept when empty or held, else copied from the first earlier track whose
// same part has the same keys and is evaluated itself, else evaluated.
template <class Part>
std::int32_t PlanPart(std::span<const TransformTrack> tracks, std::size_t t, Part part,
                      const std::vector<std::int32_t>& evaluated, std::int32_t keep, std::int32_t evaluate) {
    const Vec3Curve& curve = tracks[t].*part;
    if (curve.IsEmpty() || curve.IsConstant()) return keep;
    for (std::int32_t earlier : evaluated) {
        if (SameKeys(tracks[static_cast<std::size_t>(earlier)].*part, curve)) return earlier;
    }
    return evaluate;
}

// A track's rotation: its Euler angles turned, normalised as a transform keeps it.
Quat Turn(const Vec3& degrees) {
    return Quat::Euler(degrees).Normalized();
}

}  // namespace

ClipSampler::ClipSampler(const AnimationClip& clip) {
    const std::span<const TransformTrack> tracks = clip.Tracks();
    plans.resize(tracks.size());
    samples.resize(tracks.size());
    // The tracks whose part is evaluated, per part: the sources a later repeat copies from.
    std::vector<std::int32_t> positions, rotations, scales;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const TransformTrack& track = tracks[t];
        Plan& plan = plans[t];
        Sample& sample = samples[t];
        const auto index = static_cast<std::int32_t>(t);
        plan.position = PlanPart(tracks, t, &TransformTrack::position, positions, kKeep, kEvaluate);
        plan.rotation = PlanPart(tracks, t, &TransformTrack::rotation, rotations, kKeep, kEvaluate);
        plan.scale = PlanPart(tracks, t, &TransformTrack::scale, scales, kKeep, kEvaluate);
        if (plan.position == kEvaluate) positions.push_back(index);
        if (plan.rotation == kEvaluate) rotations.push_back(index);
        if (plan.scale == kEvaluate) scales.push_back(index);
        if (track.position.IsConstant()) sample.position = track.position.Evaluate(0.0f);
        if (track.rotation.IsConstant()) sample.rotation = Turn(track.rotation.Evaluate(0.0f));
        if (track.scale.IsConstant()) sample.scale = track.scale.Evaluate(0.0f);
    }
}

std::size_t ClipSampler::EvaluatedCurves() const {
    std::size_t count = 0;
    for (const Plan& plan : plans) {
        count += (plan.position == kEvaluate) + (plan.rotation == kEvaluate) + (plan.scale == kEvaluate);
    }
    return count;
}

std::span<const ClipSampler::Sample> ClipSampler::At(const AnimationClip& clip, float time) {
    // Compared bit for bit: the same bits sample the same values.
    if (sampled && std::memcmp(&time, &sampledTime, sizeof time) == 0) return samples;
    sampled = true;
    sampledTime = time;
    const std::span<const TransformTrack> tracks = clip.Tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const TransformTrack& track = tracks[t];
        const Plan& plan = plans[t];
        Sample& sample = samples[t];
        // A source is an earlier track, already sampled at this time.
        if (plan.position == kEvaluate)
            sample.position = track.position.Evaluate(time);
        else if (plan.position >= 0)
            sample.position = samples[static_cast<std::size_t>(plan.position)].position;
        if (plan.rotation == kEvaluate)
            sample.rotation = Turn(track.rotation.Evaluate(time));
        else if (plan.rotation >= 0)
            sample.rotation = samples[static_cast<std::size_t>(plan.rotation)].rotation;
        if (plan.scale == kEvaluate)
            sample.scale = track.scale.Evaluate(time);
        else if (plan.scale >= 0)
            sample.scale = samples[static_cast<std::size_t>(plan.scale)].scale;
    }
    return samples;
}

}  // namespace epoch
