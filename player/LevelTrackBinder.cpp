/*
 * Hands the current level layout's path to the path follower on the same object, at start and
 * whenever Bind is called. Bind looks for the follower, the layout and the track in turn, and logs
 * and returns false at the first one missing. The follower is written to only after these checks
 * have passed, so a failed call leaves it as it was.
 */
#include "player/LevelTrackBinder.h"

#include "core/GameController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/TrackPath.h"

namespace epoch {

void LevelTrackBinder::OnStart() {
    Bind();
}

bool LevelTrackBinder::Bind() {
    Log& log = GetEngine().GetLog();
    auto* follower = Object().GetComponent<PathFollower>();
    if (!follower) {
        log.Error("LevelTrackBinder on \"" + Object().Name() + "\": no path follower to put on the track");
        return false;
    }
    LevelManager* manager = levels.Get();
    if (!manager)
        if (GameController* game = GameController::Instance(GetEngine()))
            manager = game->Object().GetComponent<LevelManager>();
    LevelHolder* layout = manager ? manager->CurrentLevel() : nullptr;
    if (!layout) {
        log.Error("LevelTrackBinder on \"" + Object().Name() +
                  "\": no level layout was spawned; the run has no track");
        return false;
    }
    auto* track = layout->Object().GetComponent<TrackPath>();
    if (!track || !track->path) {
        log.Error("Level layout \"" + layout->Object().Name() + "\" has no track; the run stays where it is");
        return false;
    }
    // Set ahead of the path, so the follower does not hold the new path with the old origin.
    follower->origin = ObjectHandle(&layout->Object());
    follower->SetPath(track->path);
    return true;
}

}  // namespace epoch
