#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// How a tween reads and writes one property: two plain functions and the context they
// work on (a transform, an image, a material...). Plain function pointers keep a tween
// free of allocation and let the scene build accessors for any property it likes,
// such as the world Y alone or the Y of the scale alone.
//
// The functions are called from the tween step; they must not call the tween manager
// (starting or stopping tweens is what the update and completion actions are for).
template <class T>
struct TweenAccessor {
    T (*get)(void* context) = nullptr;
    void (*set)(void* context, T value) = nullptr;
    void* context = nullptr;

    constexpr bool IsValid() const { return get != nullptr && set != nullptr; }

    // An accessor for a plain variable, which must outlive the tween.
    static TweenAccessor Field(T& field) {
        return {[](void* c) { return *static_cast<T*>(c); },
                [](void* c, T value) { *static_cast<T*>(c) = value; }, &field};
    }
};

using FloatAccessor = TweenAccessor<float>;
using Vec3Accessor = TweenAccessor<Vec3>;
using QuatAccessor = TweenAccessor<Quat>;

}  // namespace epoch
