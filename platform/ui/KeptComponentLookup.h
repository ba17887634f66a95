#pragma once

#include <cstdint>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// The answer of SceneObject::GetComponent<T>() on one object, kept while it cannot have
// changed, so that a rectangle's chain of parent rectangles and canvases is walked without a
// component search per level and frame.
//
// The kept answer holds while the same live object is asked about (its handle still reads as
// it), no component joined it since (SceneObject::ComponentAdditions: components only join at
// the end of the list, so a search that found none finds none, and the first one found stays
// the first) and the component found is not being destroyed (the search would skip it). Any
// other case searches again. A copy keeps nothing: a copied rectangle belongs to another
// object.
template <class T>
class KeptComponentLookup {
public:
    KeptComponentLookup() = default;
    KeptComponentLookup(const KeptComponentLookup&) {}
    KeptComponentLookup& operator=(const KeptComponentLookup&) {
        Forget();
        return *this;
    }

    // What object->GetComponent<T>() answers now; nullptr for no object.
    T* On(const SceneObject* object) const {
        if (object == nullptr) return nullptr;
        if (kept && keptAdditions == object->ComponentAdditions() && keptObject.Get() == object) {
            if (!foundAny) return nullptr;
            T* component = found.Get();
            if (component != nullptr && !component->IsDestroyed()) return component;
        }
        T* component = object->GetComponent<T>();
        keptObject = ObjectHandle(const_cast<SceneObject*>(object));
        keptAdditions = object->ComponentAdditions();
        found = ComponentHandle<T>(component);
        foundAny = component != nullptr;
        kept = true;
        return component;
    }

    void Forget() { kept = false; }

private:
    mutable ObjectHandle keptObject;
    mutable ComponentHandle<T> found;
    mutable std::uint32_t keptAdditions = 0;
    mutable bool foundAny = false;
    mutable bool kept = false;
};

}  // namespace epoch
