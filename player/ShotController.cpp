/*
 * Gathers what a shot needs from three places, the power from the rack and the range and speed
 * from the game, and passes it to the shooter. Shot then raises the switch event and schedules
 * ShotOrder, which asks the gun for the next one. The fire rate runs apart from this: it is read
 * at start and on two upgrade events, then pushed to the gun.
 */
#include "player/ShotController.h"

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "feedback/AudioManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/GunController.h"
#include "player/Shooter.h"
#include "player/ShotTrace.h"
#include "player/SwitchBulletController.h"
#include "player/Throwable.h"

namespace epoch {

namespace {

template <class T>
T* FindInTree(SceneObject& from) {
    // The search starts at the root, so it also reaches branches beside this object, not just its
    // own children.
    return from.Root().GetComponentInChildren<T>(true);
}

}  // namespace

void ShotController::OnCreate() {
    if (!_gunController)
        if (GunController* gun = Object().GetComponent<GunController>())
            _gunController = ComponentHandle<GunController>(gun);
    if (!shooter)
        if (Shooter* found = FindInTree<Shooter>(Object())) shooter = ComponentHandle<Shooter>(found);
    if (!_switchBulletController)
        if (SwitchBulletController* rack = FindInTree<SwitchBulletController>(Object()))
            _switchBulletController = ComponentHandle<SwitchBulletController>(rack);
}

void ShotController::OnStart() {
    // Gives the gun its rate before the first upgrade event; until then fireRate is still 0.
    FireRateUpgraded();
}

void ShotController::OnEnable() {
    Engine& engine = GetEngine();
    ChannelsOf<CollisionControllerChannels>(engine).OnFireRateGatePassed.Subscribe(
        this, &ShotController::FireRateUpgraded);
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnFireRateUpgraded.Subscribe(
        this, &ShotController::FireRateUpgraded);
}

void ShotController::OnDisable() {
    Engine& engine = GetEngine();
    ChannelsOf<CollisionControllerChannels>(engine).OnFireRateGatePassed.Unsubscribe(
        this, &ShotController::FireRateUpgraded);
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnFireRateUpgraded.Unsubscribe(
        this, &ShotController::FireRateUpgraded);
}

void ShotController::Shot() {
    Engine& engine = GetEngine();
    GameController* game = GameController::Instance(engine);
    if (GunController* gun = _gunController.Get()) gun->PreviewClose();
    SwitchBulletController* rack = _switchBulletController.Get();
    const float power = rack ? rack->GetHeadOfQueue() : 0;
    const float range = game ? game->GetRange() : 0;
    Throwable* launched = nullptr;
    // A null result does not stop the cycle: the trace, the sound, the switch event and the next
    // order still follow.
    if (Shooter* from = shooter.Get())
        launched = from->Shoot(power, range, game ? game->baseProjectileSpeed : 0);
    if (ShotTrace* trace = engine.Services().Get<ShotTrace>())
        trace->Shot(static_cast<long long>(engine.GetTime().FrameCount()), game ? game->GunLevel : 0, power,
                    launched ? launched->Object().Id().index : 0);
    if (AudioManager* audio = AudioManager::Instance(engine)) audio->Play("Shoot");
    // Raised after the power was read and the projectile launched, so a listener that moves the
    // rack affects the next shot, not this one.
    auto& switchAll = InGameEventController::Events(engine).OnSwitchAllDamages;
    if (!switchAll.IsEmpty()) switchAll.Raise();
    CallAfter(kShotOrderDelay, [this] { ShotOrder(); });
}

void ShotController::ShotOrder() {
    if (GunController* gun = _gunController.Get()) gun->ShotOrder();
}

void ShotController::FireRateUpgraded() {
    const GameController* game = GameController::Instance(GetEngine());
    // The whole rate is read again rather than added to, so hearing both events for one change
    // gives the same result.
    fireRate = game ? game->GetFireRate() : 1.0f;
    if (GunController* gun = _gunController.Get()) gun->GetFireRate(fireRate);
}

}  // namespace epoch
