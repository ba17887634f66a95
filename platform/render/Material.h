#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/camera/RenderTexture.h"
#include "platform/render/Color.h"

namespace epoch {

// How a material is blended into what is already drawn.
enum class RenderMode : std::uint8_t {
    // Writes depth, no blending; drawn first.
    Opaque,
    // Alpha-blended over what is behind, no depth writes; drawn after opaque ones, far to near.
    Transparent,
};

// The look of a surface: a colour (multiplied with the texture, if any), an emission
// colour added on top, and how it blends. Authored materials are shared assets held
// as std::shared_ptr<const Material>; a renderer that changes its colour gets a copy
// of its own (MeshRenderer::MaterialInstance), so a shared asset is never changed
// through one renderer.
struct Material {
    std::string name;
    Color color = Color::White();
    // A texture asset by name; empty: none.
    std::string textureName;
    // A render texture shown instead of the named texture (a camera's picture).
    std::shared_ptr<RenderTexture> renderTexture;
    RenderMode renderMode = RenderMode::Opaque;
    Color emission = Color::Black();

    bool HasTexture() const { return renderTexture != nullptr || !textureName.empty(); }
};

}  // namespace epoch
