#pragma once

#include <string>

#include "platform/scene/SceneObject.h"

namespace epoch {

class Collider;

// What a contact handler (Component::OnContactBegin) hears about a contact that
// began: the other volume and its object, seen from one side. Both volumes are
// enabled and both objects active when the handler is called. A Contact is only
// valid during that call; keep a handle to the other object or component
// instead of the Contact itself.
class Contact {
public:
    Contact(Collider& ownVolume, Collider& otherVolume) : own(&ownVolume), other(&otherVolume) {}

    // The other side's volume and the object that carries it.
    Collider& Other() const { return *other; }
    SceneObject& OtherObject() const;
    const std::string& OtherTag() const { return OtherObject().Tag(); }
    const std::string& OtherName() const { return OtherObject().Name(); }
    // The first component of type T on the other volume's object (not on its parent).
    template <class T>
    T* OtherComponent() const {
        return OtherObject().GetComponent<T>();
    }

    // This side's own volume, which may be one of several on the handler's object.
    Collider& Own() const { return *own; }
    SceneObject& OwnObject() const;

private:
    Collider* own;
    Collider* other;
};

}  // namespace epoch
