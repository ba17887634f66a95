/*
 * Turns the JSON of an animation controller into plain descs, keeping what can be read and logging
 * problems under the JSON path where they stand. FromJsonText parses the text and hands over to
 * FromJson, which walks parameters, clips and layers in turn and gives each element to its own
 * reader. A reader returns nullopt for an element that cannot be used, and the caller leaves it
 * out and goes on; a condition differs, since losing one loses its whole transition. Names are
 * kept as text and not looked up here, so a transition may name a state that was skipped.
 */
#include "platform/anim/AnimatorControllerDesc.h"

#include <utility>

#include "platform/anim/AnimJsonReader.h"
#include "platform/base/SafeJson.h"

namespace epoch {

namespace {

using Json = nlohmann::json;

// Matches the exact lower-case spelling; nullopt leaves the message to ReadParameter, which knows
// the JSON path.
std::optional<AnimatorParameterType> ParameterType(std::string_view text) {
    if (text == "float") return AnimatorParameterType::Float;
    if (text == "int") return AnimatorParameterType::Int;
    if (text == "bool") return AnimatorParameterType::Bool;
    if (text == "trigger") return AnimatorParameterType::Trigger;
    return std::nullopt;
}

// Needs a usable name and type. A default that cannot be read does not lose the parameter, since
// the result of that read is ignored.
std::optional<AnimatorParameterDesc> ReadParameter(const Json& json, AnimJsonReader& reader,
                                                   const std::string& path) {
    if (!json.is_object()) {
        reader.Error(path, "must be an object; parameter skipped");
        return std::nullopt;
    }
    AnimatorParameterDesc parameter;
    std::string typeName;
    if (!reader.ReadString(json, path, "name", parameter.name, true) ||
        !reader.ReadString(json, path, "type", typeName, true)) {
        return std::nullopt;
    }
    const std::optional<AnimatorParameterType> type = ParameterType(typeName);
    if (!type) {
        reader.Error(AnimJsonReader::Member(path, "type"),
                     "must be \"float\", \"int\", \"bool\" or \"trigger\"; parameter skipped");
        return std::nullopt;
    }
    parameter.type = *type;
    // The type picks which default field is filled, so it has to be settled first; the other
    // fields keep the struct's zeros. A trigger has no default to read.
    switch (parameter.type) {
        case AnimatorParameterType::Float:
            reader.ReadFloat(json, path, "default", parameter.defaultFloat, false);
            break;
        case AnimatorParameterType::Int:
            reader.ReadInt(json, path, "default", parameter.defaultInt, false);
            break;
        case AnimatorParameterType::Bool:
            reader.ReadBool(json, path, "default", parameter.defaultBool, false);
            break;
        case AnimatorParameterType::Trigger:
            break;
    }
    return parameter;
}

// The key that is present chooses the kind, tried in the order trigger, bool, float, int: an
// object with both "trigger" and "bool" reads as a trigger. Returning nullopt makes ReadTransition
// drop the transition.
std::optional<AnimatorConditionDesc> ReadCondition(const Json& json, AnimJsonReader& reader,
                                                   const std::string& path) {
    if (!json.is_object()) {
        reader.Error(path, "must be an object; transition skipped");
        return std::nullopt;
    }
    AnimatorConditionDesc condition;
    if (json.contains("trigger")) {
        if (!reader.ReadString(json, path, "trigger", condition.parameter, true)) return std::nullopt;
        condition.mode = AnimatorConditionMode::Trigger;
        return condition;
    }
    if (json.contains("bool")) {
        bool value = true;
        if (!reader.ReadString(json, path, "bool", condition.parameter, true) ||
            !reader.ReadBool(json, path, "value", value, true)) {
            return std::nullopt;
        }
        condition.mode = AnimatorConditionMode::BoolEquals;
        // All modes share one double, so a bool is kept as 1 or 0 and compared later as value !=
        // 0.
        condition.value = value ? 1.0 : 0.0;
        return condition;
    }
    const bool isFloat = json.contains("float");
    if (isFloat || json.contains("int")) {
        if (!reader.ReadString(json, path, isFloat ? "float" : "int", condition.parameter, true)) {
            return std::nullopt;
        }
        struct Comparison {
            const char* key;
            AnimatorConditionMode mode;
            bool intOnly;
        };
        // Tried from the top, and the first usable key wins. A condition holds a single
        // comparison, so a range such as 2 < n < 5 takes two conditions, one "greater" 2 and one
        // "less" 5.
        static constexpr Comparison kComparisons[] = {
            {"greater", AnimatorConditionMode::Greater, false},
            {"less", AnimatorConditionMode::Less, false},
            {"equals", AnimatorConditionMode::Equals, true},
            {"notEquals", AnimatorConditionMode::NotEquals, true},
        };
        for (const Comparison& comparison : kComparisons) {
            // Equality is for ints: a float condition that gives just "equals" matches no row and
            // ends in the error below.
            if (!json.contains(comparison.key) || (comparison.intOnly && isFloat)) continue;
            condition.mode = comparison.mode;
            if (isFloat) {
                // Read as a float and then widened, as the parameter's own value is when compared.
                // A parameter at 0.1f is then not greater than an authored 0.1; against the double
                // 0.1, which lies slightly below 0.1f, it would be.
                float value = 0;
                if (!reader.ReadFloat(json, path, comparison.key, value, true)) return std::nullopt;
                condition.value = value;
            } else {
                int value = 0;
                if (!reader.ReadInt(json, path, comparison.key, value, true)) return std::nullopt;
                condition.value = value;
            }
            return condition;
        }
        reader.Error(
            path, isFloat ? "needs \"greater\" or \"less\"; transition skipped"
                          : "needs \"equals\", \"notEquals\", \"greater\" or \"less\"; transition skipped");
        return std::nullopt;
    }
    reader.Error(path, "needs one of \"trigger\", \"bool\", \"float\" or \"int\"; transition skipped");
    return std::nullopt;
}

std::optional<AnimatorTransitionDesc> ReadTransition(const Json& json, AnimJsonReader& reader,
                                                     const std::string& path) {
    if (!json.is_object()) {
        reader.Error(path, "must be an object; transition skipped");
        return std::nullopt;
    }
    AnimatorTransitionDesc transition;
    // Read first because it decides what "from" must be: forbidden for an any-state transition,
    // needed for the rest.
    reader.ReadBool(json, path, "anyState", transition.fromAnyState, false);
    if (transition.fromAnyState && json.contains("from")) {
        reader.Error(AnimJsonReader::Member(path, "from"),
                     "must not be given with \"anyState\"; transition skipped");
        return std::nullopt;
    }
    if (!transition.fromAnyState && !reader.ReadString(json, path, "from", transition.from, true)) {
        return std::nullopt;
    }
    if (!reader.ReadString(json, path, "to", transition.to, true)) return std::nullopt;
    reader.ReadBool(json, path, "onClipEnd", transition.onClipEnd, false);
    reader.ReadBool(json, path, "canTransitionToSelf", transition.canTransitionToSelf, false);
    const std::string conditionsPath = AnimJsonReader::Member(path, "conditions");
    if (const Json* conditions = reader.ReadArray(json, path, "conditions", false)) {
        for (std::size_t i = 0; i < conditions->size(); ++i) {
            // A transition missing one of its conditions would fire when it should not: drop it whole.
            std::optional<AnimatorConditionDesc> condition =
                ReadCondition((*conditions)[i], reader, AnimJsonReader::Element(conditionsPath, i));
            if (!condition) return std::nullopt;
            transition.conditions.push_back(std::move(*condition));
        }
    } else if (json.contains("conditions")) {
        // ReadArray gives null both for an absent key and for a value it cannot use. Absent means
        // a transition without conditions, which is valid; present but unusable must drop the
        // transition, or it would be taken unconditionally.
        return std::nullopt;
    }
    return transition;
}

// The name alone is required, because transitions and the default state refer to it. The other
// fields keep the struct's defaults when absent: no clip, speed 1, no speed parameter and no
// minimum speed.
std::optional<AnimatorStateDesc> ReadState(const Json& json, AnimJsonReader& reader,
                                           const std::string& path) {
    if (!json.is_object()) {
        reader.Error(path, "must be an object; state skipped");
        return std::nullopt;
    }
    AnimatorStateDesc state;
    if (!reader.ReadString(json, path, "name", state.name, true)) return std::nullopt;
    reader.ReadString(json, path, "clip", state.clip, false);
    reader.ReadFloat(json, path, "speed", state.speed, false);
    reader.ReadString(json, path, "speedParameter", state.speedParameter, false);
    reader.ReadFloat(json, path, "minSpeed", state.minSpeed, false);
    return state;
}

// An object always yields a layer, even when its states are missing or all skipped.
std::optional<AnimatorLayerDesc> ReadLayer(const Json& json, AnimJsonReader& reader,
                                           const std::string& path) {
    if (!json.is_object()) {
        reader.Error(path, "must be an object; layer skipped");
        return std::nullopt;
    }
    AnimatorLayerDesc layer;
    reader.ReadString(json, path, "name", layer.name, false);
    reader.ReadString(json, path, "defaultState", layer.defaultState, false);
    const std::string statesPath = AnimJsonReader::Member(path, "states");
    if (const Json* states = reader.ReadArray(json, path, "states", true)) {
        for (std::size_t i = 0; i < states->size(); ++i) {
            // The path carries the index in the JSON, not the one in layer.states: if element 0 is
            // skipped, element 1 is stored at 0 but still reported as element 1.
            if (auto state = ReadState((*states)[i], reader, AnimJsonReader::Element(statesPath, i))) {
                layer.states.push_back(std::move(*state));
            }
        }
    }
    const std::string transitionsPath = AnimJsonReader::Member(path, "transitions");
    if (const Json* transitions = reader.ReadArray(json, path, "transitions", false)) {
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            if (auto transition =
                    ReadTransition((*transitions)[i], reader, AnimJsonReader::Element(transitionsPath, i))) {
                layer.transitions.push_back(std::move(*transition));
            }
        }
    }
    return layer;
}

}  // namespace

// Once the root is an object a desc is returned, however little could be read, even one with no
// layers.
std::optional<AnimatorControllerDesc> AnimatorControllerDesc::FromJson(const nlohmann::json& json, Log& log) {
    AnimJsonReader reader(log, "Animator controller JSON");
    if (!json.is_object()) {
        reader.Error("(root)", "must be an object; no controller");
        return std::nullopt;
    }
    AnimatorControllerDesc desc;
    reader.ReadString(json, "", "name", desc.name, false);
    if (const Json* parameters = reader.ReadArray(json, "", "parameters", false)) {
        for (std::size_t i = 0; i < parameters->size(); ++i) {
            if (auto parameter =
                    ReadParameter((*parameters)[i], reader, AnimJsonReader::Element("parameters", i))) {
                desc.parameters.push_back(std::move(*parameter));
            }
        }
    }
    if (const Json* clips = reader.ReadArray(json, "", "clips", false)) {
        for (std::size_t i = 0; i < clips->size(); ++i) {
            if (auto clip =
                    AnimationClip::FromJson((*clips)[i], reader, AnimJsonReader::Element("clips", i))) {
                desc.clips.push_back(std::move(*clip));
            }
        }
    }
    if (const Json* layers = reader.ReadArray(json, "", "layers", true)) {
        for (std::size_t i = 0; i < layers->size(); ++i) {
            if (auto layer = ReadLayer((*layers)[i], reader, AnimJsonReader::Element("layers", i))) {
                desc.layers.push_back(std::move(*layer));
            }
        }
    }
    return desc;
}

// Logs a parse failure itself, since the reader that prefixes the other messages is made in
// FromJson.
std::optional<AnimatorControllerDesc> AnimatorControllerDesc::FromJsonText(std::string_view text, Log& log) {
    nlohmann::json json;
    std::string error;
    if (!SafeJson::Parse(text, json, error)) {
        log.Error("Animator controller JSON: the text is not valid JSON; no controller (" + error + ")");
        return std::nullopt;
    }
    return FromJson(json, log);
}

}  // namespace epoch
