#pragma once

#include <type_traits>
#include <utility>

#include "platform/base/InlineFunction.h"
#include "platform/scene/ObjectId.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenHandle.h"

namespace epoch {

class TweenManager;

// Called after every write of a tween. The argument is the value just written for
// float and value tweens, and the eased fraction (0 to 1, more for overshooting
// curves) for vector, rotation and jump tweens.
using TweenUpdateAction = InlineFunction<void(float)>;
// Called once when a tween reaches its end normally, after the exact end value has
// been written. Stopped tweens and tweens of destroyed objects never call it.
using TweenCompleteAction = InlineFunction<void()>;

// Sets up a tween that a TweenManager has just started:
//
//   tweens.To(alpha, 0.9f, 1.0f).SetEase(Ease::Linear).OnComplete([this] { Hide(); });
//   TweenHandle flight = tweens.To(position, end, 0).SetSpeed(40).SetTarget(id);
//
// A tween first moves at the next Step, so everything set in the same statement (or
// anywhere before that Step) applies from its first frame. Settings given after the
// tween has been stepped are logged and ignored. A builder of a tween that could not
// be started (a misconfigured call, already logged) ignores every setting.
class TweenBuilder {
public:
    // The curve; tweens that name none follow Easing::Default.
    TweenBuilder& SetEase(Ease ease);
    // Waits this long before the tween starts. The start value is read when the wait
    // is over, not at the call.
    TweenBuilder& SetDelay(float seconds);
    // Makes the tween speed-based: it lasts distance / speed seconds, the distance
    // being measured when it starts (absolute difference for floats, distance for
    // vectors, angle in degrees for rotations). Replaces the duration given at the call.
    TweenBuilder& SetSpeed(float unitsPerSecond);
    // The end given at the call becomes an offset from the start value: start + end
    // for numbers and vectors, start * end for rotations (turned in the rotation's own
    // frame), worked out when the tween starts.
    TweenBuilder& SetRelative(bool relative = true);
    // Counts real time instead of game time, so the tween keeps going while the game
    // is paused by a zero time scale.
    TweenBuilder& SetRealTime(bool realTime = true);
    // The object whose property the tween changes: StopAllOf(target) stops it, and it
    // ends silently once the object is gone. Also the owner unless SetOwner names one.
    TweenBuilder& SetTarget(ObjectId target);
    // The object whose destruction ends the tween silently, when that is not the target.
    TweenBuilder& SetOwner(ObjectId owner);
    // Marks a tween of the target's position, rotation or scale, which
    // TweenManager::StopPlacementOf stops.
    TweenBuilder& SetPlacement();

    // Takes a callable of void(float) or void().
    template <class F>
    TweenBuilder& OnUpdate(F&& action) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&, float>) {
            return SetUpdate(TweenUpdateAction(std::forward<F>(action)));
        } else {
            static_assert(std::is_invocable_v<Fn&>, "an update action takes the value (float) or nothing");
            return SetUpdate(
                TweenUpdateAction([inner = Fn(std::forward<F>(action))](float) mutable { inner(); }));
        }
    }

    template <class F>
    TweenBuilder& OnComplete(F&& action) {
        return SetComplete(TweenCompleteAction(std::forward<F>(action)));
    }

    TweenHandle Handle() const { return handle; }
    operator TweenHandle() const { return handle; }

private:
    friend class TweenManager;
    TweenBuilder(TweenManager& tweenManager, TweenHandle tweenHandle)
        : manager(&tweenManager), handle(tweenHandle) {}

    TweenBuilder& SetUpdate(TweenUpdateAction action);
    TweenBuilder& SetComplete(TweenCompleteAction action);

    TweenManager* manager;
    TweenHandle handle;
};

}  // namespace epoch
