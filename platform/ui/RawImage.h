#pragma once

#include <string>

#include "platform/ui/UiColor.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRect.h"

namespace epoch {

// A texture on an interface rectangle, named by id: a render texture that a
// camera draws into (the portal view) or a plain texture. The renderer resolves
// the name; the interface keeps no texture of its own.
class RawImage : public UiElement {
public:
    EPOCH_COMPONENT(RawImage)

    RawImage() = default;
    explicit RawImage(std::string textureName) : texture(std::move(textureName)) {}

    const std::string& Texture() const { return texture; }
    void SetTexture(std::string name) { texture = std::move(name); }
    const UiColor& Color() const { return color; }
    void SetColor(const UiColor& value) { color = value; }
    // The part of the texture shown, in normalised texture coordinates.
    const UiRect& UvRect() const { return uvRect; }
    void SetUvRect(const UiRect& value) { uvRect = value; }

private:
    std::string texture;
    UiColor color;
    UiRect uvRect{0, 0, 1, 1};
};

}  // namespace epoch
