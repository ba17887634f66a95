/*
 * Runs one animator over a shared controller: parameters are set by name, time is advanced, and
 * the poses of the bound paths are read from the clips. Advance moves each layer's live run,
 * through UpdateLayer when a transition, event or clip end may be due and otherwise by a plain
 * addition that FindSteady has cleared in advance. It then copies state and time into the advanced
 * set, keeping the former ones as the previous set. EvaluatePose samples the advanced set, so a
 * Play or Rebind shows in the poses after the next advance. parameterVersion ties this together: a
 * change to it voids what the layers remember about transitions and steady running.
 */
#include "platform/anim/AnimatorCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace epoch {

namespace {

// Whether a state can be left by a transition at all (most animators play one state for good).
bool HasTransitions(const AnimatorController::Layer& layer, const AnimatorController::State& state) {
    return !layer.anyStateTransitions.empty() || !state.transitions.empty();
}

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// The time within the current pass, where the pose is read.
float ClipTime(double time, bool loop) {
    if (!loop) return static_cast<float>(std::clamp(time, 0.0, 1.0));
    return static_cast<float>(time - std::floor(time));
}

}  // namespace

// One array holds several sets of runs, layerCount entries each, with the live runs first. It is
// sized from layerCount, so that member must be declared before it. The poses take the order of
// BoundPaths(), which the track bindings index.
AnimatorCore::AnimatorCore(const AnimatorController& sharedController, Log& errorLog)
    : controller(&sharedController),
      log(&errorLog),
      values(sharedController.Parameters().size()),
      layerCount(sharedController.Layers().size()),
      layers(kSets * layerCount),
      poses(sharedController.BoundPaths().size()) {
    for (std::size_t i = 0; i < poses.size(); ++i) poses[i].path = sharedController.BoundPaths()[i];
    // Room for a few events per update, so the list does not grow in the first frames.
    firedEvents.reserve(8);
    Rebind();
}

std::string AnimatorCore::Prefix() const {
    return "Animator \"" + controller->Name() + "\": ";
}

// Records the pair of problem and name, so a wrong call made on each frame logs once. The
// operation is not part of the key: a failed SetFloat silences a later GetFloat with the same
// mistake.
bool AnimatorCore::FirstReport(Problem problem, std::string_view name) const {
    for (const Reported& entry : reported) {
        if (entry.problem == problem && entry.name == name) return false;
    }
    reported.push_back({problem, std::string(name)});
    return true;
}

// Shared lookup of the setters and getters: gives the index into both Parameters() and values, or
// -1 after reporting an unknown name or a type that differs from the one the caller works with.
int AnimatorCore::Parameter(std::string_view name, AnimatorParameterType type,
                            std::string_view operation) const {
    const int index = controller->FindParameter(name);
    if (index < 0) {
        if (FirstReport(Problem::UnknownParameter, name)) {
            log->Error(Prefix() + std::string(operation) + " of unknown parameter \"" + std::string(name) +
                       "\"; ignored");
        }
        return -1;
    }
    const AnimatorParameterType actual = controller->Parameters()[static_cast<std::size_t>(index)].type;
    if (actual != type) {
        if (FirstReport(Problem::WrongType, name)) {
            log->Error(Prefix() + std::string(operation) + " of " + TypeName(actual) + " parameter \"" +
                       std::string(name) + "\"; ignored");
        }
        return -1;
    }
    return index;
}

void AnimatorCore::SetFloat(std::string_view name, float value) {
    const int index = Parameter(name, AnimatorParameterType::Float, "SetFloat");
    if (index < 0) return;
    values[static_cast<std::size_t>(index)].floatValue = value;
    // Raised even when the value is unchanged. The next advance then takes each running layer
    // through UpdateLayer, where transitions and the speed are worked out anew.
    ++parameterVersion;
}

void AnimatorCore::SetBool(std::string_view name, bool value) {
    const int index = Parameter(name, AnimatorParameterType::Bool, "SetBool");
    if (index < 0) return;
    values[static_cast<std::size_t>(index)].boolValue = value;
    ++parameterVersion;
}

void AnimatorCore::SetInteger(std::string_view name, int value) {
    const int index = Parameter(name, AnimatorParameterType::Int, "SetInteger");
    if (index < 0) return;
    values[static_cast<std::size_t>(index)].intValue = value;
    ++parameterVersion;
}

// A trigger lives in boolValue and stays set across updates until a transition that tests it is
// taken, or ResetTrigger or Rebind clears it.
void AnimatorCore::SetTrigger(std::string_view name) {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (index < 0) return;
    values[static_cast<std::size_t>(index)].boolValue = true;
    ++parameterVersion;
}

void AnimatorCore::ResetTrigger(std::string_view name) {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (index < 0) return;
    values[static_cast<std::size_t>(index)].boolValue = false;
    ++parameterVersion;
}

float AnimatorCore::GetFloat(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return index >= 0 ? values[static_cast<std::size_t>(index)].floatValue : 0.0f;
}

bool AnimatorCore::GetBool(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return index >= 0 && values[static_cast<std::size_t>(index)].boolValue;
}

int AnimatorCore::GetInteger(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return index >= 0 ? values[static_cast<std::size_t>(index)].intValue : 0;
}

bool AnimatorCore::IsTriggerSet(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "IsTriggerSet");
    return index >= 0 && values[static_cast<std::size_t>(index)].boolValue;
}

// Switches the live run at once, without testing transitions or touching parameters. An unknown
// layer or state is reported once and leaves the run as it was.
void AnimatorCore::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= LayerCount()) {
        if (FirstReport(Problem::UnknownLayer, std::to_string(layer))) {
            log->Error(Prefix() + "Play of \"" + std::string(stateName) + "\" on missing layer " +
                       std::to_string(layer) + "; ignored");
        }
        return;
    }
    const int state = controller->FindState(layer, stateName);
    if (state < 0) {
        if (FirstReport(Problem::UnknownState, stateName)) {
            log->Error(Prefix() + "Play of unknown state \"" + std::string(stateName) + "\" on layer " +
                       std::to_string(layer) + "; ignored");
        }
        return;
    }
    const AnimatorController::Layer& layerDesc = controller->Layers()[static_cast<std::size_t>(layer)];
    const Clip clip = ClipOf(layerDesc.states[static_cast<std::size_t>(state)]);
    // NaN and negative times start at 0. A looping clip keeps whole passes, so 2.25 is a quarter
    // into the third pass; a clip that does not loop is held to its end at 1.
    double time = std::isnan(normalizedTime) ? 0.0 : std::max(0.0, static_cast<double>(normalizedTime));
    if (!clip.loop) time = std::min(time, 1.0);
    LayerRun& run = layers[static_cast<std::size_t>(layer)];
    run.state = state;
    run.time = time;
    // Lets an event at exactly 0 fire in the next advance. Starting at 0.5 does not fire an event
    // at 0.5, as that point counts as already reached.
    run.atStart = time == 0.0;
    // The time may go back: what the steady advance knew of the time ahead holds no more.
    run.steadyState = -1;
}

// Puts parameters back to their defaults, clears triggers and restarts each layer in its default
// state. The fresh LayerRun also drops the layer's memos, and the new version voids anything noted
// under the old values.
void AnimatorCore::Rebind() {
    const std::span<const AnimatorParameterDesc> parameters = controller->Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        values[i] = Value{};
        switch (parameters[i].type) {
            case AnimatorParameterType::Float:
                values[i].floatValue = parameters[i].defaultFloat;
                break;
            case AnimatorParameterType::Int:
                values[i].intValue = parameters[i].defaultInt;
                break;
            case AnimatorParameterType::Bool:
                values[i].boolValue = parameters[i].defaultBool;
                break;
            case AnimatorParameterType::Trigger:
                break;
        }
    }
    ++parameterVersion;
    for (std::size_t i = 0; i < layerCount; ++i) {
        layers[i] = LayerRun{controller->Layers()[i].defaultState, 0.0, true};
    }
}

// An empty state gets a null clip of length 1 that does not loop, so the timing code can treat it
// like any other and divide by its length.
AnimatorCore::Clip AnimatorCore::ClipOf(const AnimatorController::State& state) const {
    if (state.clip < 0) return {nullptr, 1.0f, false};
    const AnimationClip& clip = controller->Clips()[static_cast<std::size_t>(state.clip)];
    return {&clip, clip.Length(), clip.IsLooping()};
}

// All conditions must hold, so a transition without any passes at once. Triggers are merely tested
// here; Take clears them, which lets UpdateLayer look ahead without using one up.
bool AnimatorCore::ConditionsHold(const AnimatorController::Transition& transition) const {
    for (const AnimatorController::Condition& condition : transition.conditions) {
        const std::size_t index = static_cast<std::size_t>(condition.parameter);
        const Value& value = values[index];
        const bool isInt = controller->Parameters()[index].type == AnimatorParameterType::Int;
        const double number =
            isInt ? static_cast<double>(value.intValue) : static_cast<double>(value.floatValue);
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::Trigger:
                holds = value.boolValue;
                break;
            case AnimatorConditionMode::BoolEquals:
                holds = value.boolValue == (condition.value != 0.0);
                break;
            case AnimatorConditionMode::Greater:
                holds = number > condition.value;
                break;
            case AnimatorConditionMode::Less:
                holds = number < condition.value;
                break;
            case AnimatorConditionMode::Equals:
                holds = number == condition.value;
                break;
            case AnimatorConditionMode::NotEquals:
                holds = number != condition.value;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Returns the first transition that may be taken, any-state ones before the state's own and each
// list in its authored order. atPassEnd says that a looping clip stands at the end of a pass,
// which its time alone cannot show. The run must have a state.
const AnimatorController::Transition* AnimatorCore::FindTransition(const AnimatorController::Layer& layer,
                                                                   LayerRun& run, bool atPassEnd) const {
    const AnimatorController::State& state = layer.states[static_cast<std::size_t>(run.state)];
    if (!HasTransitions(layer, state)) return nullptr;
    const Clip clip = ClipOf(state);
    // A clip that does not loop has ended once it stands at 1, and stays ended.
    const bool clipEnded = atPassEnd || (!clip.loop && run.time >= 1.0);
    // The answer depends on the parameters, the state and whether the clip has ended only: when
    // none of them changed since nothing was found, nothing is found again.
    const std::size_t ended = clipEnded ? 1 : 0;
    if (run.nothingAt[ended] == parameterVersion && run.nothingIn[ended] == run.state) return nullptr;
    const auto eligible = [&](const AnimatorController::Transition& transition) {
        return (!transition.onClipEnd || clipEnded) && ConditionsHold(transition);
    };
    for (const AnimatorController::Transition& transition : layer.anyStateTransitions) {
        if (transition.to == run.state && !transition.canTransitionToSelf) continue;
        if (eligible(transition)) return &transition;
    }
    for (const AnimatorController::Transition& transition : state.transitions) {
        if (eligible(transition)) return &transition;
    }
    // Remembered separately for ended and not ended, because an onClipEnd transition can be
    // refused in one case and taken in the other. FindSteady reads this memo too.
    run.nothingAt[ended] = parameterVersion;
    run.nothingIn[ended] = run.state;
    return nullptr;
}

// Enters the new state at time 0 and clears the triggers the transition tested. Layers are updated
// in index order, so a trigger used by layer 0 is already gone when layer 1 looks for it in the
// same advance.
void AnimatorCore::Take(const AnimatorController::Transition& transition, LayerRun& run) {
    for (const AnimatorController::Condition& condition : transition.conditions) {
        if (condition.mode == AnimatorConditionMode::Trigger) {
            values[static_cast<std::size_t>(condition.parameter)].boolValue = false;
            ++parameterVersion;
        }
    }
    run.state = transition.to;
    run.time = 0.0;
    run.atStart = true;
    run.steadyState = -1;
}

void AnimatorCore::Update(double dt) {
    Advance(dt);
    EvaluatePose();
}

// Moves the layers on and collects the events fired, replacing those of the advance before. It
// leaves the poses alone, so several advances can be made before one evaluation.
void AnimatorCore::Advance(double dt) {
    firedEvents.clear();
    // Negative, infinite and NaN steps count as 0. Transitions are still looked for then, so a
    // parameter change can act without time passing.
    if (!(dt > 0.0) || !std::isfinite(dt)) dt = 0.0;
    bool steady = true;
    for (std::size_t i = 0; i < layerCount; ++i) {
        LayerRun& run = layers[i];
        // Most frames of most layers (a coin spinning, a stickman running): the time moves on
        // within the pass and nothing else happens. The same sum as UpdateLayer's, so the time
        // is the same to the bit.
        if (run.steadyState == run.state && run.steadyAt == parameterVersion) {
            const double to = run.time + dt * run.steadyRate;
            // Strictly below: landing exactly on the bound has to go through UpdateLayer, which
            // fires the event or handles the pass end standing there.
            if (to < run.steadyUntil) {
                run.time = to;
                continue;
            }
        }
        if (run.state < 0) continue;
        steady = false;
        UpdateLayer(static_cast<int>(i), dt);
    }
    lastAdvanceSteady = steady;
    // Element by element (most controllers have one layer), and only what the other sets are
    // read for (a state and a time).
    bool changed = false;
    LayerRun* const advanced = layers.data() + kAdvanced * layerCount;
    LayerRun* const previous = layers.data() + kPrevious * layerCount;
    for (std::size_t i = 0; i < layerCount; ++i) {
        previous[i].state = advanced[i].state;
        previous[i].time = advanced[i].time;
        advanced[i].state = layers[i].state;
        advanced[i].time = layers[i].time;
        changed = changed || advanced[i].state != previous[i].state;
    }
    // The first advance has no earlier one to compare with, so the states it finds do not count as
    // a change.
    statesChanged = changed && advancedOnce;
    advancedOnce = true;
}

// Seconds until the first layer reaches its bound: at time 0.25 with bound 1 and rate 0.5 that is
// 1.5 s. Layers that stand still set no limit, so the result can be infinite. The steady fields
// are used unchecked and must still be current, as they are right after a steady advance.
double AnimatorCore::SteadyHorizon() const {
    double horizon = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < layerCount; ++i) {
        const LayerRun& run = layers[i];
        if (run.state >= 0 && run.steadyRate > 0.0)
            horizon = std::min(horizon, (run.steadyUntil - run.time) / run.steadyRate);
    }
    return horizon;
}

// Makes several steady advances in one go and returns how many of the leading frames it covered;
// the caller has to advance the rest in the ordinary way. Times are added frame by frame, not as
// one total, since rounding would otherwise differ from separate calls to Advance.
std::size_t AnimatorCore::AdvanceSteady(std::span<const double> deltaTimes) {
    LayerRun* const advanced = layers.data() + kAdvanced * layerCount;
    LayerRun* const previous = layers.data() + kPrevious * layerCount;
    const std::size_t count = deltaTimes.size();
    if (count == 0) return 0;
    // Each layer on its own, as far as its bound lets it, through all frames but the last: the
    // sum Advance makes, frame by frame. Until this commits, the advanced set holds where the
    // last advance left the layers (the previous set is left alone until the last frame is known
    // to fit, since it becomes the time before that frame).
    const double last = deltaTimes[count - 1];
    std::size_t covered = count;
    for (std::size_t i = 0; i < layerCount; ++i) {
        LayerRun& run = layers[i];
        if (run.state < 0) continue;
        if (run.steadyState != run.state || run.steadyAt != parameterVersion) {
            covered = 0;
            break;
        }
        const double rate = run.steadyRate;
        const double until = run.steadyUntil;
        double time = run.time;
        std::size_t k = 0;
        for (; k + 1 < count; ++k) {
            const double to = time + deltaTimes[k] * rate;
            if (!(to < until)) break;
            time = to;
        }
        run.time = time;
        // k counts the frames that fit before the first miss. From time 0.5 at rate 1 with bound
        // 1, frames of 0.25, 0.125 and 0.25 give 0.75, 0.875 and 1.125: the last one misses, so
        // the reach is 2.
        const std::size_t reach = k + 1 < count || !(time + last * rate < until) ? k : count;
        covered = std::min(covered, reach);
    }
    if (covered == count) {
        for (std::size_t i = 0; i < layerCount; ++i) {
            LayerRun& run = layers[i];
            if (run.state < 0) continue;
            previous[i].time = run.time;
            run.time = run.time + last * run.steadyRate;
            advanced[i].time = run.time;
        }
    } else {
        // Some layer reaches its bound on the way (not expected: the clock wakes the animator a
        // margin before): every layer goes as far as the first to reach one, and no further.
        for (std::size_t i = 0; i < layerCount; ++i) {
            LayerRun& run = layers[i];
            if (run.state < 0) continue;
            // The pass above has already moved some live times, perhaps too far, so the sum starts
            // again from the advanced set. The time before the last covered frame goes to the
            // previous set, just as Advance would leave it.
            double time = advanced[i].time;
            for (std::size_t k = 0; k < covered; ++k) {
                if (k + 1 == covered) previous[i].time = time;
                time = time + deltaTimes[k] * run.steadyRate;
            }
            run.time = time;
            advanced[i].time = time;
        }
    }
    if (covered > 0) {
        // What Advance leaves after a frame in which no state changed and nothing fired.
        for (std::size_t i = 0; i < layerCount; ++i) previous[i].state = advanced[i].state;
        firedEvents.clear();
        statesChanged = false;
        lastAdvanceSteady = true;
    }
    return covered;
}

// Both spans must be of one length. Time is compared exactly, so any movement counts as a
// difference.
bool AnimatorCore::SameRuns(std::span<const LayerRun> a, std::span<const LayerRun> b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].state != b[i].state || a[i].time != b[i].time) return false;
    return true;
}

// Samples nothing when the poses already show the advanced states and times, as for a clip that
// has ended or is held still.
void AnimatorCore::EvaluatePose() {
    const std::span<const LayerRun> advanced = Runs(kAdvanced);
    const std::span<LayerRun> evaluated = Runs(kEvaluated);
    if (posesValid && SameRuns(evaluated, advanced)) return;
    EvaluateAt(advanced);
    for (std::size_t i = 0; i < layerCount; ++i) {
        evaluated[i].state = advanced[i].state;
        evaluated[i].time = advanced[i].time;
    }
    posesValid = true;
}

// Leaves in the poses what the states before the last advance animated and the current ones do
// not. It samples the previous set, then takes away each channel a current clip has keys for.
void AnimatorCore::EvaluateHeldOver() {
    EvaluateAt(Runs(kPrevious));
    // The poses no longer match the evaluated set, so the next EvaluatePose must not skip its
    // work.
    posesValid = false;
    const std::span<const LayerRun> advanced = Runs(kAdvanced);
    // What the current states animate is theirs: only the rest keeps the old pose.
    for (std::size_t layerIndex = 0; layerIndex < advanced.size(); ++layerIndex) {
        const LayerRun& run = advanced[layerIndex];
        if (run.state < 0) continue;
        const AnimatorController::State& state =
            controller->Layers()[layerIndex].states[static_cast<std::size_t>(run.state)];
        if (state.clip < 0) continue;
        const std::span<const TransformTrack> tracks =
            controller->Clips()[static_cast<std::size_t>(state.clip)].Tracks();
        const std::span<const int> bindings = controller->TrackBindings(state.clip);
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            AnimatorTrackPose& pose = poses[static_cast<std::size_t>(bindings[t])];
            if (!tracks[t].position.IsEmpty()) pose.hasPosition = false;
            if (!tracks[t].rotation.IsEmpty()) pose.hasRotation = false;
            if (!tracks[t].scale.IsEmpty()) pose.hasScale = false;
        }
    }
}

// Spends dt on one layer, possibly across several states: take a transition if one is due,
// otherwise play on, stopping early where a clip-end transition waits. The time left after such a
// stop goes to the next state. Once kMaxTransitionsPerUpdate is reached no more are looked for and
// the rest of dt is played in the current state, which ends the loop even when states lead round
// in a circle.
void AnimatorCore::UpdateLayer(int layerIndex, double dt) {
    LayerRun& run = layers[static_cast<std::size_t>(layerIndex)];
    if (run.state < 0) return;
    const AnimatorController::Layer& layer = controller->Layers()[static_cast<std::size_t>(layerIndex)];
    double remaining = dt;
    int transitions = 0;
    bool atPassEnd = false;
    while (true) {
        if (transitions < kMaxTransitionsPerUpdate) {
            if (const AnimatorController::Transition* transition = FindTransition(layer, run, atPassEnd)) {
                Take(*transition, run);
                ++transitions;
                atPassEnd = false;
                continue;
            }
        }
        atPassEnd = false;

        const AnimatorController::State& state = layer.states[static_cast<std::size_t>(run.state)];
        const Clip clip = ClipOf(state);
        float speed = state.speed;
        if (state.speedParameter >= 0) {
            speed *= values[static_cast<std::size_t>(state.speedParameter)].floatValue;
            // Written as a negated comparison so that a NaN speed also gets the minimum.
            if (state.minSpeed > 0.0f && !(speed >= state.minSpeed)) speed = state.minSpeed;
        }
        // Playing backwards is not supported: a negative speed holds the state where it is.
        const double rate =
            std::isfinite(speed) && speed > 0.0f ? static_cast<double>(speed) / clip.length : 0.0;

        const double from = run.time;
        double to = from + remaining * rate;
        if (clip.loop) {
            // Limits how many passes FireEvents has to walk after a very long step.
            to = std::min(to, from + kMaxPassesPerUpdate);
        } else {
            to = std::min(to, std::max(from, 1.0));
        }
        // With a clip-end transition ready to go, stop at the end of this pass and let it switch.
        bool stoppedAtEnd = false;
        if (transitions < kMaxTransitionsPerUpdate && (clip.loop || from < 1.0) &&
            HasTransitions(layer, state)) {
            const double passEnd = clip.loop ? std::floor(from) + 1.0 : 1.0;
            // Transitions free of onClipEnd were already refused at the top of the loop, so a hit
            // here is one waiting for the end. No parameter changes before the next turn, which
            // therefore finds the same one. A miss fills the memo for the ended case, which
            // FindSteady needs if the clip ends now.
            if (to >= passEnd && FindTransition(layer, run, true) != nullptr) {
                to = passEnd;
                stoppedAtEnd = true;
            }
        }

        if (clip.clip != nullptr && !clip.clip->Events().empty())
            FireEvents(layerIndex, clip, from, to, run.atStart);
        run.atStart = false;
        run.time = to;
        if (!stoppedAtEnd) {
            FindSteady(layer, run, clip, rate);
            return;
        }
        // From 0.8 at rate 0.5 with 1 s left, the stop at 1 uses 0.2 / 0.5 = 0.4 s and leaves 0.6
        // s. The rate is above 0 here, since the stop lies ahead of from.
        remaining = std::max(0.0, remaining - (to - from) / rate);
        atPassEnd = true;
    }
}

// Works out how far the layer can run by addition alone, for Advance and AdvanceSteady. The run is
// marked unsteady first, so the early return below leaves it on the ordinary path.
void AnimatorCore::FindSteady(const AnimatorController::Layer& layer, LayerRun& run, const Clip& clip,
                              double rate) {
    run.steadyState = -1;
    const AnimatorController::State& state = layer.states[static_cast<std::size_t>(run.state)];
    const bool ended = !clip.loop && run.time >= 1.0;
    // The next advance looks for a transition first: steady only when the memo already says
    // none is found at this parameter version (in this state, ended or not).
    if (HasTransitions(layer, state)) {
        const std::size_t at = ended ? 1 : 0;
        if (run.nothingAt[at] != parameterVersion || run.nothingIn[at] != run.state) return;
    }
    if (ended) {
        // An ended clip stands still; adding dt x 0 keeps its time to the bit.
        run.steadyRate = 0.0;
        run.steadyUntil = std::numeric_limits<double>::infinity();
    } else {
        // The pass's end brings a clip-end transition, the next pass or the clip's end (the
        // ordinary path handles each); an event ahead in the pass fires when reached.
        double until = clip.loop ? std::floor(run.time) + 1.0 : 1.0;
        if (clip.clip != nullptr) {
            const double pass = clip.loop ? std::floor(run.time) : 0.0;
            // Stops at the first event ahead, which relies on the events being in time order. At
            // time 2.3 of a looping clip, an event at 0.5 stands at 2.5 and lowers the bound from
            // 3 to 2.5.
            for (const AnimationEvent& event : clip.clip->Events()) {
                const double at = pass + static_cast<double>(event.time);
                if (at > run.time) {
                    until = std::min(until, at);
                    break;
                }
            }
        }
        run.steadyRate = rate;
        run.steadyUntil = until;
    }
    run.steadyAt = parameterVersion;
    run.steadyState = run.state;
}

// Appends the events after from and up to and including to, so one lying exactly on the border of
// two updates fires once. A looping clip going from 0.8 to 2.1 with an event at 0.5 fires it at
// 1.5: 0.5 is behind and 2.5 is not reached. includeFrom adds an event exactly at the start of a
// freshly entered state. Events must be in time order for the break.
void AnimatorCore::FireEvents(int layerIndex, const Clip& clip, double from, double to, bool includeFrom) {
    if (clip.clip == nullptr) return;
    const std::span<const AnimationEvent> events = clip.clip->Events();
    if (events.empty()) return;
    // Event e of pass k stands at k + e. Passes before floor(from) are behind; an event at 1 of
    // the pass before it stands exactly at `from` and was reached by the advance that got there.
    const double lastPass = clip.loop ? std::floor(to) : 0.0;
    for (double pass = clip.loop ? std::floor(from) : 0.0; pass <= lastPass; pass += 1.0) {
        for (const AnimationEvent& event : events) {
            const double at = pass + static_cast<double>(event.time);
            if (at > to) break;
            if (at > from || (includeFrom && at == from)) {
                firedEvents.push_back({event.function, layerIndex, event.time});
            }
        }
    }
}

// Clears the flags first, so a part that no running clip animates ends up with none set; its old
// values stay behind and mean nothing without the flag. Tracks, bindings and samples run in
// parallel, one entry per track.
void AnimatorCore::EvaluateAt(std::span<const LayerRun> runs) {
    for (AnimatorTrackPose& pose : poses) pose.hasPosition = pose.hasRotation = pose.hasScale = false;
    for (std::size_t layerIndex = 0; layerIndex < runs.size(); ++layerIndex) {
        const LayerRun& run = runs[layerIndex];
        if (run.state < 0) continue;
        const AnimatorController::State& state =
            controller->Layers()[layerIndex].states[static_cast<std::size_t>(run.state)];
        const Clip clip = ClipOf(state);
        if (clip.clip == nullptr) continue;
        const float time = ClipTime(run.time, clip.loop);
        const std::span<const TransformTrack> tracks = clip.clip->Tracks();
        const std::span<const int> bindings = controller->TrackBindings(state.clip);
        const std::span<const ClipSampler::Sample> samples = controller->Sample(state.clip, time);
        // Later layers write over earlier ones where they animate the same part.
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const TransformTrack& track = tracks[t];
            const ClipSampler::Sample& sample = samples[t];
            AnimatorTrackPose& pose = poses[static_cast<std::size_t>(bindings[t])];
            if (!track.position.IsEmpty()) {
                pose.hasPosition = true;
                pose.position = sample.position;
            }
            if (!track.rotation.IsEmpty()) {
                pose.hasRotation = true;
                pose.rotation = sample.rotation;
            }
            if (!track.scale.IsEmpty()) {
                pose.hasScale = true;
                pose.scale = sample.scale;
            }
        }
    }
}

// Reads the live run, so it follows a Play at once, before any advance. Empty for a missing layer
// or one without states.
std::string_view AnimatorCore::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const int state = layers[static_cast<std::size_t>(layer)].state;
    if (state < 0) return {};
    return controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].name;
}

// The run is indexed only after FindState has found the name in that layer.
bool AnimatorCore::IsInState(int layer, std::string_view stateName) const {
    const int state = controller->FindState(layer, stateName);
    return state >= 0 && layers[static_cast<std::size_t>(layer)].state == state;
}

// Counts passes for a looping clip instead of wrapping: 2.25 means two full passes and a quarter.
// A missing layer gives 0.
double AnimatorCore::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0;
    return layers[static_cast<std::size_t>(layer)].time;
}

}  // namespace epoch
