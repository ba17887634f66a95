#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// An event reached during the last Update: the function to call on the animated object's
// components, the layer whose clip holds it and its normalised time in the clip.
struct AnimatorFiredEvent {
    std::string_view function;
    int layer = 0;
    float time = 0;
};

// The evaluated local transform of one animated child after the last Update. Only the parts the
// current clips animate are flagged; the wrapper leaves the others as they are. The rotation is
// normalised (Quat::Normalized of the clip's turn).
struct AnimatorTrackPose {
    std::string_view path;
    bool hasPosition = false;
    bool hasRotation = false;
    bool hasScale = false;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
};

// The run-time state of one animator, free of any scene object: parameter values, and per layer
// the current state and its normalised time. A wrapper sets parameters, calls Update with the
// scaled frame time, then calls the functions in FiredEvents() and writes Poses() to children.
//
// Each Update, per layer: the transitions are evaluated (any-state ones first, then the current
// state's, in authored order; the first whose conditions hold is taken, instantly, into the new
// state at time 0, consuming its triggers), then the state's time advances by dt x speed. A
// clip-end transition whose conditions hold stops the advance at the end of the clip (or of the
// pass, for a looping clip) and the rest of dt carries on in the next state. Several transitions
// may follow one another in one Update, at most kMaxTransitionsPerUpdate per layer.
//
// Events. Time is counted in passes: 2.25 is a quarter into the third pass of a looping clip.
// An event at normalised time e is reached once per pass, when an advance moves the time from
// before k + e to k + e or beyond; a long update reaches every pass it covers, in order. So an
// event at 1 fires as a pass ends, and one at 0 as the next pass begins (both at a loop's wrap,
// end first). A state entered at time 0 (default state, transition, or Play at 0) also reaches
// its events at exactly 0 in its first Update, even with dt 0. A clip that does not loop stops
// at 1 and fires nothing more. Play jumps without reaching anything: events at or before the
// new time are skipped and only later advances fire events, which is what a scrub wants.
//
// Update(0) evaluates transitions and the pose at the current time. Update allocates nothing
// once the event list has grown to the most events an update has reported.
//
// Update is Advance then EvaluatePose. An animator nobody sees advances only (states, times,
// transitions and events exactly as Update) and evaluates the pose when it is seen again: the
// pose always stands for the last advance, whatever Play or Rebind did since.
class AnimatorCore {
public:
    static constexpr int kMaxTransitionsPerUpdate = 8;
    // A frame that covers more passes than this (a hitch, not gameplay) skips the rest.
    static constexpr double kMaxPassesPerUpdate = 1000;

    // The controller is not owned and must outlive the animator. Starts as after Rebind().
    AnimatorCore(const AnimatorController& sharedController, Log& errorLog);

    // Setting an unknown parameter, or one of another type, is logged once per name and ignored.
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    // Latched until a transition consumes it; setting a set trigger again changes nothing.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Unknown names read as the type's zero value (and are logged once).
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // Jumps to the state at the normalised time (clamped to [0, 1] for a clip that does not loop,
    // to at least 0 for one that does). Nothing between the old and new time fires; see above.
    // An unknown state or layer is logged once per name and ignored.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    // Back to the start: every parameter at its default, no trigger set, every layer in its
    // default state at time 0. Events and pose are left for the next Update.
    void Rebind();

    // Advances by dt seconds of game time; a negative or non-finite dt counts as 0.
    void Update(double dt);
    // Update without the pose: transitions, times and events only.
    void Advance(double dt);
    // Poses() of the last advance; cheap when no layer's state or time moved since the last
    // evaluation.
    void EvaluatePose();
    // After an advance: whether some layer stands in another state than after the advance
    // before it (false after the first advance).
    bool StatesChanged() const { return statesChanged; }
    // Poses() becomes what the advance before gave the parts that the current states do not
    // animate (and nothing else): what they keep, and what an animator that did not write that
    // pose still owes them. Call EvaluatePose() afterwards for the current pose.
    void EvaluateHeldOver();

    // Whether the last advance only moved times: every layer with a state kept its steady
    // advance (see LayerRun), so it took no transition and fired nothing.
    bool LastAdvanceSteady() const { return lastAdvanceSteady; }
    // While every layer keeps its steady advance: the game time an advance may cover before
    // some layer reaches its steady bound (the pass's end or its next event); infinity when no
    // layer's time moves.
    double SteadyHorizon() const;
    // Advances by each of the game times in turn for as long as every layer stays in its steady
    // advance, which is the same sum as Advance's, to the bit; returns how many it covered (the
    // first that would reach a bound, and those after it, are left for Advance).
    std::size_t AdvanceSteady(std::span<const double> deltaTimes);

    // What the last advance reached, in order (layer 0 first). Valid until the next advance.
    std::span<const AnimatorFiredEvent> FiredEvents() const { return firedEvents; }
    // One entry per path in the controller's BoundPaths(), from the last evaluation.
    std::span<const AnimatorTrackPose> Poses() const { return poses; }

    int LayerCount() const { return static_cast<int>(layerCount); }
    // Empty for a layer without states or out of range.
    std::string_view CurrentStateName(int layer) const;
    bool IsInState(int layer, std::string_view stateName) const;
    // In passes: the integer part counts completed passes of a looping clip.
    double NormalizedTime(int layer) const;

private:
    // The value of one parameter; only the field of its type is used.
    struct Value {
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;
    };
    struct LayerRun {
        int state = -1;
        double time = 0;
        // Entered at time 0 and not advanced yet: events at exactly 0 are still due.
        bool atStart = true;
        // The parameter version and the state at which no transition was found, with the clip
        // not ended [0] and ended [1].
        std::uint64_t nothingAt[2] = {0, 0};
        int nothingIn[2] = {-1, -1};
        // The steady advance (kept in the current set only): while the layer stands in
        // `steadyState` at parameter version `steadyAt`, an advance whose time stays below
        // `steadyUntil` (the pass's end, or its next event) takes no transition, fires nothing
        // and only adds dt x `steadyRate` to the time. Cleared by Play, Rebind and a transition.
        int steadyState = -1;
        std::uint64_t steadyAt = 0;
        double steadyRate = 0;
        double steadyUntil = 0;
    };

    struct Clip {
        const AnimationClip* clip;  // nullptr for an empty state
        float length;
        bool loop;
    };
    enum class Problem { UnknownParameter, WrongType, UnknownState, UnknownLayer };
    struct Reported {
        Problem problem;
        std::string name;
    };

    int Parameter(std::string_view name, AnimatorParameterType type, std::string_view operation) const;
    std::string Prefix() const;
    // Records the problem; false when it was recorded before.
    bool FirstReport(Problem problem, std::string_view name) const;
    Clip ClipOf(const AnimatorController::State& state) const;
    bool ConditionsHold(const AnimatorController::Transition& transition) const;
    // Records in the run when nothing was found (see LayerRun).
    const AnimatorController::Transition* FindTransition(const AnimatorController::Layer& layer,
                                                         LayerRun& run, bool atPassEnd) const;
    void Take(const AnimatorController::Transition& transition, LayerRun& run);
    void UpdateLayer(int layerIndex, double dt);
    // Records the steady advance of a layer that `UpdateLayer` just left in `state` (see LayerRun).
    void FindSteady(const AnimatorController::Layer& layer, LayerRun& run, const Clip& clip, double rate);
    void FireEvents(int layerIndex, const Clip& clip, double from, double to, bool includeFrom);
    // Evaluates the pose of the layers standing as in `runs` into `poses`.
    void EvaluateAt(std::span<const LayerRun> runs);
    static bool SameRuns(std::span<const LayerRun> a, std::span<const LayerRun> b);
    enum RunSet : std::size_t { kCurrent, kAdvanced, kPrevious, kEvaluated, kSets };
    std::span<LayerRun> Runs(RunSet set) { return {layers.data() + set * layerCount, layerCount}; }
    std::span<const LayerRun> Runs(RunSet set) const {
        return {layers.data() + set * layerCount, layerCount};
    }

    const AnimatorController* controller;
    Log* log;
    std::vector<Value> values;
    // The layers' runs, in sets of LayerCount(): as they stand (the first set, indexed by layer),
    // as the last advance left them (the pose stands for these), as the advance before it left
    // them, and as `poses` was last evaluated from. The poses depend on nothing
    // else, so while the evaluated runs are the advanced ones (a paused or ended clip, a state with no clip)
    // the last poses hold. One list, so that a copy of the core allocates once for all of them.
    std::size_t layerCount;
    std::vector<LayerRun> layers;
    std::vector<AnimatorFiredEvent> firedEvents;
    std::vector<AnimatorTrackPose> poses;
    // Bumped by every change of a parameter's value (a set, a reset, a trigger taken, Rebind).
    std::uint64_t parameterVersion = 1;
    bool advancedOnce = false;
    bool statesChanged = false;
    bool lastAdvanceSteady = false;
    bool posesValid = false;
    // Problems already logged, so a call made every frame logs once.
    mutable std::vector<Reported> reported;
};

}  // namespace epoch
