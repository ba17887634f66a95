#include "player/Throwable.h"

#include <cmath>

#include "feedback/AudioManager.h"
#include "feedback/HitFeedback.h"
#include "feedback/Velto.h"
#include "platform/physics/Contact.h"
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/CollectableBullet.h"
#include "player/ContactTrace.h"
#include "player/ThrowablePoolManager.h"
#include "progress/CalendarManager.h"
#include "track/GateController.h"
#include "track/LayerGateController.h"
#include "track/ObstacleController.h"
#include "track/StackableController.h"
#include "track/StickmanController.h"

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
    // The flight moves from the next frame on: the projectile stands at the muzzle
    // for the physics step after the shot, which meets what is there, and each step
    // of the flight after it is swept from where the one before left it. Moved in
    // the shot's own frame, it would be a step out of the muzzle before the physics
    // first saw it (a placement, not a sweep) and fly through what lay in that step.
    Tweens::Move(object, endPos, 0)
        .SetSpeed(speed)
        .SetEase(easeType)
        .SetDelay(GetEngine().GetTime().DeltaTime())
        .OnComplete([this] { RaiseMovementCompleted(); });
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

namespace {
void PlaySound(Engine& engine, std::string_view id) {
    if (AudioManager* audio = AudioManager::Instance(engine)) audio->Play(id);
}
}  // namespace

void Throwable::OnContactBegin(const Contact& contact) {
    // A projectile back in its pool hears nothing more (a second volume of one target).
    if (InPool) return;
    Engine& engine = GetEngine();
    SceneObject& other = contact.OtherObject();
    const float d = damage;
    Velto::VibrateHard(engine);

    if (other.Tag() == "Gate") {
        PlaySound(engine, "HİT");
        GateController* gate = other.GetComponent<GateController>();
        if (gate && gate->isLayerGate) {
            ContactTrace::Projectile(engine, Object(), other, "layer gate");
            // While layers stand, a shot breaks into them (damage, in the layer's colour);
            // once they are gone it raises the gate's value like any gate's.
            const auto* layered = other.GetComponent<LayerGateController>();
            const bool intoLayers = layered && layered->currentStepCount > 0;
            // The number first: a layer the shot breaks bursts over it.
            if (intoLayers) {
                if (layered->layerMaterial)
                    HitFeedback::Show(engine, other, d, layered->layerMaterial->color);
                else
                    HitFeedback::Show(engine, other, d);
            }
            gate->TakeDamage(d, &Object());
            if (!intoLayers) HitFeedback::Show(engine, other, -d, gate->SignColor());
            return;
        }
        ContactTrace::Projectile(engine, Object(), other, "gate");
        if (gate) {
            gate->TakeDamage(d, nullptr);
            // A shot raises the gate's value: the number reads as a gain, in the sign's colour.
            HitFeedback::Show(engine, other, -d, gate->SignColor());
        }
    } else if (other.Tag() == "Stackable") {
        ContactTrace::Projectile(engine, Object(), other, "stackable");
        if (auto* stackable = other.GetComponent<StackableController>(); stackable && !stackable->IsFull()) {
            stackable->Stack(1);
            HitFeedback::Show(engine, other, -1);
        }
    } else if (auto* obstacle = other.GetComponent<ObstacleController>()) {
        ContactTrace::Projectile(engine, Object(), other, "obstacle");
        PlaySound(engine, "HİT");
        // The number before the loss, so a break bursts over it.
        if (!obstacle->isObstacleImmune && !obstacle->IsBroken()) HitFeedback::Show(engine, other, d);
        obstacle->DecreaseHealth(d);
    } else if (auto* stickman = other.GetComponent<StickmanController>()) {
        ContactTrace::Projectile(engine, Object(), other, "stickman");
        PlaySound(engine, "HİT");
        if (!stickman->IsDead()) HitFeedback::Show(engine, other, d);
        stickman->StickmanHit(d);
    } else if (other.Tag() == "Teleport") {
        ContactTrace::Projectile(engine, Object(), other, "portal");
    } else if (auto* calendar = other.GetComponent<CalendarManager>()) {
        ContactTrace::Projectile(engine, Object(), other, "calendar");
        PlaySound(engine, "Calendar");
        // A calendar torn bare takes the shot without a change: no number over it.
        if (calendar->HasPages()) HitFeedback::Show(engine, other, d);
        calendar->CalendarHit(d);
    } else if (auto* pickup = other.GetComponent<CollectableBullet>()) {
        ContactTrace::Projectile(engine, Object(), other, "pickup");
        PlaySound(engine, "HİT");
        pickup->GetDamage(d);
        // A shot raises the pickup's count by its whole damage.
        if (const float gain = std::trunc(d); gain != 0) HitFeedback::Show(engine, other, -gain);
    } else {
        ContactTrace::Projectile(engine, Object(), other, "none");
        return;
    }
    DestroyThrowable();
}

}  // namespace epoch
