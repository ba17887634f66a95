#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// The root of every level layout: the layout's portal gates in track order.
class LevelHolder : public Component {
public:
    EPOCH_COMPONENT(LevelHolder)

    std::vector<ObjectHandle> PortalGates;
};

}  // namespace epoch
