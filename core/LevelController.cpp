/*
 * Loads the level scene once: a routine waits a frame, StopLoadRoutine skips the wait, and the
 * shared flag stops whichever comes second.
 */
#include "core/LevelController.h"

#include "core/Constants.h"
#include "platform/scene/Engine.h"

namespace epoch {

void LevelController::OnStart() {
    isNextSceneLoaded = false;
    StartRoutine(HandOver());
}

Routine LevelController::HandOver() {
    co_await WaitFrame{};
    if (!isNextSceneLoaded) {
        isNextSceneLoaded = true;
        GetEngine().Scenes().LoadScene(Constants::LEVEL_BASE);
    }
}

// Cancels the waiting HandOver before loading.
void LevelController::StopLoadRoutine() {
    if (isNextSceneLoaded) return;
    StopAllRoutines();
    isNextSceneLoaded = true;
    GetEngine().Scenes().LoadScene(Constants::LEVEL_BASE);
}

}  // namespace epoch
