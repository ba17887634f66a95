#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TransformWatcher.h"
#include "platform/scene/World.h"

#include <cstring>

namespace epoch {

namespace {

// Bit for bit: -0 and +0 differ, and a NaN equals the same NaN, so a value that
// compares equal here gives the same world placement to the bit.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

const Transform* Transform::ParentTransform() const {
    SceneObject* parent = owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::MarkDirty() {
    // Whatever made it stale before, the parent's placement or more than the position may
    // differ now.
    onlyMoved = false;
    if (dirty) {
        // Descendants of a dirty transform are dirty already, except right after a
        // re-parent, which marks them explicitly.
        return;
    }
    dirty = true;
    NotifyWatcher();
    for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetTransform().MarkDirty();
}

void Transform::InvalidateSubtree() {
    dirty = true;
    onlyMoved = false;
    NotifyWatcher();
    for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetTransform().InvalidateSubtree();
}

void Transform::TellWatcher() const {
    if (TransformWatcher* watcher = owner->GetWorld().Watcher()) watcher->TransformChanged(watchKey);
}

void Transform::Recompute() const {
    if (onlyMoved) {
        // The turn and scale columns and the world rotation stand; the translation column is
        // computed as the full product computes it (TRS puts the position there as it is).
        onlyMoved = false;
        if (const Transform* parent = ParentTransform()) {
            const Mat4& p = parent->LocalToWorld();
            const float column[4] = {localPosition.x, localPosition.y, localPosition.z, 1.0f};
            for (int r = 0; r < 4; ++r) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += p.m[k][r] * column[k];
                localToWorld.m[3][r] = sum;
            }
        } else {
            localToWorld.m[3][0] = localPosition.x;
            localToWorld.m[3][1] = localPosition.y;
            localToWorld.m[3][2] = localPosition.z;
        }
        ++worldVersion;
        worldToLocalStale = true;
        dirty = false;
        return;
    }
    if (localMatrixStale) {
        localMatrix = Mat4::TRS(localPosition, localRotation, localScale);
        localMatrixStale = false;
    }
    if (const Transform* parent = ParentTransform()) {
        localToWorld = parent->LocalToWorld() * localMatrix;
        const Quat& above = parent->Rotation();
        // The same rotations give the same product to the bit: a parent that only moved
        // leaves the world rotation as it was.
        if (rotationUnset || !SameBits(above, rotationFromParent) ||
            !SameBits(localRotation, rotationFromLocal)) {
            worldRotation = (above * localRotation).Normalized();
            rotationFromParent = above;
            rotationFromLocal = localRotation;
            rotationUnset = false;
        }
    } else {
        localToWorld = localMatrix;
        worldRotation = localRotation;
        rotationUnset = true;
    }
    ++worldVersion;
    worldToLocalStale = true;
    dirty = false;
}

const Mat4& Transform::WorldToLocal() const {
    const Mat4& world = LocalToWorld();
    if (worldToLocalStale) {
        worldToLocal = world.InverseAffine();
        worldToLocalStale = false;
    }
    return worldToLocal;
}

Quat Transform::Rotation() const {
    if (dirty) Recompute();
    return worldRotation;
}

void Transform::SetLocalPosition(const Vec3& position) {
    if (SameBits(position, localPosition)) return;
    localPosition = position;
    // TRS puts the position in the translation column as it is.
    localMatrix.m[3][0] = position.x;
    localMatrix.m[3][1] = position.y;
    localMatrix.m[3][2] = position.z;
    Moved();
}

void Transform::Moved() {
    // Stale already: what made it so holds (a move too, or more).
    if (dirty) return;
    MarkDirty();
    onlyMoved = true;
}

void Transform::SetLocalRotation(const Quat& rotation) {
    SetLocalUnitRotation(rotation.Normalized());
}

void Transform::SetLocalUnitRotation(const Quat& unit) {
    if (SameBits(unit, localRotation)) return;
    localRotation = unit;
    localMatrixStale = true;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& scale) {
    if (SameBits(scale, localScale)) return;
    localScale = scale;
    localMatrixStale = true;
    MarkDirty();
}

void Transform::SetLocal(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    const Quat unit = rotation.Normalized();
    if (SameBits(unit, localRotation) && SameBits(scale, localScale)) {
        // A pose that only moves (a path, a bob) is a move.
        SetLocalPosition(position);
        return;
    }
    localPosition = position;
    localRotation = unit;
    localScale = scale;
    localMatrixStale = true;
    MarkDirty();
}

void Transform::SetPosition(const Vec3& position) {
    if (const Transform* parent = ParentTransform())
        SetLocalPosition(parent->WorldToLocal().MultiplyPoint(position));
    else
        SetLocalPosition(position);
}

void Transform::SetPositionX(float x) {
    Vec3 p = Position();
    SetPosition({x, p.y, p.z});
}

void Transform::SetPositionY(float y) {
    Vec3 p = Position();
    SetPosition({p.x, y, p.z});
}

void Transform::SetPositionZ(float z) {
    Vec3 p = Position();
    SetPosition({p.x, p.y, z});
}

void Transform::SetRotation(const Quat& rotation) {
    if (const Transform* parent = ParentTransform())
        SetLocalRotation(parent->Rotation().Inverse() * rotation);
    else
        SetLocalRotation(rotation);
}

Vec3 Transform::LossyScale() const {
    const Mat4& m = LocalToWorld();
    Quat inverse = Rotation().Inverse();
    // Undo the rotation of each axis column and read its own component.
    Vec3 x = inverse * m.Column(0);
    Vec3 y = inverse * m.Column(1);
    Vec3 z = inverse * m.Column(2);
    return {x.x, y.y, z.z};
}

}  // namespace epoch
