/*
 * Picks a level layout from the player's record, spawns it under this object and later makes a
 * displaced second copy. SetNewLevel has to run before OnStart, which copies whatever first child
 * it finds. Both layout sources, the on-demand library and the authored list, sit behind
 * LevelCount and LayoutAt, so the choice of index works the same for either.
 */
#include "core/LevelManager.h"

#include <string>

#include "core/EventController.h"
#include "core/GameController.h"
#include "core/LevelHolder.h"
#include "core/LevelLayouts.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

std::size_t LevelManager::LevelCount() const {
    return Layouts ? Layouts->LevelCount() : Levels.size();
}

ObjectHandle LevelManager::LayoutAt(std::size_t index) const {
    return Layouts ? Layouts->Level(index) : Levels[index];
}

void LevelManager::SetNewLevel() {
    // With no levels even the tutorial is not spawned; the check also keeps the divisor n below
    // from being zero.
    if (LevelCount() == 0) return;
    GameController* controller = GameController::Instance(GetEngine());
    const PlayerData* record = controller ? &controller->playerData : nullptr;
    if (record && !record->tutorialPlayed) {
        const ObjectHandle tutorial = Layouts ? Layouts->Tutorial() : TutorialLevel;
        // An empty tutorial handle falls through to the normal choice, so a broken tutorial does
        // not leave the scene without a level.
        if (tutorial) {
            Spawn(tutorial);
            return;
        }
    }
    const std::vector<std::int32_t>* order =
        controller && controller->remotes && !controller->remotes->level_index_array.empty()
            ? &controller->remotes->level_index_array
            : nullptr;
    const auto count = static_cast<std::int32_t>(LevelCount());
    const std::int32_t n = order ? static_cast<std::int32_t>(order->size()) : count;
    // Levels past the end wrap round: with n = 5, level 7 gives index 1, and a stored 0 gives -1,
    // then 4. The 64-bit step keeps level - 1 from overflowing at the lowest int32.
    const std::int32_t level = record ? record->level : 1;
    // The level number counts from 1; keep the index non-negative for any stored value.
    const std::int64_t wide = (static_cast<std::int64_t>(level) - 1) % n;
    std::int32_t i = static_cast<std::int32_t>((wide + n) % n);
    std::int32_t chosen = i;
    if (order) {
        // Entries of the remote array are layout indexes, checked against count because the array
        // may be longer or shorter than the layout list.
        std::int32_t e = (*order)[static_cast<std::size_t>(i)];
        if (e >= 0 && e < count) {
            chosen = e;
        } else {
            chosen = 0;
            EventController::SendCustomErrorEvent(
                GetEngine(),
                "Remote level is wrong. You should check remote level array. Max num of level is " +
                    std::to_string(count) + ". Incoming level index is: " + std::to_string(e));
        }
    }
    // The fallback steps through layout indexes, not the remote array, and tries each other layout
    // once: with chosen 3 of 5 it asks for 4, 0, 1, 2. If none builds, Spawn logs the error.
    ObjectHandle layout = LayoutAt(static_cast<std::size_t>(chosen));
    // A layout built on demand that will not build is left out of play: the next one
    // in play order that builds is played in its place.
    for (std::int32_t k = 1; Layouts && !layout && k < count; ++k)
        layout = LayoutAt(static_cast<std::size_t>((chosen + k) % count));
    Spawn(layout);
}

void LevelManager::Spawn(const ObjectHandle& layout) {
    SceneObject* source = layout.Get();
    if (!source) {
        GetEngine().GetLog().Error("Level layout is missing; nothing spawned");
        return;
    }
    curLevel = ObjectHandle(GetWorld().Instantiate(*source, &Object()));
}

void LevelManager::OnStart() {
    SceneObject* spawned = Object().FirstChild();
    if (!spawned) return;
    SceneObject* copy = GetWorld().Instantiate(*spawned, nullptr);
    copy->GetTransform().SetPosition(kOffsetCopyPosition);
    tempLevel = ObjectHandle(copy);
    if (LevelHolder* holder = copy->GetComponent<LevelHolder>()) {
        for (const ObjectHandle& gate : holder->PortalGates)
            if (gate) gate->SetActive(false);
        // Gates are all switched off first, so a layout with fewer than two gates ends with none
        // active.
        if (holder->PortalGates.size() > 1 && holder->PortalGates[1]) holder->PortalGates[1]->SetActive(true);
    }
}

LevelHolder* LevelManager::CurrentLevel() const {
    return curLevel ? curLevel->GetComponent<LevelHolder>() : nullptr;
}

LevelHolder* LevelManager::CurrentTempLevel() const {
    return tempLevel ? tempLevel->GetComponent<LevelHolder>() : nullptr;
}

}  // namespace epoch
