/*
 * Keeps a damage value for each slot, held in the slot itself and mirrored by index in AllDamages.
 * Base values come from two progress numbers, upgradedBulletIndex and upgradeBulletMultiplier,
 * which are loaded at start and saved after each purchase. Portals and pickups work on top of
 * these during play, while an initial-year upgrade rebuilds the values from progress. Shots read
 * the slot, not the mirror.
 */
#include "player/SwitchBulletController.h"

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "platform/physics/Contact.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/AgeController.h"
#include "player/BulletSwitch.h"
#include "player/CollectableBullet.h"
#include "player/NodeMovement.h"

namespace epoch {

namespace {

// Adds an object before its children, depth first. This order sets the slot indices, and so which
// slot a purchase raises.
void CollectSlots(const SceneObject& object, std::vector<ComponentHandle<BulletSwitch>>& out) {
    if (BulletSwitch* slot = object.GetComponent<BulletSwitch>()) out.emplace_back(slot);
    for (int i = 0; i < object.ChildCount(); ++i)
        if (const SceneObject* child = object.Child(i)) CollectSlots(*child, out);
}

}  // namespace

void SwitchBulletController::OnCreate() {
    if (switchHolders.empty()) CollectSlots(Object(), switchHolders);
    // One remembered value per slot, whatever was authored.
    AllDamages.resize(switchHolders.size(), 1);
}

void SwitchBulletController::OnStart() {
    // Progress has to be loaded before the values are computed from it. Without a game the
    // defaults 0 and 1 stay, and with age 0 each slot starts at 1.
    if (GameController* game = GameController::Instance(GetEngine())) {
        _ageController = game->AgeController;
        upgradedBulletIndex = game->playerData.upgradeBulletIndex;
        upgradeBulletMultiplier = game->playerData.upgradeBulletMultiplier;
    }
    InitiliazeBulletsPower();
    SetValues();
}

void SwitchBulletController::OnEnable() {
    Engine& engine = GetEngine();
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnBulletPowerUpgraded.Subscribe(
        this, &SwitchBulletController::OnBulletsUpgraded);
    auto& events = InGameEventController::Events(engine);
    events.OnPortalAcquired.Subscribe(this, &SwitchBulletController::BulletPowerRuntimeIncrease);
    events.OnInitialYearUpgraded.Subscribe(this, &SwitchBulletController::InitiliazeBulletsPower);
}

void SwitchBulletController::OnDisable() {
    Engine& engine = GetEngine();
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnBulletPowerUpgraded.Unsubscribe(
        this, &SwitchBulletController::OnBulletsUpgraded);
    auto& events = InGameEventController::Events(engine);
    events.OnPortalAcquired.Unsubscribe(this, &SwitchBulletController::BulletPowerRuntimeIncrease);
    events.OnInitialYearUpgraded.Unsubscribe(this, &SwitchBulletController::InitiliazeBulletsPower);
}

std::int32_t SwitchBulletController::Age() const {
    const AgeController* ages = _ageController.Get();
    return ages ? ages->CurrentAge : 0;
}

// Gives null both for an index past the end and for an empty handle, so callers need a single
// test.
BulletSwitch* SwitchBulletController::Slot(std::size_t index) const {
    return index < switchHolders.size() ? switchHolders[index].Get() : nullptr;
}

float SwitchBulletController::GetHeadOfQueue() const {
    float head = 0;
    // The head is found through the parent node's IsFirst flag, because a slot's index says
    // nothing of where it is in the ring. If several nodes were flagged, the last slot in the list
    // would win.
    for (const ComponentHandle<BulletSwitch>& handle : switchHolders) {
        const BulletSwitch* slot = handle.Get();
        const SceneObject* node = slot ? slot->Object().Parent() : nullptr;
        const NodeMovement* movement = node ? node->GetComponent<NodeMovement>() : nullptr;
        if (movement && movement->IsFirst) head = slot->DamageLevel;
    }
    return head;
}

// Slots below upgradedBulletIndex have had this round's raise, and the others are half a point
// behind. With multiplier 3, index 2 and age 1, slots 0 and 1 get 3 * 0.5 + 1 + 1 = 3.5 and the
// rest 2 * 0.5 + 1 + 1 = 3. This overwrites whatever the slots held, gains from portals included.
void SwitchBulletController::InitiliazeBulletsPower() {
    const float m = static_cast<float>(upgradeBulletMultiplier);
    const std::int32_t k = upgradedBulletIndex;
    const float a = static_cast<float>(Age());
    AllDamages.resize(switchHolders.size(), 1);
    for (std::size_t i = 0; i < switchHolders.size(); ++i) {
        const float base = static_cast<std::int32_t>(i) < k ? m * 0.5f + 1 : (m - 1) * 0.5f + 1;
        const float value = base + a;
        if (BulletSwitch* slot = Slot(i)) slot->SetFirstValue(value);
        AllDamages[i] = value;
    }
}

void SwitchBulletController::SetValues() {
    for (std::size_t i = 0; i < AllDamages.size(); ++i)
        if (BulletSwitch* slot = Slot(i)) slot->SetFirstValue(AllDamages[i]);
}

// Sets the value outright, age plus newLevel, instead of adding to the old one. A level outside
// the rack is ignored.
void SwitchBulletController::Upgrade(std::int32_t level, float newLevel) {
    if (level < 0 || static_cast<std::size_t>(level) >= AllDamages.size()) return;
    const float value = static_cast<float>(Age()) + newLevel;
    AllDamages[static_cast<std::size_t>(level)] = value;
    if (BulletSwitch* slot = Slot(static_cast<std::size_t>(level))) {
        slot->SetFirstValue(value);
        slot->LevelUpThis();
    }
}

void SwitchBulletController::OnBulletsUpgraded(std::int32_t upgradeLevel) {
    const std::int32_t n = static_cast<std::int32_t>(switchHolders.size());
    // An empty rack would make the modulo below divide by zero.
    if (n == 0) return;
    // The slot is raised before the index moves on. With 5 slots, multiplier 1 and index 4, level
    // 6 sets slot 4 to 1.5 plus the age; then (6 - 1) % 5 is 0, so the index returns to 0 and the
    // multiplier becomes 2. The next purchase sets slot 0 to 2 plus the age.
    Upgrade(upgradedBulletIndex, static_cast<float>(upgradeBulletMultiplier) * 0.5f + 1);
    upgradedBulletIndex += 1;
    if ((upgradeLevel - 1) % n == 0) {
        upgradedBulletIndex = 0;
        upgradeBulletMultiplier += 1;
    }
    if (GameController* game = GameController::Instance(GetEngine())) {
        game->playerData.upgradeBulletIndex = upgradedBulletIndex;
        game->playerData.upgradeBulletMultiplier = upgradeBulletMultiplier;
        game->SaveData();
    }
}

void SwitchBulletController::BulletPowerRuntimeIncrease() {
    const float a = static_cast<float>(Age());
    AllDamages.resize(switchHolders.size(), 1);
    for (std::size_t i = 0; i < switchHolders.size(); ++i)
        if (BulletSwitch* slot = Slot(i)) {
            // Builds on the slot's present value, so what it gained in play is kept: 2.5 at age 2
            // becomes 4.5.
            const float value = slot->DamageLevel + a;
            slot->SetFirstValue(value);
            AllDamages[i] = value;
        }
}

std::int32_t SwitchBulletController::BiggerThan(std::int32_t value) const {
    std::int32_t weakest = -1;
    float smallest = 0;
    for (std::size_t i = 0; i < switchHolders.size(); ++i) {
        const BulletSwitch* slot = Slot(i);
        if (!slot) continue;
        // The weakest < 0 test accepts the first slot found, before smallest means anything. For
        // slots 3, 2, 2 a value of 5 gives index 1, and a value of 2 gives -1 because an equal
        // count does not win.
        if (weakest < 0 || slot->DamageLevel < smallest) {
            weakest = static_cast<std::int32_t>(i);
            smallest = slot->DamageLevel;
        }
    }
    return weakest >= 0 && smallest < static_cast<float>(value) ? weakest : -1;
}

void SwitchBulletController::OnContactBegin(const Contact& contact) {
    CollectableBullet* pickup = contact.OtherComponent<CollectableBullet>();
    // Pickups with a count of 1 or less are left untouched.
    if (!pickup || pickup->health <= 1) return;
    const std::int32_t index = BiggerThan(pickup->health);
    // An index from BiggerThan belongs to a slot that resolved, since empty ones are skipped
    // there.
    if (index >= 0)
        pickup->CollectBullet(Slot(static_cast<std::size_t>(index)));
    else
        pickup->DisActive();
}

}  // namespace epoch
