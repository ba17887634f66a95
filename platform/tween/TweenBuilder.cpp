/*
 * Applies chained settings to a tween's record in the manager. Each setter asks Editable for the
 * record; when the tween could not be started, has ended or has been stepped, it gets null and
 * changes nothing, but still returns the builder so the chain goes on. Start values, distances and
 * relative ends are not worked out here but in the manager's Begin.
 */
#include "platform/tween/TweenBuilder.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/tween/TweenManager.h"

namespace epoch {

TweenBuilder& TweenBuilder::SetEase(Ease ease) {
    if (auto* record = manager->Editable(handle, "SetEase")) record->ease = ease;
    return *this;
}

// A later call replaces the earlier delay. With 0.5 the record holds -0.5; a negative argument is
// logged and means no delay.
TweenBuilder& TweenBuilder::SetDelay(float seconds) {
    // A delay is kept as negative elapsed time: the tween starts once it reaches 0.
    if (auto* record = manager->Editable(handle, "SetDelay"))
        record->elapsed = -manager->CheckedDuration(seconds, "delay");
    return *this;
}

TweenBuilder& TweenBuilder::SetSpeed(float unitsPerSecond) {
    auto* record = manager->Editable(handle, "SetSpeed");
    if (record == nullptr) return *this;
    if (unitsPerSecond > 0.0f) {
        record->flags |= TweenManager::kSpeedBased;
        // The duration field carries the speed until Begin divides the measured distance by it: 10
        // units at 40 per second last 0.25 s.
        record->duration = unitsPerSecond;
    } else {
        manager->log.Error("Tween: speed " + TweenManager::Number(unitsPerSecond) +
                           " is not positive; using duration 0");
        // An earlier SetSpeed may have set the flag; left on, it would make Begin divide by 0. NaN
        // also takes this branch.
        record->flags &= ~TweenManager::kSpeedBased;
        record->duration = 0.0f;
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetRelative(bool relative) {
    if (auto* record = manager->Editable(handle, "SetRelative")) {
        if (relative) {
            record->flags |= TweenManager::kRelative;
        } else {
            record->flags &= ~TweenManager::kRelative;
        }
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetRealTime(bool realTime) {
    if (auto* record = manager->Editable(handle, "SetRealTime")) {
        if (realTime) {
            record->flags |= TweenManager::kRealTime;
        } else {
            record->flags &= ~TweenManager::kRealTime;
        }
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetTarget(ObjectId target) {
    if (auto* record = manager->Editable(handle, "SetTarget")) {
        record->target = target;
        // Until SetOwner has been called the owner follows the target; the flag makes the two
        // setters work in either order.
        if (!(record->flags & TweenManager::kOwnerSet)) record->owner = target;
        // The stop-by-object calls find tweens through the chains, so these must match the
        // record's new ids.
        manager->Relink(handle.index);
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetOwner(ObjectId owner) {
    if (auto* record = manager->Editable(handle, "SetOwner")) {
        record->owner = owner;
        record->flags |= TweenManager::kOwnerSet;
        manager->Relink(handle.index);
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetPlacement() {
    if (auto* record = manager->Editable(handle, "SetPlacement")) record->flags |= TweenManager::kPlacement;
    return *this;
}

TweenBuilder& TweenBuilder::SetUpdate(TweenUpdateAction action) {
    if (auto* record = manager->Editable(handle, "OnUpdate")) {
        if (action) {
            record->flags |= TweenManager::kHasUpdate;
        } else {
            record->flags &= ~TweenManager::kHasUpdate;
        }
        // An empty action is stored too, which drops one set earlier. Flag and action change
        // together because RunActions decides by the flag alone.
        manager->ActionsOf(handle.index).update = std::move(action);
    }
    return *this;
}

TweenBuilder& TweenBuilder::SetComplete(TweenCompleteAction action) {
    if (auto* record = manager->Editable(handle, "OnComplete")) {
        if (action) {
            record->flags |= TweenManager::kHasComplete;
        } else {
            record->flags &= ~TweenManager::kHasComplete;
        }
        manager->ActionsOf(handle.index).complete = std::move(action);
    }
    return *this;
}

}  // namespace epoch
