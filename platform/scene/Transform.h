#pragma once

#include <cstdint>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

class SceneObject;

// The placement of one scene object: local position, rotation and scale relative
// to its parent, and the world placement derived from them. World values are
// cached and recomputed only after a change above or at this object (dirty flag),
// so reading a world position is cheap. Setting a local value to the bits it
// already has changes nothing and marks nothing stale (an animator holding a pose
// writes it every frame), and WorldVersion() tells a reader whether the world
// placement was recomputed since it last looked.
//
// A transform may carry a watch key (the physics system's, for an object with
// volumes): each time its world placement goes from current to stale (a change
// here or above, a re-parent), and when its object's layer changes, the world's
// TransformWatcher hears the key. A stale placement is not reported again until
// something has read it, so a watcher that reads what it hears about sees every
// change after its read.
//
// A transform that only moved since its world placement was last computed (its local
// position set, nothing else here or above changed) recomputes only the translation:
// its turn and scale columns and its world rotation are what they were, to the bit.
// The local matrix is kept while the local values stand, so a child whose parent moved
// multiplies it again without rebuilding it; the world rotation is kept while the
// parent's world rotation and the local rotation hold the same bits; and the inverse of
// the world matrix (WorldToLocal, what a world-position write to a child inverts) is
// kept until the world placement is recomputed. Each cache gives the bits a fresh
// computation gives, since the same inputs give the same bits.
class Transform {
public:
    static constexpr std::uint32_t kUnwatched = 0xffffffffu;

    explicit Transform(SceneObject& owningObject) : owner(&owningObject) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Local values.
    const Vec3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vec3& position);
    void SetLocalPositionX(float x) { SetLocalPosition({x, localPosition.y, localPosition.z}); }
    void SetLocalPositionY(float y) { SetLocalPosition({localPosition.x, y, localPosition.z}); }
    void SetLocalPositionZ(float z) { SetLocalPosition({localPosition.x, localPosition.y, z}); }
    const Quat& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quat& rotation);
    // The same for a rotation already normalised by Quat::Normalized() (the bits SetLocalRotation
    // would keep): an animator's sample, normalised once for every bone it poses.
    void SetLocalUnitRotation(const Quat& unit);
    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalScale(const Vec3& scale);
    void SetLocalScale(float uniform) { SetLocalScale({uniform, uniform, uniform}); }
    // Sets local position, rotation and scale at once.
    void SetLocal(const Vec3& position, const Quat& rotation, const Vec3& scale);

    // World values.
    Vec3 Position() const { return LocalToWorld().Translation(); }
    void SetPosition(const Vec3& position);
    void SetPositionX(float x);
    void SetPositionY(float y);
    void SetPositionZ(float z);
    Quat Rotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Quat::Euler(degrees)); }
    // The world scale as far as it can be told from the matrix (exact without shear).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    const Mat4& LocalToWorld() const {
        if (dirty) Recompute();
        return localToWorld;
    }
    // Counts the recomputations of the world placement: while it reads the same,
    // LocalToWorld() and Rotation() hold the same bits (a recomputation may give
    // the same bits again). Stale values are recomputed first, as LocalToWorld() does.
    std::uint32_t WorldVersion() const {
        if (dirty) Recompute();
        return worldVersion;
    }
    // The inverse of LocalToWorld(), computed once per world placement.
    const Mat4& WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const { return LocalToWorld().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(const Vec3& world) const { return WorldToLocal().MultiplyPoint(world); }
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return Rotation().Inverse() * world; }

    SceneObject& Object() const { return *owner; }

    // Marks the cached world values of this object and its descendants stale.
    void MarkDirty();
    // The same without the shortcut, for a subtree that just changed parent.
    void InvalidateSubtree();

    std::uint32_t WatchKey() const { return watchKey; }
    // The key the world's TransformWatcher hears; kUnwatched for none.
    void SetWatchKey(std::uint32_t key) { watchKey = key; }
    // Tells the watcher, if this transform is watched (its object's layer changed).
    void NotifyWatcher() const {
        if (watchKey != kUnwatched) TellWatcher();
    }

private:
    const Transform* ParentTransform() const;
    // The local position changed (and nothing else): marks it stale as only moved, unless stale already.
    void Moved();
    void Recompute() const;
    void TellWatcher() const;

    SceneObject* owner;
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    mutable Mat4 localToWorld;
    mutable Quat worldRotation;
    // Mat4::TRS of the local values while localMatrixStale is false.
    mutable Mat4 localMatrix;
    // The inverse of localToWorld while worldToLocalStale is false.
    mutable Mat4 worldToLocal;
    // The rotations worldRotation was last computed from (the parent's world rotation
    // and the local one; identity for a root).
    mutable Quat rotationFromParent;
    mutable Quat rotationFromLocal;
    mutable std::uint32_t worldVersion = 0;
    std::uint32_t watchKey = kUnwatched;
    mutable bool dirty = true;
    // Stale only by a change of the local position since the last recomputation.
    mutable bool onlyMoved = false;
    mutable bool localMatrixStale = true;
    mutable bool worldToLocalStale = true;
    // worldRotation has never been computed from a parent (rotationFrom* hold nothing yet).
    mutable bool rotationUnset = true;
};

}  // namespace epoch
