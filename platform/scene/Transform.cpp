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
    NotifyWatcher();
    for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetTransform().InvalidateSubtree();
}

void Transform::TellWatcher() const {
    if (TransformWatcher* watcher = owner->GetWorld().Watcher()) watcher->TransformChanged(watchKey);
}

void Transform::Recompute() const {
    Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    if (const Transform* parent = ParentTransform()) {
        localToWorld = parent->LocalToWorld() * local;
        worldRotation = (parent->Rotation() * localRotation).Normalized();
    } else {
        localToWorld = local;
        worldRotation = localRotation;
    }
    ++worldVersion;
    dirty = false;
}

Quat Transform::Rotation() const {
    if (dirty) Recompute();
    return worldRotation;
}

void Transform::SetLocalPosition(const Vec3& position) {
    if (SameBits(position, localPosition)) return;
    localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& rotation) {
    SetLocalUnitRotation(rotation.Normalized());
}

void Transform::SetLocalUnitRotation(const Quat& unit) {
    if (SameBits(unit, localRotation)) return;
    localRotation = unit;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& scale) {
    if (SameBits(scale, localScale)) return;
    localScale = scale;
    MarkDirty();
}

void Transform::SetLocal(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    const Quat unit = rotation.Normalized();
    if (SameBits(position, localPosition) && SameBits(unit, localRotation) && SameBits(scale, localScale))
        return;
    localPosition = position;
    localRotation = unit;
    localScale = scale;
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
