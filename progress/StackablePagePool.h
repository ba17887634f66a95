#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// The stackable pages of a level, shared by its calendars (on the "LeftHand", beside
// the page stack). A torn page takes a page from here instead of copying the
// template in play: the calendars fill the pool at the level's load to the pages
// one of them holds as authored, and it grows by a copy when a run holds more at
// once. A page is free again once it is inactive, which is how a page leaves the
// stack (thrown into a portal gate); the pool and its pages go with the level.
//
// Each pooled page is made once with what play later adds to it: the animator's
// core is built and the stack's follower is added (disabled). Take hands the
// earliest made free page back exactly as a new copy of the template stands:
// at the root, placed at the given point with no rotation, the template's
// placement on it and its children, inactive, tweens stopped, the animator
// rebound to its default state and the follower disabled and let go.
class StackablePagePool : public Component {
public:
    EPOCH_COMPONENT(StackablePagePool)

    // The page template; the library's "StackablePage" when unset.
    ObjectHandle stackablePagePrefab;

    // Makes pages until the pool holds at least `count`.
    void Fill(std::int32_t count);
    // A page as a new copy at `position` (inactive; the caller activates it), or
    // nullptr without a template.
    SceneObject* Take(const Vec3& position);

    std::int32_t Size() const { return static_cast<std::int32_t>(made.size()); }
    std::int32_t FreeCount() const;

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnCreate() override;

private:
    const SceneObject* Prefab();
    SceneObject* Make();
    void Reset(SceneObject& page, const SceneObject& prefab, const Vec3& position);

    // In the order they were made, so pages taken together keep the order copies
    // would have had in the frame's lists.
    std::vector<ObjectHandle> made;
};

}  // namespace epoch
