#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/base/Log.h"

namespace epoch {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A controller parameter and its value after a rebind. Only the default of its own type is read.
struct AnimatorParameterDesc {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode {
    Trigger,     // the trigger is set (and is consumed when the transition is taken)
    BoolEquals,  // the bool equals `value` != 0
    Greater,     // the float or int is above `value`
    Less,        // the float or int is below `value`
    Equals,      // the int equals `value`
    NotEquals,   // the int differs from `value`
};

struct AnimatorConditionDesc {
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    std::string parameter;
    double value = 0;
};

// A switch from one state (or from any state) to another, taken when all its conditions hold.
// With onClipEnd it is only considered once the state's clip has played to its end: for a clip
// that does not loop, from then on; for a looping clip, at the end of each pass. An any-state
// transition does not restart the state it leads to unless canTransitionToSelf is set.
struct AnimatorTransitionDesc {
    bool fromAnyState = false;
    std::string from;
    std::string to;
    std::vector<AnimatorConditionDesc> conditions;
    bool onClipEnd = false;
    bool canTransitionToSelf = false;
};

// A state plays one clip (or none: an empty state of 1 s that does not loop) at `speed` times its
// natural rate, further multiplied by the float parameter `speedParameter` when one is named.
// A resulting speed of 0 or below holds the state's time where it is (no reverse playback),
// unless minSpeed is above 0: a state driven by a speed parameter then never plays slower
// than minSpeed, so a parameter that drops to 0 or below slows the state without freezing it.
struct AnimatorStateDesc {
    std::string name;
    std::string clip;
    float speed = 1;
    std::string speedParameter;
    float minSpeed = 0;
};

// An empty default state means the layer's first state.
struct AnimatorLayerDesc {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorStateDesc> states;
    std::vector<AnimatorTransitionDesc> transitions;
};

// The authored form of an animation controller: parameters, layers of states and transitions,
// and the clips the states play (by name). Plain data; names are resolved, and checked, when an
// AnimatorController is built from it.
//
// JSON form (FromJson):
//   {"name": "Gun",
//    "parameters": [{"name": "firerate", "type": "float", "default": 1}, {"name": "Shot", "type":
//    "trigger"}], "clips": [<clip JSON, see AnimationClip>...], "layers": [{"name": "Base", "defaultState":
//    "Idle",
//                "states": [{"name": "Shoot", "clip": "Shoot", "speed": 1, "speedParameter": "firerate"},
//                ...], "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]},
//                                {"from": "Shoot", "to": "Idle", "onClipEnd": true},
//                                {"anyState": true, "to": "Die", "conditions": [{"bool": "Dead", "value":
//                                true}]}]}]}
// Conditions: {"trigger": name}, {"bool": name, "value": b}, {"float": name, "greater"|"less": x},
// {"int": name, "equals"|"notEquals"|"greater"|"less": n}.
struct AnimatorControllerDesc {
    std::string name;
    std::vector<AnimatorParameterDesc> parameters;
    std::vector<AnimatorLayerDesc> layers;
    std::vector<AnimationClip> clips;

    // Reads a controller. Problems are logged naming the JSON path; a bad parameter, state,
    // transition, condition or clip is skipped and the rest is read. Only a value that is not an
    // object gives no controller.
    static std::optional<AnimatorControllerDesc> FromJson(const nlohmann::json& json, Log& log);
    static std::optional<AnimatorControllerDesc> FromJsonText(std::string_view text, Log& log);
};

}  // namespace epoch
