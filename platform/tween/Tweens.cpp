/*
 * Starts and stops tweens on a scene object's transform, or on a component's values, through the
 * tween manager of the engine that object belongs to. Each transform tween pairs an accessor,
 * which reads and writes one property through a raw Transform pointer, with the object's id as
 * target, so the manager can end the tween when the object goes. Nothing is read or written during
 * these calls: the manager takes the start value at the Step in which the tween starts. The
 * returned builder lets the caller adjust the tween before then.
 */
#include "platform/tween/Tweens.h"

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleLiveness.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {

// The cast checks nothing, so every accessor below must store a plain Transform pointer as its
// context.
Transform& T(void* context) {
    return *static_cast<Transform*>(context);
}

Vec3Accessor WorldPosition(Transform& t) {
    return {[](void* c) { return T(c).Position(); }, [](void* c, Vec3 v) { T(c).SetPosition(v); }, &t};
}
Vec3Accessor LocalPosition(Transform& t) {
    return {[](void* c) { return T(c).LocalPosition(); }, [](void* c, Vec3 v) { T(c).SetLocalPosition(v); },
            &t};
}
// The manager keeps bare function pointers, which a lambda converts to only if it captures
// nothing. The axis therefore can't be captured, and each one needs its own getter and setter
// pair. Any axis other than 0 or 1 means z.
FloatAccessor WorldAxis(Transform& t, int axis) {
    switch (axis) {
        case 0:
            return {[](void* c) { return T(c).Position().x; }, [](void* c, float v) { T(c).SetPositionX(v); },
                    &t};
        case 1:
            return {[](void* c) { return T(c).Position().y; }, [](void* c, float v) { T(c).SetPositionY(v); },
                    &t};
        default:
            return {[](void* c) { return T(c).Position().z; }, [](void* c, float v) { T(c).SetPositionZ(v); },
                    &t};
    }
}
FloatAccessor LocalAxis(Transform& t, int axis) {
    switch (axis) {
        case 0:
            return {[](void* c) { return T(c).LocalPosition().x; },
                    [](void* c, float v) { T(c).SetLocalPositionX(v); }, &t};
        case 1:
            return {[](void* c) { return T(c).LocalPosition().y; },
                    [](void* c, float v) { T(c).SetLocalPositionY(v); }, &t};
        default:
            return {[](void* c) { return T(c).LocalPosition().z; },
                    [](void* c, float v) { T(c).SetLocalPositionZ(v); }, &t};
    }
}
Vec3Accessor LocalScale(Transform& t) {
    return {[](void* c) { return T(c).LocalScale(); }, [](void* c, Vec3 v) { T(c).SetLocalScale(v); }, &t};
}
FloatAccessor LocalScaleY(Transform& t) {
    return {[](void* c) { return T(c).LocalScale().y; },
            [](void* c, float v) {
                // Reading the scale afresh at each write keeps x and z as other code left them. If
                // a full scale tween started earlier writes {2, 2, 2} in a Step and this one then
                // writes 0.5, the result is {2, 0.5, 2}.
                Vec3 s = T(c).LocalScale();
                T(c).SetLocalScale({s.x, v, s.z});
            },
            &t};
}
QuatAccessor WorldRotation(Transform& t) {
    return {[](void* c) { return T(c).Rotation(); }, [](void* c, Quat q) { T(c).SetRotation(q); }, &t};
}
QuatAccessor LocalRotation(Transform& t) {
    return {[](void* c) { return T(c).LocalRotation(); }, [](void* c, Quat q) { T(c).SetLocalRotation(q); },
            &t};
}

}  // namespace

TweenManager& Tweens::Of(Engine& engine) {
    return engine.Tweens();
}

TweenManager& Tweens::Of(SceneObject& object) {
    return object.GetEngine().Tweens();
}

// Matches by target only, so tweens from Property end too, while those from Value, which get just
// an owner here, keep running. Completion actions do not run.
void Tweens::Kill(SceneObject& object) {
    Of(object).StopAllOf(object.Id());
}

// Spares Property tweens on the same object, since they are never marked with SetPlacement.
void Tweens::KillPlacement(SceneObject& object) {
    Of(object).StopPlacementOf(object.Id());
}

TweenBuilder Tweens::Move(SceneObject& o, const Vec3& end, float d) {
    return Of(o).To(WorldPosition(o.GetTransform()), end, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::MoveX(SceneObject& o, float v, float d) {
    return Of(o).To(WorldAxis(o.GetTransform(), 0), v, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::MoveY(SceneObject& o, float v, float d) {
    return Of(o).To(WorldAxis(o.GetTransform(), 1), v, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::MoveZ(SceneObject& o, float v, float d) {
    return Of(o).To(WorldAxis(o.GetTransform(), 2), v, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::LocalMove(SceneObject& o, const Vec3& end, float d) {
    return Of(o).To(LocalPosition(o.GetTransform()), end, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::LocalMoveX(SceneObject& o, float v, float d) {
    return Of(o).To(LocalAxis(o.GetTransform(), 0), v, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::LocalMoveY(SceneObject& o, float v, float d) {
    return Of(o).To(LocalAxis(o.GetTransform(), 1), v, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::LocalMoveZ(SceneObject& o, float v, float d) {
    return Of(o).To(LocalAxis(o.GetTransform(), 2), v, d).SetTarget(o.Id()).SetPlacement();
}
// With height 3 and 2 jumps, the arc adds 3 at eased fractions 0.25 and 0.75 and touches the
// straight path at 0.5 and 1.
TweenBuilder Tweens::Jump(SceneObject& o, const Vec3& end, float height, int jumps, float d) {
    return Of(o)
        .Jump(WorldPosition(o.GetTransform()), end, height, jumps, d)
        .SetTarget(o.Id())
        .SetPlacement();
}
TweenBuilder Tweens::LocalJump(SceneObject& o, const Vec3& end, float height, int jumps, float d) {
    return Of(o)
        .Jump(LocalPosition(o.GetTransform()), end, height, jumps, d)
        .SetTarget(o.Id())
        .SetPlacement();
}
TweenBuilder Tweens::Scale(SceneObject& o, float uniform, float d) {
    return Scale(o, Vec3{uniform, uniform, uniform}, d);
}
TweenBuilder Tweens::Scale(SceneObject& o, const Vec3& end, float d) {
    return Of(o).To(LocalScale(o.GetTransform()), end, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::ScaleY(SceneObject& o, float v, float d) {
    return Of(o).To(LocalScaleY(o.GetTransform()), v, d).SetTarget(o.Id()).SetPlacement();
}
// Angles are in degrees and the turn takes the shortest arc: from no rotation, a y of 270 turns 90
// degrees the other way, and 360 doesn't turn at all.
TweenBuilder Tweens::Rotate(SceneObject& o, const Vec3& euler, float d) {
    return Of(o).ToEuler(WorldRotation(o.GetTransform()), euler, d).SetTarget(o.Id()).SetPlacement();
}
TweenBuilder Tweens::LocalRotate(SceneObject& o, const Vec3& euler, float d) {
    return Of(o).ToEuler(LocalRotation(o.GetTransform()), euler, d).SetTarget(o.Id()).SetPlacement();
}

// The target is the object, so Kill reaches this tween; the owner is the component, so the tween
// also ends when the component goes and the object stays.
TweenBuilder Tweens::Property(Component& component, FloatAccessor property, float end, float d) {
    return Of(component.Object())
        .To(property, end, d)
        .SetTarget(component.Object().Id())
        .SetOwner(HandleLiveness::ComponentOwnerId(component.ComponentId()));
}

TweenBuilder Tweens::Value(Component& owner, float from, float to, float d) {
    return Of(owner.Object())
        .Value(from, to, d)
        .SetOwner(HandleLiveness::ComponentOwnerId(owner.ComponentId()));
}

}  // namespace epoch
