/*
 * Reaches each side's object through its collider, which the header only forward-declares.
 */
#include "platform/physics/Contact.h"

#include "platform/physics/Collider.h"

namespace epoch {

SceneObject& Contact::OtherObject() const {
    return other->Object();
}

SceneObject& Contact::OwnObject() const {
    return own->Object();
}

}  // namespace epoch
