#pragma once

#include "platform/scene/ObjectId.h"

namespace epoch {

// Tells the tween manager whether a scene object still exists. The scene implements
// it; the manager asks just before a tween would touch its property, so a tween whose
// target or owner has been destroyed ends silently instead of writing through a stale
// accessor. It is asked from inside the tween step and must not call the manager.
//
// A query that reports every end itself (its owner calls TweenManager::EndAllLinkedTo
// for each object as it goes) says so with ReportsEnds: the manager then asks only
// once, when a tween starts, and running tweens step without a check.
class TweenLiveness {
public:
    virtual ~TweenLiveness() = default;
    virtual bool IsAlive(ObjectId object) const = 0;
    virtual bool ReportsEnds() const { return false; }
};

}  // namespace epoch
