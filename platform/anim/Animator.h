#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectId.h"

namespace epoch {

class AnimationEvents;
class AnimatorClock;
class AnimatorCulling;
class RenderWorld;

// Whether an animator poses its children when nobody can see them.
enum class AnimatorCullingMode : std::uint8_t {
    // Poses every frame (what gameplay reads of a posed child is current).
    AlwaysAnimate,
    // Poses only what may be drawn: in a run nothing draws, never; in a seen run, only while
    // a drawing camera's view can hold the animator's culling sphere. States, times,
    // transitions and events run exactly as always. For animators whose posed children
    // nothing but the picture reads (no volume, muzzle, attach point or effect below them).
    CullUpdateTransforms,
};

// Plays a shared animation controller on its object. Every frame, while enabled and active, it
// advances by the game time; after each advance it writes the clips' poses to the animated
// children (found by their path below this object; an empty path is the object itself) and then
// calls the functions of the events reached on the components of this object, through the
// engine's AnimationEvents table.
//
// Parameters, Play and Rebind only set state, so they are harmless on an inactive object, a
// template, or an animator without a controller: what they set applies once the animator runs.
// Update advances only an enabled animator on an active object; elsewhere it does nothing.
//
// Children are resolved by path once per controller (and again on Rebind); a child destroyed
// since is looked up once more, and a path with no child is logged once and left alone.
// Events whose name no component of the object registers are logged once per name. Event
// functions run with the object already posed; events are delivered to disabled components too,
// like any other call from outside. An event function may call back into the animator (set
// parameters, Play, Rebind, Update): events reached by such a nested Update are delivered after
// the ones already due, in order.
//
// Order in the frame: animators advance late in the per-frame step (kExecutionOrder), after the
// gameplay components that set their parameters, so a trigger set in a per-frame step plays in
// the same frame. Routines, delayed calls and tweens run after the per-frame step; what they set
// plays from the next frame.
//
// A copy (of a template) shares the controller and copies the run-time state; it resolves its
// own children and delivers events to its own object's components.
//
// Culling (cullingMode CullUpdateTransforms). A culled animator advances and fires its events in
// its per-frame step as always but writes no pose there. In a seen run the engine's
// AnimatorCulling then, once the frame has settled (cameras placed, just before drawing), poses
// the ones that a camera's view can hold, at the time of their advance, so a picture never
// shows a stale pose; it writes only to children active in the hierarchy, since an inactive
// one is not drawn (it is posed in the frame that it shows). Parts that the states animated
// before a state change and no longer animate keep the last pose they would have had: a
// culled animator writes those at the change. A culled animator that is disabled, or given
// another controller, writes the pose it owes first; one enabled (or a copy made) while it owes a
// pose goes to the frame's culling pass, so it shows as its last advance left it.
//
// Parking. A culled animator in a run nothing draws, whose every layer stands in its steady
// advance (a looping or ended clip whose frames only move the time, see AnimatorCore), leaves
// the update phase's walk after its step: nothing about it changes but its times. It is made
// current, exactly (the times the walk would have summed, frame by frame), whenever anything may
// observe it: a parameter or trigger set or reset, Play, Rebind, SetController, Update, a read
// of its state or time, a disable, a copy of it. It comes back to the walk on all of these but
// the reads and the copy, and by itself in the frame whose advance may reach a layer's steady
// bound (the clip's next event or the pass's end), so what happens there happens in the same
// frame, in its place in the walk (the engine's AnimatorClock wakes it). A run that is drawn
// again brings every parked animator back.
class Animator : public Component {
public:
    EPOCH_COMPONENT(Animator)

    static constexpr int kExecutionOrder = 100;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> sharedController);
    Animator(const Animator& other);
    ~Animator() override;

    int ExecutionOrder() const override { return kExecutionOrder; }

    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    // The sphere round the object's origin (at its world scale) that holds everything the
    // animator poses, in every pose: what a camera must see for a culled animator to pose.
    float cullingRadius = 1;

    // Starts the new controller as after Rebind; nullptr stops animating.
    void SetController(std::shared_ptr<const AnimatorController> newController);
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller; }

    // Unknown or mistyped parameters are logged once per name by the controller's run-time state.
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    // Latched until a transition consumes it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // Jumps to the state at the normalised time; the events skipped over do not fire. Takes
    // effect at the next advance (the next frame, or Update(0)).
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    // Parameters to their defaults, every layer to its default state at time 0, children
    // resolved again. Update(0) then poses the default state and fires its events at time 0.
    void Rebind();
    // Advances by dt seconds now (0: evaluates transitions and the pose at the current time),
    // then poses the children and delivers the events reached.
    void Update(double dt);

    int LayerCount() const;
    std::string_view CurrentStateName(int layer) const;
    bool IsInState(int layer, std::string_view stateName) const;
    // In passes of the current state's clip.
    double NormalizedTime(int layer) const;
    // Whether the animator is out of the walk, in its steady advance (see Parking above).
    bool Parked() const { return parked; }

protected:
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorCulling;
    friend class AnimatorClock;

    // An animated child: its cached handle and whether it was ever found.
    struct Binding {
        ObjectHandle object;
        bool found = false;
        bool reported = false;
    };
    // The interned id of an event's function name, keyed by the address of the name's text in
    // the controller, which is what the run-time state reports.
    struct EventName {
        const char* text;
        int id;
    };
    // A resolved delivery: the event's name id, the receiving component (index on the object,
    // checked against its id) and the registration to call.
    struct EventCall {
        int nameId;
        std::size_t component;
        ObjectId componentId;
        int handler;
    };

    // The run-time state, made on first use (once the component is on an object and so has an
    // engine to log to); nullptr without a controller or an object. Inline: once made, it is a
    // check of the optional.
    AnimatorCore* Core() const { return core ? &*core : MakeCore(); }
    AnimatorCore* MakeCore() const;
    // Whether something may draw this animator's children: false only in a run where nothing
    // draws. The engine's render world is looked up once and kept (services live as long as
    // their engine).
    bool MayBeSeen();
    void ResetCaches();
    // Out of the walk after a steady step in a run nothing draws (see Parking above).
    void Park();
    // The advances of the walks missed since parked, made now; it stays parked.
    void CatchUp();
    // Caught up and back in the walk.
    void Wake() {
        if (parked) WakeNow();
    }
    void WakeNow();
    void Unpark();
    static const Animator& CaughtUp(const Animator& animator);
    void ResolveBindings();
    SceneObject* FindAnimated(std::string_view path) const;
    // Writes Poses() to the bound children; with `activeOnly`, to those active in the
    // hierarchy. False when some child was skipped.
    bool WritePoses(bool activeOnly = false);
    // Called by the culling pass for an animator that may be seen: the pose of its last advance.
    void PoseSeen();
    // The pose of the last advance, written to every child, when this animator owes it.
    void SettlePose();
    // Queues the events of the last advance and, unless called from an event function, delivers them.
    void DeliverEvents(const AnimatorCore& state);
    int EventId(AnimationEvents& registry, std::string_view function);
    bool CallsValid(const AnimationEvents& registry) const;
    void BuildCalls(const AnimationEvents& registry);
    void Dispatch(AnimationEvents& registry, int nameId);
    std::string Prefix() const;

    std::shared_ptr<const AnimatorController> controller;
    // After the controller, so that it goes first: it refers to the controller.
    mutable std::optional<AnimatorCore> core;

    std::vector<Binding> bindings;
    bool bindingsResolved = false;
    std::vector<EventName> eventNames;  // sorted by text address
    bool eventNamesBuilt = false;
    // Deliveries for every event name the controller holds, sorted by name id, valid while the
    // object's components and the registry's version are those recorded here.
    std::vector<EventCall> calls;
    std::vector<ObjectId> callsComponents;
    std::uint64_t callsVersion = 0;
    // Event name ids reached and not yet delivered.
    std::vector<int> queued;
    bool dispatching = false;
    std::vector<int> reportedUnknownEvents;
    // The pose of the last advance is not on every bound child (culled, or inactive children
    // skipped).
    bool poseOwed = false;
    const RenderWorld* renderWorld = nullptr;
    // Parked: out of the walk since it had made the advances of `parkedWalks` walks (the world's
    // count); each parking has its own ticket, which the clock's entry for it holds.
    bool parked = false;
    // The last Update advanced a culled animator in a run nothing draws (so it may park).
    bool unseenStep = false;
    std::uint32_t parkTicket = 0;
    std::uint64_t parkedWalks = 0;
    AnimatorClock* clock = nullptr;
};

}  // namespace epoch
