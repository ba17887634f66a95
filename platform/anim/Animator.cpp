#include "platform/anim/Animator.h"

#include <algorithm>
#include <functional>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimatorClock.h"
#include "platform/anim/AnimatorCulling.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

Animator::Animator(std::shared_ptr<const AnimatorController> sharedController)
    : controller(std::move(sharedController)) {}

const Animator& Animator::CaughtUp(const Animator& animator) {
    // A copy takes the state as it stands: a parked original makes up its walks first. Components
    // live in their objects, never as constants, so the cast only undoes the copy's signature.
    const_cast<Animator&>(animator).CatchUp();
    return animator;
}

Animator::Animator(const Animator& other)
    : Component(CaughtUp(other)),
      cullingMode(other.cullingMode),
      cullingRadius(other.cullingRadius),
      controller(other.controller),
      core(other.core),
      poseOwed(other.poseOwed) {
    // Children, components and log reports are this copy's own; everything is resolved anew.
    // The copied children stand as the original's, so they owe what its children owe.
}

Animator::~Animator() {
    if (parked && clock) clock->Unparked();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> newController) {
    Wake();
    SettlePose();
    core.reset();
    controller = std::move(newController);
    ResetCaches();
    // Events of the old controller not delivered yet (when called from an event function) are dropped.
    queued.clear();
}

void Animator::ResetCaches() {
    bindings.clear();
    bindingsResolved = false;
    eventNames.clear();
    eventNamesBuilt = false;
    calls.clear();
    callsComponents.clear();
    callsVersion = 0;
}

AnimatorCore* Animator::MakeCore() const {
    if (!controller || GetHandleSpace() == nullptr) return nullptr;
    core.emplace(*controller, GetEngine().GetLog());
    return &*core;
}

bool Animator::MayBeSeen() {
    if (renderWorld == nullptr) renderWorld = GetEngine().Services().Get<RenderWorld>();
    return renderWorld == nullptr || !renderWorld->Unseen();
}

void Animator::SetFloat(std::string_view name, float value) {
    Wake();
    if (AnimatorCore* state = Core()) state->SetFloat(name, value);
}

void Animator::SetBool(std::string_view name, bool value) {
    Wake();
    if (AnimatorCore* state = Core()) state->SetBool(name, value);
}

void Animator::SetInteger(std::string_view name, int value) {
    Wake();
    if (AnimatorCore* state = Core()) state->SetInteger(name, value);
}

void Animator::SetTrigger(std::string_view name) {
    Wake();
    if (AnimatorCore* state = Core()) state->SetTrigger(name);
}

void Animator::ResetTrigger(std::string_view name) {
    Wake();
    if (AnimatorCore* state = Core()) state->ResetTrigger(name);
}

float Animator::GetFloat(std::string_view name) const {
    const AnimatorCore* state = Core();
    return state ? state->GetFloat(name) : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorCore* state = Core();
    return state && state->GetBool(name);
}

int Animator::GetInteger(std::string_view name) const {
    const AnimatorCore* state = Core();
    return state ? state->GetInteger(name) : 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const AnimatorCore* state = Core();
    return state && state->IsTriggerSet(name);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Wake();
    if (AnimatorCore* state = Core()) state->Play(stateName, layer, normalizedTime);
}

void Animator::Rebind() {
    Wake();
    if (AnimatorCore* state = Core()) state->Rebind();
    bindingsResolved = false;
}

int Animator::LayerCount() const {
    const AnimatorCore* state = Core();
    return state ? state->LayerCount() : 0;
}

std::string_view Animator::CurrentStateName(int layer) const {
    if (parked) const_cast<Animator*>(this)->CatchUp();
    const AnimatorCore* state = Core();
    return state ? state->CurrentStateName(layer) : std::string_view{};
}

bool Animator::IsInState(int layer, std::string_view stateName) const {
    if (parked) const_cast<Animator*>(this)->CatchUp();
    const AnimatorCore* state = Core();
    return state && state->IsInState(layer, stateName);
}

double Animator::NormalizedTime(int layer) const {
    if (parked) const_cast<Animator*>(this)->CatchUp();
    const AnimatorCore* state = Core();
    return state ? state->NormalizedTime(layer) : 0.0;
}

void Animator::OnUpdate() {
    Update(GetEngine().GetTime().DeltaTime());
    // Only a step that moved nothing but times (nothing set since the frame before either) parks:
    // an animator set every frame stays in the walk.
    if (unseenStep && core->LastAdvanceSteady() && queued.empty() && !dispatching && IsActiveAndEnabled())
        Park();
}

void Animator::Park() {
    if (clock == nullptr) clock = &AnimatorClock::Of(GetEngine());
    parked = true;
    ++parkTicket;
    parkedWalks = GetWorld().WalksPassed(*this);
    GetWorld().ParkFrameStep(*this);
    clock->Park(*this, core->SteadyHorizon(), parkTicket);
}

void Animator::Unpark() {
    parked = false;
    GetWorld().UnparkFrameStep(*this);
    clock->Unparked();
}

void Animator::CatchUp() {
    if (!parked) return;
    const std::uint64_t passed = GetWorld().WalksPassed(*this);
    if (passed <= parkedWalks) return;
    const std::span<const double> owed = clock->DeltaTimes(parkedWalks, passed);
    const std::size_t steady = core->AdvanceSteady(owed);
    parkedWalks += steady;
    if (steady == owed.size()) return;
    // Not expected (the clock wakes it a margin before a bound): a walk whose advance reaches
    // one. It and the rest are advanced in full, as the walk would have, events delivered now.
    parkedWalks = passed;
    Unpark();
    for (std::size_t i = steady; i < owed.size(); ++i) {
        core->Advance(owed[i]);
        if (!core->FiredEvents().empty()) DeliverEvents(*core);
    }
}

void Animator::WakeNow() {
    CatchUp();
    if (parked) Unpark();
}

void Animator::OnEnable() {
    // Enabled again, or a copy of one that owed its pose: the children stand as they were left.
    if (!poseOwed || !core) return;
    if (MayBeSeen()) AnimatorCulling::Of(GetEngine()).Defer(*this);
}

void Animator::OnDisable() {
    Wake();
    SettlePose();
}

void Animator::Update(double dt) {
    Wake();
    unseenStep = false;
    if (!IsActiveAndEnabled()) return;
    AnimatorCore* state = Core();
    if (state == nullptr) return;
    state->Advance(dt);
    // Resolved at the first advance whether or not it poses: a missing child is reported then,
    // and a later pose finds its children without allocating.
    if (!bindingsResolved) ResolveBindings();
    // Parts the states left behind keep the pose they last had, which was never written.
    if (poseOwed && state->StatesChanged()) {
        state->EvaluateHeldOver();
        WritePoses();
    }
    if (cullingMode == AnimatorCullingMode::AlwaysAnimate) {
        state->EvaluatePose();
        WritePoses();
        poseOwed = false;
    } else {
        poseOwed = true;
        // Nothing draws an unseen run: the pose waits for good. Otherwise the culling pass
        // looks at the settled frame's cameras.
        if (MayBeSeen())
            AnimatorCulling::Of(GetEngine()).Defer(*this);
        else
            unseenStep = true;
    }
    // Apart, so that the frame of an animator that reached no event stays short.
    if (!state->FiredEvents().empty()) DeliverEvents(*state);
}

void Animator::DeliverEvents(const AnimatorCore& state) {
    AnimationEvents& registry = AnimationEvents::Of(GetEngine());
    for (const AnimatorFiredEvent& event : state.FiredEvents())
        queued.push_back(EventId(registry, event.function));
    // An Update from inside an event function only queues: the loop below, further up the
    // stack, delivers its events after the ones already due.
    if (dispatching) return;
    dispatching = true;
    for (std::size_t i = 0; i < queued.size(); ++i) Dispatch(registry, queued[i]);
    queued.clear();
    dispatching = false;
}

// ----------------------------------------------------------------------------
// Poses

SceneObject* Animator::FindAnimated(std::string_view path) const {
    return path.empty() ? &Object() : Object().FindDescendant(path);
}

void Animator::ResolveBindings() {
    bindingsResolved = true;
    const std::span<const std::string> paths = controller->BoundPaths();
    bindings.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Binding& binding = bindings[i];
        SceneObject* child = FindAnimated(paths[i]);
        binding.object = ObjectHandle(child);
        binding.found = child != nullptr;
        if (!binding.found && !binding.reported) {
            binding.reported = true;
            GetEngine().GetLog().Error(Prefix() + "no child \"" + paths[i] +
                                       "\" to animate; its tracks are skipped");
        }
    }
}

void Animator::PoseSeen() {
    if (!poseOwed || !core) return;
    core->EvaluatePose();
    poseOwed = !WritePoses(true);
}

void Animator::SettlePose() {
    // An unseen run draws nothing: the pose stays owed.
    if (!poseOwed || !core || GetHandleSpace() == nullptr || !MayBeSeen()) return;
    poseOwed = false;
    core->EvaluatePose();
    WritePoses();
}

bool Animator::WritePoses(bool activeOnly) {
    if (!bindingsResolved) ResolveBindings();
    bool complete = true;
    const std::span<const AnimatorTrackPose> poses = core->Poses();
    const std::size_t count = std::min(poses.size(), bindings.size());
    for (std::size_t i = 0; i < count; ++i) {
        const AnimatorTrackPose& pose = poses[i];
        if (!pose.hasPosition && !pose.hasRotation && !pose.hasScale) continue;
        Binding& binding = bindings[i];
        SceneObject* child = binding.object.Get();
        if (child == nullptr) {
            if (!binding.found) continue;
            // The child was destroyed since it was resolved: one more look, for a replacement.
            child = FindAnimated(pose.path);
            binding.object = ObjectHandle(child);
            binding.found = child != nullptr;
            if (child == nullptr) continue;
        }
        if (activeOnly && !child->ActiveInHierarchy()) {
            complete = false;
            continue;
        }
        Transform& transform = child->GetTransform();
        if (pose.hasPosition) transform.SetLocalPosition(pose.position);
        // The pose's rotation is normalised already, once for every animator playing the clip at
        // this time and every bone with the same curve.
        if (pose.hasRotation) transform.SetLocalUnitRotation(pose.rotation);
        if (pose.hasScale) transform.SetLocalScale(pose.scale);
    }
    return complete;
}

// ----------------------------------------------------------------------------
// Events

int Animator::EventId(AnimationEvents& registry, std::string_view function) {
    if (!eventNamesBuilt) {
        eventNamesBuilt = true;
        for (const AnimationClip& clip : controller->Clips()) {
            for (const AnimationEvent& event : clip.Events()) {
                eventNames.push_back({event.function.data(), registry.Intern(event.function)});
            }
        }
        std::sort(eventNames.begin(), eventNames.end(), [](const EventName& a, const EventName& b) {
            return std::less<const char*>{}(a.text, b.text);
        });
    }
    auto it = std::lower_bound(
        eventNames.begin(), eventNames.end(), function.data(),
        [](const EventName& entry, const char* text) { return std::less<const char*>{}(entry.text, text); });
    if (it != eventNames.end() && it->text == function.data()) return it->id;
    // Not text of this controller (not expected): intern it by name.
    return registry.Intern(function);
}

bool Animator::CallsValid(const AnimationEvents& registry) const {
    if (callsVersion != registry.Version()) return false;
    const auto& components = Object().Components();
    if (components.size() != callsComponents.size()) return false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i]->ComponentId() != callsComponents[i]) return false;
    }
    return true;
}

void Animator::BuildCalls(const AnimationEvents& registry) {
    calls.clear();
    callsComponents.clear();
    callsVersion = registry.Version();
    const auto& components = Object().Components();
    for (const auto& component : components) callsComponents.push_back(component->ComponentId());

    std::vector<int> nameIds;
    nameIds.reserve(eventNames.size());
    for (const EventName& name : eventNames) nameIds.push_back(name.id);
    std::sort(nameIds.begin(), nameIds.end());
    nameIds.erase(std::unique(nameIds.begin(), nameIds.end()), nameIds.end());
    for (int nameId : nameIds) {
        for (std::size_t i = 0; i < components.size(); ++i) {
            const int handler = registry.FindHandler(*components[i], nameId);
            if (handler >= 0) calls.push_back({nameId, i, components[i]->ComponentId(), handler});
        }
    }
}

void Animator::Dispatch(AnimationEvents& registry, int nameId) {
    if (!CallsValid(registry)) BuildCalls(registry);
    auto first = std::lower_bound(calls.begin(), calls.end(), nameId,
                                  [](const EventCall& call, int id) { return call.nameId < id; });
    if (first == calls.end() || first->nameId != nameId) {
        if (std::find(reportedUnknownEvents.begin(), reportedUnknownEvents.end(), nameId) ==
            reportedUnknownEvents.end()) {
            reportedUnknownEvents.push_back(nameId);
            GetEngine().GetLog().Error(Prefix() + "no component has a function \"" +
                                       std::string(registry.Name(nameId)) +
                                       "\" for the animation event; ignored");
        }
        return;
    }
    // By index, re-checked each time: an event function may add components or change the
    // controller, which moves or clears `calls` and the object's component list.
    for (std::size_t i = static_cast<std::size_t>(first - calls.begin()); i < calls.size(); ++i) {
        const EventCall call = calls[i];
        if (call.nameId != nameId) break;
        const auto& components = Object().Components();
        if (call.component >= components.size()) continue;
        Component* receiver = components[call.component].get();
        if (receiver->ComponentId() != call.componentId || receiver->IsDestroyed()) continue;
        GetWorld().Guard(*receiver, "animation event", [&] { registry.Invoke(call.handler, *receiver); });
    }
}

std::string Animator::Prefix() const {
    return "Animator \"" + (controller ? controller->Name() : std::string()) + "\" on \"" + Object().Name() +
           "\": ";
}

}  // namespace epoch
