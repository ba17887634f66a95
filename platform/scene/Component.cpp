/*
 * Links a component to its surroundings: object, world and engine are reached through ownerObject,
 * which SceneObject::Attach sets. Routines and delayed calls go to the engine's scheduler with
 * this component as owner. Those methods and the reference getters dereference ownerObject
 * unchecked, so they need an attached component, which a constructor does not have yet.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

Transform& Component::GetTransform() const {
    return ownerObject->GetTransform();
}

Engine& Component::GetEngine() const {
    return ownerObject->GetEngine();
}

World& Component::GetWorld() const {
    return ownerObject->GetWorld();
}

// Null before attachment. A ComponentHandle made then stores the null space and still reads as
// absent after the component is attached.
HandleSpace* Component::GetHandleSpace() const {
    return ownerObject ? &ownerObject->GetWorld().Handles() : nullptr;
}

void Component::SetEnabled(bool value) {
    if (enabledFlag == value) return;
    // Stored before the world is told, so its handler can read the new value from the component.
    enabledFlag = value;
    if (ownerObject) ownerObject->GetWorld().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enableRunFlag;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine& engine = GetEngine();
    return engine.Routines().Start(*this, std::move(routine), engine.GetTime().FrameCount());
}

void Component::StopRoutine(RoutineHandle handle) {
    GetEngine().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetEngine().Routines().StopAllOf(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return GetEngine().Routines().IsRunning(handle);
}

DelayedCallHandle Component::CallAfter(float seconds, DelayedAction action) {
    Engine& engine = GetEngine();
    return engine.Routines().CallAfter(*this, seconds, false, std::move(action),
                                       engine.GetTime().FrameCount());
}

DelayedCallHandle Component::CallAfterRealtime(float seconds, DelayedAction action) {
    Engine& engine = GetEngine();
    return engine.Routines().CallAfter(*this, seconds, true, std::move(action),
                                       engine.GetTime().FrameCount());
}

void Component::CancelCall(DelayedCallHandle handle) {
    GetEngine().Routines().Cancel(handle);
}

}  // namespace epoch
