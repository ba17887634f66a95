#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"

namespace epoch {

// Base of the components that exist once per engine: the game controller, the
// panel manager and the audio manager. The single instance is held per engine by
// weak handle, so a destroyed instance reads as absent and the next scene's
// component registers.
template <class T>
class Singleton : public Component {
public:
    // The registered instance, or nullptr.
    static T* Instance(Engine& engine) { return Slot(engine).instance.Get(); }

    // True when this component is the registered instance.
    bool IsInstance() const { return Slot(GetEngine()).instance.Get() == static_cast<const T*>(this); }

protected:
    // The single-instance step: a newcomer that finds a live instance destroys
    // itself (deferred to the end of the frame) and does not register. Derived
    // classes call this first; their own creation step still runs to its end.
    void OnCreate() override {
        InstanceSlot& slot = Slot(GetEngine());
        if (slot.instance && slot.instance.Get() != static_cast<T*>(this)) {
            GetWorld().Destroy(this);
            return;
        }
        slot.instance = ComponentHandle<T>(static_cast<T*>(this));
    }

private:
    struct InstanceSlot {
        ComponentHandle<T> instance;
    };
    static InstanceSlot& Slot(Engine& engine) {
        InstanceSlot* slot = engine.Services().Get<InstanceSlot>();
        return slot ? *slot : engine.Services().Add(std::make_unique<InstanceSlot>());
    }
};

}  // namespace epoch
