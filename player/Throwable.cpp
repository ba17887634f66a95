#include "player/Throwable.h"

#include "feedback/Velto.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/ThrowablePoolManager.h"

namespace epoch {

void Throwable::OnCreate() {
    BulletHolder::OnCreate();
    trails.clear();
    for (const ObjectHandle& entry : bulletMeshes)
        if (SceneObject* model = entry.Get())
            if (Trail* trail = model->GetComponentInChildren<Trail>(true)) trails.emplace_back(trail);
}

void Throwable::SetPool(ThrowablePoolManager* pool) {
    throwablePool = ComponentHandle<ThrowablePoolManager>(pool);
    DisableAllBulletMesh();
    InPool = true;
}

void Throwable::OpenMesh(std::int32_t currentAge) {
    ageLevel = currentAge;
    for (const ComponentHandle<Trail>& handle : trails)
        if (Trail* trail = handle.Get()) trail->Clear();
    DisableAllBulletMesh();
    // The look follows the weapon level, not the age.
    OpenCurrentBulletMesh(WeaponLevel());
}

void Throwable::MoveTowards(const Vec3& startPos, const Vec3& endPos, float speed, float newDamage,
                            Ease easeType, bool shouldKillTweens) {
    SceneObject& object = Object();
    if (shouldKillTweens) Tweens::Kill(object);
    damage = newDamage;
    object.GetTransform().SetPosition(startPos);
    Tweens::Move(object, endPos, 0).SetSpeed(speed).SetEase(easeType).OnComplete([this] {
        RaiseMovementCompleted();
    });
}

void Throwable::DestroyThrowable() {
    if (InPool) return;
    SceneObject& object = Object();
    Tweens::Kill(object);
    Velto::VibrateMedium(GetEngine());
    RaiseMovementCompleted();
    object.SetActive(false);
}

void Throwable::RaiseMovementCompleted() {
    auto& channel = Events(GetEngine()).OnMovementCompleted;
    if (!channel.IsEmpty()) channel.Raise(this, throwablePool.Get());
}

void Throwable::OnContactBegin(const Contact&) {}

}  // namespace epoch
