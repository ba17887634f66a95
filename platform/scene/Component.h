#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

class Contact;
class Engine;
class SceneObject;
class Transform;
class World;

// Base of every piece of game logic attached to a scene object.
//
// The lifecycle contract (the engine calls these steps; each at most as stated):
//
//   OnCreate()    once, when the component first exists on an effectively active
//                 object: inside the call that instantiates, adds or first activates
//                 it (also when that call is made from another component's step), in
//                 ExecutionOrder() order within one batch. Components of objects that
//                 are inactive at that time are created at their object's first
//                 activation. Components of templates are never created.
//   OnEnable()    right after OnCreate when the component is enabled and its object
//                 effectively active; later, inside every call that activates its
//                 object (or an ancestor) or sets Enabled back to true.
//   OnDisable()   inside every call that deactivates the object (or an ancestor) or
//                 disables the component, and before OnDestroy when it was enabled.
//   OnStart()     once, before the component's first OnUpdate, in the frame's
//                 before-first-frame phase, so fields set right after instantiation
//                 are visible. A component that is not enabled and active by then
//                 gets it in the first such phase after it is.
//   OnUpdate()    every frame while enabled and effectively active (after OnStart),
//                 unless the component parked it (World::ParkFrameStep).
//   OnContactBegin(contact)
//                 in the physics phase, when one of the object's volumes starts to
//                 touch another and at least one of the two is a trigger.
//   OnDestroy()   once, at the end of the frame in which the component or its object
//                 was destroyed (after OnDisable); only if OnCreate ran.
//   OnAppPause(paused)
//                 when the application goes to the background (true) or comes back
//                 (false), for enabled components of active objects.
//
// Other code may call any method of a disabled component. Destruction is deferred
// to the end of the frame: the component keeps working until then. A component
// may destroy itself inside its own OnCreate; the rest of OnCreate still runs.
// An exception escaping any step is logged with the component's type and object
// name, and the frame goes on.
//
// Components are copied with their copy constructor when a subtree is copied
// (EPOCH_COMPONENT provides the clone); references to other objects and
// components are ObjectHandle / ComponentHandle fields, which the copy
// redirects into the copied subtree automatically.
class Component {
public:
    Component() = default;
    // Copies the enabled flag only; the copy has its own life.
    Component(const Component& other) : enabledFlag(other.enabledFlag) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual std::string_view TypeName() const = 0;
    // Lower runs earlier: creation within a batch, before-first-frame and per-frame steps.
    virtual int ExecutionOrder() const { return 0; }
    // Whether the class has a per-frame step of its own. Only those components enter
    // the frame's list, so idle components cost nothing per frame. EPOCH_COMPONENT
    // answers it from the class; a class without the macro counts as having one.
    virtual bool HasFrameStep() const { return true; }

    SceneObject& Object() const { return *ownerObject; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    World& GetWorld() const;

    bool Enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool IsCreated() const { return createdFlag; }
    bool IsDestroyed() const { return destroyPendingFlag; }

    // Timed routines owned by this component; they die with it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;
    // Calls the action once after a delay in game time (unaffected by the
    // component being disabled; dropped when the component is destroyed).
    DelayedCallHandle CallAfter(float seconds, DelayedAction action);
    // The same in real time, unaffected by the time scale.
    DelayedCallHandle CallAfterRealtime(float seconds, DelayedAction action);
    void CancelCall(DelayedCallHandle handle);

    HandleSpace* GetHandleSpace() const;
    ObjectId ComponentId() const { return componentId; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool) {}

private:
    friend class World;
    friend class SceneObject;
    friend class PhysicsSystem;
    friend struct FrameStepProbe;

    SceneObject* ownerObject = nullptr;
    ObjectId componentId;
    std::uint64_t creationSerial = 0;  // creation order, for stable sorting
    bool enabledFlag = true;
    bool createdFlag = false;
    bool enableRunFlag = false;  // OnEnable ran and OnDisable has not matched it yet
    bool startedFlag = false;
    bool startQueuedFlag = false;
    bool destroyPendingFlag = false;
    bool destroyStepRunFlag = false;
    bool inFrameListFlag = false;
    bool frameStepParkedFlag = false;  // passed over by the update phase's walk (World::ParkFrameStep)
};

// Tells at compile time whether a component class overrides OnUpdate. As a friend
// of Component it may name Component's own (protected) OnUpdate through the class; an
// override of the class or of a base between them is not accessible here, and the
// answer is then "overrides", which is also the safe one.
struct FrameStepProbe {
    template <class T>
    static constexpr bool Overrides() {
        if constexpr (requires { &T::OnUpdate; })
            return !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
        else
            return true;
    }
};

}  // namespace epoch

// Declares the clone and the type name of a component class. Put it first in the
// public part of every concrete component.
#define EPOCH_COMPONENT(Type)                                             \
    std::unique_ptr<::epoch::Component> CloneComponent() const override { \
        return std::make_unique<Type>(*this);                             \
    }                                                                     \
    std::string_view TypeName() const override {                          \
        return #Type;                                                     \
    }                                                                     \
    bool HasFrameStep() const override {                                  \
        return ::epoch::FrameStepProbe::Overrides<Type>();                \
    }
