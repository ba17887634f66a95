#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/camera/RenderTexture.h"

namespace epoch {

// The framebuffers behind the engine's render textures. A texture that is created
// gets a colour texture (what materials and interface pictures sample) and its
// depth attachment, multisampled with a resolve step when it asks for samples. The
// framebuffer is made again whenever the texture's Generation() changes (it was
// released and created, perhaps with new settings), and freed once the texture is
// released or gone.
//
// Half-float colour is not renderable on every GLES 3.0 device: such textures fall
// back to 8-bit colour (logged once).
class RenderTargetCache {
public:
    struct Target {
        GLuint framebuffer = 0;
        GLuint colorTexture = 0;
        GLuint depthBuffer = 0;
        // With samples > 1: where the camera draws; resolved into the colour texture.
        GLuint multisampleFramebuffer = 0;
        GLuint multisampleColor = 0;
        int width = 0;
        int height = 0;
        int samples = 1;
        std::uint32_t generation = 0;
        // The framebuffer the camera draws into.
        GLuint DrawFramebuffer() const {
            return multisampleFramebuffer ? multisampleFramebuffer : framebuffer;
        }
    };

    explicit RenderTargetCache(Log& logTo) : log(logTo) {}
    ~RenderTargetCache();
    RenderTargetCache(const RenderTargetCache&) = delete;
    RenderTargetCache& operator=(const RenderTargetCache&) = delete;

    // The target of a created texture, made or remade as needed; nullptr when the
    // texture is not created or the device cannot make it.
    const Target* Acquire(const std::shared_ptr<RenderTexture>& texture);
    // A known target by texture, or by the texture's name (interface pictures name theirs).
    const Target* Find(const RenderTexture* texture) const;
    const Target* FindNamed(std::string_view name) const;
    // Copies a multisampled picture into the colour texture (nothing otherwise).
    void Resolve(const Target& target) const;
    // Frees the targets of textures that were released or no longer exist.
    void Sweep();

    std::size_t Count() const { return entries.size(); }
    // Framebuffers made so far, remakes included.
    int BuildCount() const { return builds; }

private:
    struct Entry {
        const RenderTexture* key = nullptr;
        std::weak_ptr<RenderTexture> owner;
        Target target;
    };

    bool Build(const RenderTexture& texture, Target& out);
    static void Free(Target& target);

    Log& log;
    std::vector<Entry> entries;
    int builds = 0;
    bool reportedHalfFloat = false;
};

}  // namespace epoch
