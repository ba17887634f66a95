#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

namespace epoch {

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
    for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetTransform().MarkDirty();
}

void Transform::InvalidateSubtree() {
    dirty = true;
    for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetTransform().InvalidateSubtree();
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
    dirty = false;
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty) Recompute();
    return localToWorld;
}

Quat Transform::Rotation() const {
    if (dirty) Recompute();
    return worldRotation;
}

void Transform::SetLocalPosition(const Vec3& position) {
    localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& rotation) {
    localRotation = rotation.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& scale) {
    localScale = scale;
    MarkDirty();
}

void Transform::SetLocal(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    localPosition = position;
    localRotation = rotation.Normalized();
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
