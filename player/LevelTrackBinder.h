#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class LevelManager;

// Puts the path follower on its object onto the track of the level layout that the
// level manager spawned: the follower follows the layout's path in the layout's
// space, so the run goes wherever the layout is placed. Done before the first frame,
// when the layout of the scene load has been chosen.
class LevelTrackBinder : public Component {
public:
    EPOCH_COMPONENT(LevelTrackBinder)

    // The level manager whose current layout carries the track; when not set, the
    // one on the game controller's object.
    ComponentHandle<LevelManager> levels;

    // Binds now; false (logged) when there is no follower, layout or track.
    bool Bind();

protected:
    void OnStart() override;
};

}  // namespace epoch
