#pragma once

#include <cstdint>
#include <string_view>

namespace epoch {

class RenderTexture;

// How painters that only gather quads name the renderer's textures: a render
// texture (a camera's picture) or a texture named by an interface picture. 0 means
// none (the quad draws from the atlas' white block, in its colour only).
class TextureLookup {
public:
    virtual ~TextureLookup() = default;
    virtual std::uint32_t TextureOf(const RenderTexture& texture) = 0;
    virtual std::uint32_t TextureNamed(std::string_view name) = 0;
};

}  // namespace epoch
