/*
 * Turns a controller description into the index-based tables that animators play from. The
 * constructor stores parameters and clips first, because building a layer resolves their names to
 * indices, and then derives the path bindings and the samplers from the stored clips. Problems in
 * the description are logged and worked round instead of stopping construction: a duplicate is
 * skipped, a bad reference is cleared or replaced by a fallback, and an unresolvable transition is
 * dropped. In lookups and stored references alike, -1 means none.
 */
#include "platform/anim/AnimatorController.h"

#include <utility>

namespace epoch {

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

bool IsNumeric(AnimatorParameterType type) {
    return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
}

// Whether a condition of this mode can test a parameter of this type.
bool Accepts(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::Trigger:
            return type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::BoolEquals:
            return type == AnimatorParameterType::Bool;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return IsNumeric(type);
        // Equality is accepted for integers only; a float parameter can be compared just with
        // Greater or Less.
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEquals:
            return type == AnimatorParameterType::Int;
    }
    // Reached only by a mode value outside the cases above; refusing it makes ResolveTransition
    // drop the transition.
    return false;
}

}  // namespace

// The description is taken by value so that its parameters and clips can be moved into the
// controller. The name is initialised before the body runs, since every report quotes it.
AnimatorController::AnimatorController(AnimatorControllerDesc desc, Log& log) : name(std::move(desc.name)) {
    for (AnimatorParameterDesc& parameter : desc.parameters) {
        // Looks only among the parameters kept so far, so the first declaration wins and a skipped
        // duplicate takes no index.
        if (FindParameter(parameter.name) >= 0) {
            Report(log, "parameter " + Quoted(parameter.name) + " is declared twice; keeping the first");
            continue;
        }
        parameters.push_back(std::move(parameter));
    }
    for (AnimationClip& clip : desc.clips) {
        if (FindClip(clip.Name()) >= 0) {
            Report(log, "clip " + Quoted(clip.Name()) + " is declared twice; keeping the first");
            continue;
        }
        clips.push_back(std::move(clip));
    }
    if (desc.layers.empty()) Report(log, "has no layers; it animates nothing");
    for (const AnimatorLayerDesc& layer : desc.layers) BuildLayer(layer, log);
    BuildBindings();
    // One sampler per clip in the same order, so a clip index, such as the one a state holds, also
    // selects its sampler.
    samplers.reserve(clips.size());
    for (const AnimationClip& clip : clips) samplers.emplace_back(clip);
}

void AnimatorController::Report(Log& log, const std::string& problem) const {
    log.Error("Animator controller " + Quoted(name) + ": " + problem);
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindClip(std::string_view clipName) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].Name() == clipName) return static_cast<int>(i);
    }
    return -1;
}

// A layer index out of range gives -1, the same answer as an unknown state name.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return -1;
    const std::vector<State>& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

void AnimatorController::BuildLayer(const AnimatorLayerDesc& desc, Log& log) {
    Layer layer;
    layer.name = desc.name;
    const std::string where = "layer " + Quoted(desc.name);
    // Searches the layer under construction, which joins the controller's layers only at the end,
    // so FindState can't see it yet. It captures by reference and so sees each state as soon as it
    // is added.
    const auto findState = [&layer](std::string_view stateName) {
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == stateName) return static_cast<int>(i);
        }
        return -1;
    };

    for (const AnimatorStateDesc& stateDesc : desc.states) {
        const std::string stateWhere = where + " state " + Quoted(stateDesc.name);
        if (findState(stateDesc.name) >= 0) {
            Report(log,
                   where + ": state " + Quoted(stateDesc.name) + " is declared twice; keeping the first");
            continue;
        }
        // Starts with no clip and no speed parameter (-1 each); the name lookups below fill them
        // in where they succeed.
        State state{stateDesc.name, -1, stateDesc.speed, -1, {}, 0};
        if (!stateDesc.clip.empty()) {
            state.clip = FindClip(stateDesc.clip);
            if (state.clip < 0) {
                Report(log, stateWhere + ": no clip " + Quoted(stateDesc.clip) + "; the state is empty");
            }
        }
        if (!stateDesc.speedParameter.empty()) {
            const int parameter = FindParameter(stateDesc.speedParameter);
            // Only a float parameter can drive the speed. Otherwise the state stays, with its
            // fixed speed, and the description's minimum speed is not taken over.
            if (parameter < 0 ||
                parameters[static_cast<std::size_t>(parameter)].type != AnimatorParameterType::Float) {
                Report(log, stateWhere + ": speed parameter " + Quoted(stateDesc.speedParameter) +
                                " is not a float parameter; ignored");
            } else {
                state.speedParameter = parameter;
                state.minSpeed = stateDesc.minSpeed;
            }
        }
        layer.states.push_back(std::move(state));
    }

    if (layer.states.empty()) {
        Report(log, where + " has no states; it animates nothing");
    } else if (desc.defaultState.empty()) {
        // With no default named, the first declared state is the default.
        layer.defaultState = 0;
    } else {
        layer.defaultState = findState(desc.defaultState);
        if (layer.defaultState < 0) {
            Report(log, where + ": no default state " + Quoted(desc.defaultState) + "; using " +
                            Quoted(layer.states.front().name));
            layer.defaultState = 0;
        }
    }
    if (layer.states.empty()) layer.defaultState = -1;

    // Runs after all states are in place, so a transition may lead to or from a state declared
    // later in the description.
    for (const AnimatorTransitionDesc& transitionDesc : desc.transitions) {
        const std::string transitionWhere =
            where + " transition from " +
            (transitionDesc.fromAnyState ? "any state" : Quoted(transitionDesc.from)) + " to " +
            Quoted(transitionDesc.to);
        Transition transition;
        if (!ResolveTransition(transitionDesc, layer, transitionWhere, log, transition)) continue;
        // A transition from any state is kept on the layer and its `from` name is never looked up.
        // Both kinds of list keep the order of declaration.
        if (transitionDesc.fromAnyState) {
            layer.anyStateTransitions.push_back(std::move(transition));
            continue;
        }
        const int from = findState(transitionDesc.from);
        if (from < 0) {
            Report(log,
                   transitionWhere + ": no state " + Quoted(transitionDesc.from) + "; transition dropped");
            continue;
        }
        layer.states[static_cast<std::size_t>(from)].transitions.push_back(std::move(transition));
    }
    // Added even when it has no states, so layer indices match the order in the description.
    layers.push_back(std::move(layer));
}

// Fills `out` with indices in place of names. On false `out` may be partly filled, so the caller
// must discard it. One bad condition rejects the whole transition: it is never kept with fewer
// conditions than were declared.
bool AnimatorController::ResolveTransition(const AnimatorTransitionDesc& desc, const Layer& layer,
                                           const std::string& where, Log& log, Transition& out) const {
    out.to = -1;
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == desc.to) out.to = static_cast<int>(i);
    }
    if (out.to < 0) {
        Report(log, where + ": no state " + Quoted(desc.to) + "; transition dropped");
        return false;
    }
    out.onClipEnd = desc.onClipEnd;
    out.canTransitionToSelf = desc.canTransitionToSelf;
    for (const AnimatorConditionDesc& condition : desc.conditions) {
        const int parameter = FindParameter(condition.parameter);
        if (parameter < 0) {
            Report(log, where + ": no parameter " + Quoted(condition.parameter) + "; transition dropped");
            return false;
        }
        if (!Accepts(condition.mode, parameters[static_cast<std::size_t>(parameter)].type)) {
            Report(log, where + ": parameter " + Quoted(condition.parameter) +
                            " has the wrong type for its condition; transition dropped");
            return false;
        }
        out.conditions.push_back({condition.mode, parameter, condition.value});
    }
    return true;
}

// Gives each distinct track path one index in boundPaths, shared by all clips, and records for
// track t of clip c its path's index in trackBindings[c][t]. For example, a clip with tracks "A"
// and "B" followed by one with "B" and "C" gives the paths A, B, C and the bindings {0, 1} and {1,
// 2}.
void AnimatorController::BuildBindings() {
    trackBindings.resize(clips.size());
    for (std::size_t c = 0; c < clips.size(); ++c) {
        for (const TransformTrack& track : clips[c].Tracks()) {
            int binding = -1;
            for (std::size_t b = 0; b < boundPaths.size(); ++b) {
                if (boundPaths[b] == track.path) binding = static_cast<int>(b);
            }
            if (binding < 0) {
                // The index is taken before the path is appended, so it is the position the new
                // path gets.
                binding = static_cast<int>(boundPaths.size());
                boundPaths.push_back(track.path);
            }
            trackBindings[c].push_back(binding);
        }
    }
}

}  // namespace epoch
