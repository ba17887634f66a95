#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// The root of every level layout: the layout's portal gates in track order.
class LevelHolder : public Component {
public:
    EPOCH_COMPONENT(LevelHolder)

    std::vector<ObjectHandle> PortalGates;

    // The object's path below its level layout ("thrower/Stickman"), so that copies of
    // one template read apart in traces; the whole path when it is in no layout.
    static std::string PathBelowLayout(const SceneObject& object);
};

}  // namespace epoch
