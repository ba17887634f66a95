/*
 * Runs a bullet pickup from its first hit to its removal. Damage raises health, which the label
 * shows, and weapon events refresh the model. The pickup then ends through CollectBullet or
 * DisActive, which both switch off its colliders first. In a collection the count passes to the
 * slot only when the jump lands, after which bullet and pickup shrink away one after the other.
 */
#include "player/CollectableBullet.h"

#include <cmath>
#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "player/AgeController.h"
#include "player/BulletSwitch.h"

namespace epoch {

namespace {

// Absolute scales and not factors: a bounce ends at 2.4 whatever scale it began with.
constexpr float kBounceUp = 2.6f;
constexpr float kBounceRest = 2.4f;
constexpr float kStep = 0.1f;
constexpr float kGrowSeconds = 0.2f;
constexpr float kJumpHeight = 3;
constexpr float kJumpSeconds = 0.3f;

}  // namespace

void CollectableBullet::OnCreate() {
    // Fills the model list that GetCurrentAgeMesh opens from in OnStart.
    BulletHolder::OnCreate();
    // The count label and the stand, by name, when not set.
    if (!_countText)
        if (TextLabel3D* label = Object().GetComponentInChildren<TextLabel3D>(true))
            _countText = ComponentHandle<TextLabel3D>(label);
    if (!standObject)
        if (SceneObject* stand = Object().FindChild("Stand")) standObject = ObjectHandle(stand);
}

void CollectableBullet::OnStart() {
    // Comes before GetCurrentAgeMesh, which reads this handle and falls back to age 0 when it is
    // empty.
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    CountTextUpdate();
    GetCurrentAgeMesh();
}

void CollectableBullet::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnInitialYearUpgraded.Subscribe(this, &CollectableBullet::GetCurrentAgeMesh);
    events.OnPortalAcquired.Subscribe(this, &CollectableBullet::GetCurrentAgeMesh);
}

void CollectableBullet::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnInitialYearUpgraded.Unsubscribe(this, &CollectableBullet::GetCurrentAgeMesh);
    events.OnPortalAcquired.Unsubscribe(this, &CollectableBullet::GetCurrentAgeMesh);
}

void CollectableBullet::GetDamage(float damage) {
    // The fraction is dropped, not carried over: health 1 hit for 2.7 becomes 3, and a hit of 0.9
    // adds nothing but still bounces the bullet.
    health += static_cast<std::int32_t>(std::trunc(damage));
    CountTextUpdate();
    ScaleUp();
}

void CollectableBullet::CountTextUpdate() {
    if (TextLabel3D* label = _countText.Get()) label->text = std::to_string(health);
}

void CollectableBullet::ScaleUp() {
    SceneObject* bullet = Object().Child(0);
    if (!bullet) return;
    // The bullet is the pickup's child here, so the pickup outlives the bounce.
    Tweens::Scale(*bullet, kBounceUp, kStep).OnComplete([bullet] {
        Tweens::Scale(*bullet, kBounceRest, kStep);
    });
}

void CollectableBullet::GetCurrentAgeMesh() {
    // Opening a model leaves the others as they are, so the old one must be hidden first.
    DisableAllBulletMesh();
    const AgeController* ages = _ageController.Get();
    ageLevel = ages ? ages->CurrentAge : 0;
    OpenCurrentBulletMesh(WeaponLevel());
}

// Disables the colliders on the pickup's own object; those on its children are not visited.
void CollectableBullet::SwitchOffVolumes() {
    // Walked in place: a pickup in play gathers no list.
    const auto& components = Object().Components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (!components[i]->IsDestroyed())
            if (auto* volume = dynamic_cast<Collider*>(components[i].get())) volume->SetEnabled(false);
}

void CollectableBullet::DisActive() {
    SwitchOffVolumes();
    // The object ends at scale zero but is not deactivated here.
    Tweens::Scale(Object(), 0.0f, kStep);
}

void CollectableBullet::CollectBullet(BulletSwitch* posToGo) {
    // Done before the null test, so a call without a slot also ends further contacts.
    SwitchOffVolumes();
    if (!posToGo) return;
    if (TextLabel3D* label = _countText.Get()) label->Object().SetActive(false);
    if (SceneObject* stand = standObject.Get()) stand->SetActive(false);
    SceneObject* bullet = Object().Child(0);
    SceneObject* node = posToGo->Object().Parent();
    if (!bullet || !node) return;
    // The parent is the slot's node and not the slot, so local zero is the slot's resting place
    // and the slot's own scaling does not affect the bullet.
    bullet->SetParent(node);
    // Growing takes 0.2 seconds and the jump 0.3, so the bullet has the slot's resting size before
    // it lands.
    Tweens::Scale(*bullet, posToGo->firstScale, kGrowSeconds);
    // The bullet now rides on the rack; the flight also ends when the pickup goes (the
    // callbacks use it), and the slot lives as long as the rack.
    const ObjectId pickupId = Object().Id();
    Tweens::LocalJump(*bullet, {0, 0, 0}, kJumpHeight, 1, kJumpSeconds)
        .SetOwner(pickupId)
        .OnComplete([this, posToGo, bullet, pickupId] {
            // Runs on landing, so the slot keeps its old value during the flight. A health of 7
            // then sets the slot's damage to 7 and its label to "7".
            posToGo->SetFirstValue(static_cast<float>(health));
            posToGo->LevelUpThis();
            Tweens::Scale(*bullet, 0.0f, kStep).SetOwner(pickupId).OnComplete([this, bullet] {
                // The bullet is no longer a child of the pickup, so shrinking the pickup below
                // would not hide it.
                bullet->SetActive(false);
                Tweens::Scale(Object(), 0.0f, kStep);
            });
        });
}

}  // namespace epoch
