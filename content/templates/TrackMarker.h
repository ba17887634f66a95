#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace epoch {

// A labelled point on the track that designers place to mark a spot of a layout.
class TrackMarker : public Component {
public:
    EPOCH_COMPONENT(TrackMarker)

    std::string label;

    template <class V>
    void VisitFields(V& v) {
        v.Field("label", label);
    }
};

}  // namespace epoch
