#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Camera;

// The sky of an age's world: while the world is shown, the main camera clears to it.
// It sits on the root of a main-camera environment, so switching the environment
// switches the sky; the camera may come after the world, so it is looked for each
// frame until it exists.
class AgeSky : public Component {
public:
    EPOCH_COMPONENT(AgeSky)

    AgeSky() = default;
    explicit AgeSky(Color skyColor) : sky(skyColor) {}

    Color sky = Color::White();

    template <class V>
    void VisitFields(V& v) {
        v.Field("sky", sky);
    }

protected:
    void OnUpdate() override;

private:
    // Looked up until found, then kept.
    ComponentHandle<Camera> camera;
};

}  // namespace epoch
