#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

Transform& Component::GetTransform() const { return owner->GetTransform(); }

Engine& Component::GetEngine() const { return owner->GetEngine(); }

World& Component::GetWorld() const { return owner->GetWorld(); }

HandleSpace* Component::GetHandleSpace() const { return owner ? &owner->GetWorld().Handles() : nullptr; }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (owner) owner->GetWorld().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return enableRun; }

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine& engine = GetEngine();
    return engine.Routines().Start(*this, std::move(routine), engine.GetTime().FrameCount());
}

void Component::StopRoutine(RoutineHandle handle) { GetEngine().Routines().Stop(handle); }

void Component::StopAllRoutines() { GetEngine().Routines().StopAllOf(*this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const { return GetEngine().Routines().IsRunning(handle); }

DelayedCallHandle Component::CallAfter(float seconds, DelayedAction action) {
    Engine& engine = GetEngine();
    return engine.Routines().CallAfter(*this, seconds, false, std::move(action), engine.GetTime().FrameCount());
}

DelayedCallHandle Component::CallAfterRealtime(float seconds, DelayedAction action) {
    Engine& engine = GetEngine();
    return engine.Routines().CallAfter(*this, seconds, true, std::move(action), engine.GetTime().FrameCount());
}

void Component::CancelCall(DelayedCallHandle handle) { GetEngine().Routines().Cancel(handle); }

}  // namespace epoch
