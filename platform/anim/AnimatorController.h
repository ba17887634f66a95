#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/ClipSampler.h"
#include "platform/base/Log.h"

namespace epoch {

// An animation controller ready to run: the desc with every name resolved to an index, checked
// once when it is built so that the many animators sharing it (forty calendar pages, a crowd of
// stickmen) neither look names up nor report the same authoring mistake each.
//
// Problems are logged and dropped: a transition or condition naming an unknown state or
// parameter (or one of the wrong type) loses the transition, an unknown clip leaves its state
// empty, an unknown speed parameter is ignored, an unknown default state falls back to the
// layer's first state, and a duplicate name (parameter, clip or state in a layer) is ignored in
// favour of the first. A desc with no layers builds a controller that animates nothing.
//
// Immutable once built, but for the memo of each clip's last sample (ClipSampler), which makes
// a controller one engine's; animators hold a reference, so it must outlive them.
class AnimatorController {
public:
    struct Condition {
        AnimatorConditionMode mode;
        int parameter;
        double value;
    };
    struct Transition {
        int to;
        bool onClipEnd;
        bool canTransitionToSelf;
        std::vector<Condition> conditions;
    };
    struct State {
        std::string name;
        int clip;  // -1: an empty state
        float speed;
        int speedParameter;  // -1: none
        std::vector<Transition> transitions;
        float minSpeed = 0;  // the floor of a parameter-driven speed; 0: none
    };
    struct Layer {
        std::string name;
        int defaultState;  // -1 only when the layer has no states
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
    };

    AnimatorController(AnimatorControllerDesc desc, Log& log);

    const std::string& Name() const { return name; }
    std::span<const AnimatorParameterDesc> Parameters() const { return parameters; }
    std::span<const Layer> Layers() const { return layers; }
    std::span<const AnimationClip> Clips() const { return clips; }

    // -1 when absent.
    int FindParameter(std::string_view parameterName) const;
    int FindState(int layer, std::string_view stateName) const;

    // Every child path some clip animates, each once; animators keep one pose per entry, in
    // this order.
    std::span<const std::string> BoundPaths() const { return boundPaths; }
    // For each track of the clip, the index of its path in BoundPaths().
    std::span<const int> TrackBindings(int clip) const {
        return trackBindings[static_cast<std::size_t>(clip)];
    }
    // The clip's tracks at the normalised time, one sample per track (see ClipSampler); valid
    // until the next call for the same clip.
    std::span<const ClipSampler::Sample> Sample(int clip, float time) const {
        const auto index = static_cast<std::size_t>(clip);
        return samplers[index].At(clips[index], time);
    }

private:
    int FindClip(std::string_view clipName) const;
    void BuildBindings();
    void BuildLayer(const AnimatorLayerDesc& desc, Log& log);
    bool ResolveTransition(const AnimatorTransitionDesc& desc, const Layer& layer, const std::string& where,
                           Log& log, Transition& out) const;
    void Report(Log& log, const std::string& problem) const;

    std::string name;
    std::vector<AnimatorParameterDesc> parameters;
    std::vector<AnimationClip> clips;
    std::vector<Layer> layers;
    std::vector<std::string> boundPaths;
    std::vector<std::vector<int>> trackBindings;
    mutable std::vector<ClipSampler> samplers;  // one per clip
};

}  // namespace epoch
