#pragma once

#include <cstdint>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"
#include "platform/ui/FontWeight.h"

namespace epoch {

// Horizontal alignment of a label's lines about its object's position.
enum class LabelAlignment : std::uint8_t { Left, Center, Right };

// Text standing in the world (gate amounts, health counts), drawn by the front-end at
// its object's position. With faceCamera the renderer turns it to face the camera it
// draws for; otherwise it lies in the object's XY plane, reading along +X.
class TextLabel3D : public Component {
public:
    EPOCH_COMPONENT(TextLabel3D)

    TextLabel3D() = default;
    explicit TextLabel3D(std::string initialText) : text(std::move(initialText)) {}
    TextLabel3D(const TextLabel3D&) = default;

    // UTF-8; '\n' breaks lines.
    std::string text;
    Color color = Color::White();
    // Line height, world units (before the object's scale).
    float size = 1;
    LabelAlignment alignment = LabelAlignment::Center;
    bool faceCamera = true;
    // Numbers over gates and targets are read at speed: bold unless asked otherwise.
    FontWeight weight = FontWeight::Bold;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    ListSlot listSlot;
};

}  // namespace epoch
