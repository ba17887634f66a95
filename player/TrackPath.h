#pragma once

#include <memory>

#include "platform/path/Path.h"
#include "platform/scene/Component.h"

namespace epoch {

// The track of a level layout, on the layout's root: the path the player's run
// follows, in the layout's own space. Copies of the layout share the one path.
class TrackPath : public Component {
public:
    EPOCH_COMPONENT(TrackPath)

    std::shared_ptr<const Path> path;
};

}  // namespace epoch
