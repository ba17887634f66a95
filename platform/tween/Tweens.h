#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenBuilder.h"
#include "platform/tween/TweenManager.h"

namespace epoch {

class Component;
class Engine;
class SceneObject;

// Tweens of scene objects' placements, and of any property of a component. Every
// tween here targets the object it moves (or the object of the component it
// changes), so Kill(object) stops them all, and it ends silently when that object
// (or the owning component) is destroyed. Settings (ease, delay, speed, relative,
// callbacks) go on the returned builder.
class Tweens {
public:
    Tweens() = delete;

    static TweenManager& Of(Engine& engine);
    static TweenManager& Of(SceneObject& object);

    // Stops, without update or completion, every tween whose target is the object or
    // one of its components.
    static void Kill(SceneObject& object);
    // Stops the object's position, rotation and scale tweens only (every tween started
    // here but Property and Value); fills, fades and blend weights keep going.
    static void KillPlacement(SceneObject& object);

    // Positions.
    static TweenBuilder Move(SceneObject& object, const Vec3& worldEnd, float duration);
    static TweenBuilder MoveX(SceneObject& object, float worldX, float duration);
    static TweenBuilder MoveY(SceneObject& object, float worldY, float duration);
    static TweenBuilder MoveZ(SceneObject& object, float worldZ, float duration);
    static TweenBuilder LocalMove(SceneObject& object, const Vec3& localEnd, float duration);
    static TweenBuilder LocalMoveX(SceneObject& object, float localX, float duration);
    static TweenBuilder LocalMoveY(SceneObject& object, float localY, float duration);
    static TweenBuilder LocalMoveZ(SceneObject& object, float localZ, float duration);
    static TweenBuilder Jump(SceneObject& object, const Vec3& worldEnd, float height, int jumps,
                             float duration);
    static TweenBuilder LocalJump(SceneObject& object, const Vec3& localEnd, float height, int jumps,
                                  float duration);

    // Scale (local).
    static TweenBuilder Scale(SceneObject& object, float uniformEnd, float duration);
    static TweenBuilder Scale(SceneObject& object, const Vec3& end, float duration);
    static TweenBuilder ScaleY(SceneObject& object, float yEnd, float duration);

    // Rotation to Euler angles in degrees, the shortest way.
    static TweenBuilder Rotate(SceneObject& object, const Vec3& worldEulerEnd, float duration);
    static TweenBuilder LocalRotate(SceneObject& object, const Vec3& localEulerEnd, float duration);

    // A float property of a component (fill amount, colour channel, blend weight...).
    // The tween targets the component's object and ends with the component.
    static TweenBuilder Property(Component& component, FloatAccessor property, float end, float duration);
    // A number only the update action sees, owned by a component.
    static TweenBuilder Value(Component& owner, float from, float to, float duration);
};

}  // namespace epoch
